// Where the pixels of the large faces live.
#include "app/face_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <unordered_map>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Asked of the system once; 4096 stands in if the call fails.
size_t PageBytes()
{
    static const size_t bytes = [] {
        const long b = sysconf(_SC_PAGESIZE);
        return b > 0 ? size_t(b) : size_t(4096);
    }();
    return bytes;
}

// Rounds up to whole pages: 100 by 100 pixels take 40000 bytes, which is 10 pages of 4096, or
// 40960. SparsePicture and ForgetSparsePixels both use it, so they agree on the length.
size_t ReservedBytes(qsizetype bytesPerLine, int height)
{
    const size_t bytes = size_t(bytesPerLine) * size_t(height);
    const size_t page = PageBytes();
    return (bytes + page - 1) / page * page;
}

// QImage runs this when the last copy sharing the pixels goes. munmap needs the mapping's start
// and length, which is why `info` carries both.
void Unmap(void *info)
{
    auto *picture = static_cast<std::pair<void *, size_t> *>(info);
    munmap(picture->first, picture->second);
    delete picture;
}

} // namespace

QImage SparsePicture(QSize size)
{
    if (size.isEmpty())
        return {};
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t bytes = ReservedBytes(bytesPerLine, size.height());
    // Reserved, not taken: the system gives a page of memory at its first
    // write, and zeros where nothing was written.
    void *data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data == MAP_FAILED)
        return {};
    auto *info = new std::pair<void *, size_t>(data, bytes);
    QImage picture(static_cast<uchar *>(data), size.width(), size.height(), bytesPerLine, QImage::Format_RGB32,
                   Unmap, info);
    // A null picture has not taken over the mapping, so it is released here.
    if (picture.isNull()) {
        Unmap(info);
        return {};
    }
    return picture;
}

void ForgetSparsePixels(const QImage &picture)
{
    if (picture.isNull())
        return;
    // Read only: writing through bits() would detach the picture.
    auto *data = const_cast<uchar *>(picture.constBits());
    // The pages go back to the system but the range stays mapped: the picture remains usable and
    // reads as zeros, as do copies sharing its pixels. Pass only pictures from SparsePicture: they
    // start on a page and own their last page whole, while elsewhere the rounding could wipe
    // neighbouring data.
    madvise(data, ReservedBytes(picture.bytesPerLine(), picture.height()), MADV_DONTNEED);
}

FaceStore &FaceStore::Shared()
{
    static FaceStore store;
    return store;
}

void FaceStore::Keeps(Holder *h, qint64 bytes)
{
    // Taking out the old entry first makes a repeated call move the holder to the front with its
    // new size, instead of counting it twice. With 0 bytes the call is just a drop.
    Drops(h);
    if (bytes <= 0)
        return;
    m_order.push_front({h, bytes});
    m_where[h] = m_order.begin();
    m_bytes += bytes;
    // Letting go calls back into Drops: the ones to let go are taken first.
    std::vector<Holder *> out;
    // Goes from the oldest entry until the rest fits. If the budget were 100 and the sizes 60, 30
    // and 40 from the oldest, 130 would fall to 70 after the first and stop.
    qint64 left = m_bytes;
    for (auto it = m_order.rbegin(); it != m_order.rend() && left > kBudgetBytes; ++it) {
        // The newest holder is kept even when it exceeds the budget alone.
        if (it->holder == h)
            break;
        out.push_back(it->holder);
        left -= it->bytes;
    }
    for (Holder *o : out) {
        // Taken out before LetGo, so a Drops made from inside it finds nothing and subtracts
        // nothing twice.
        Drops(o);
        o->LetGo();
    }
}

void FaceStore::Drops(Holder *h)
{
    const auto at = m_where.find(h);
    if (at == m_where.end())
        return;
    // The map entry holds the place in m_order, so it is erased last. An unknown holder changes
    // nothing.
    m_bytes -= at->second->bytes;
    m_order.erase(at->second);
    m_where.erase(at);
}

std::atomic<qint64> FaceTiles::s_allBytes{0};

namespace {

// The colour of every pixel of `tile`, when all are of one.
std::optional<QRgb> OneColour(const QImage &tile)
{
    // The tile must not be empty, as its first pixel is read unchecked.
    const uchar *bits = tile.constBits();
    const qsizetype stride = tile.bytesPerLine();
    const QRgb first = reinterpret_cast<const QRgb *>(bits)[0];
    // A row of that colour, compared with each row.
    std::array<QRgb, FaceTiles::kTile> same;
    same.fill(first);
    const int w = std::min(tile.width(), FaceTiles::kTile);
    const size_t bytes = size_t(w) * sizeof(QRgb);
    for (int y = 0; y < tile.height(); ++y)
        if (std::memcmp(bits + qsizetype(y) * stride, same.data(), bytes) != 0)
            return std::nullopt;
    return first;
}

bool SamePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    // Whole rows of 4-byte pixels are compared, without any padding after them. The fourth byte
    // counts too, even in formats that don't show it.
    const size_t bytes = size_t(a.width()) * 4;
    const uchar *pa = a.constBits();
    const uchar *pb = b.constBits();
    for (int y = 0; y < a.height(); ++y, pa += a.bytesPerLine(), pb += b.bytesPerLine())
        if (std::memcmp(pa, pb, bytes) != 0)
            return false;
    return true;
}

} // namespace

// Rounds up, so a partial tile at the right or bottom gets its own column or row: if kTile were
// 64, a width of 130 would give 3 columns, the last 2 pixels wide.
FaceTiles::FaceTiles(QSize size)
    : m_size(size), m_columns((size.width() + kTile - 1) / kTile), m_rows((size.height() + kTile - 1) / kTile)
{
}

FaceTiles::~FaceTiles()
{
    s_allBytes.fetch_sub(m_bytes, std::memory_order_relaxed);
}

// Gives each tile the number of a kind, either a plain colour or packed pixels, and joins equal
// neighbours in a row into runs. Returns null for an empty size, a tile of the wrong size or
// depth, failed packing or lack of memory.
std::shared_ptr<const FaceTiles> FaceTiles::Make(QSize size, const std::function<QImage(const QRect &part)> &tileAt)
{
    if (size.isEmpty())
        return nullptr;
    try {
        std::shared_ptr<FaceTiles> t(new FaceTiles(size));
        // The tiles of the row above and the one to the left, as drawn, and
        // their kinds, to find the ones that repeat them; the kinds of one
        // colour by their colour.
        std::vector<QImage> above(size_t(t->m_columns));
        std::vector<quint32> aboveKinds(size_t(t->m_columns), 0);
        std::unordered_map<QRgb, quint32> colours;
        t->m_rowRuns.reserve(size_t(t->m_rows) + 1);
        for (int r = 0; r < t->m_rows; ++r) {
            // Holds where each row's runs begin; one more entry after the loop closes the last
            // row, so KindAt can read row and row + 1.
            t->m_rowRuns.push_back(quint32(t->m_runs.size()));
            QImage left;
            quint32 leftKind = 0;
            for (int c = 0; c < t->m_columns; ++c) {
                const QRect part(c * kTile, r * kTile, std::min(kTile, size.width() - c * kTile),
                                 std::min(kTile, size.height() - r * kTile));
                QImage piece = tileAt(part);
                if (piece.size() != part.size() || piece.depth() != 32)
                    return nullptr;
                quint32 kind = 0;
                if (const std::optional<QRgb> one = OneColour(piece)) {
                    // The number offered is the next free place in m_kinds, and an entry is added
                    // there only when the colour is new, so numbers and places agree.
                    const auto [at, added] = colours.try_emplace(*one, quint32(t->m_kinds.size()));
                    if (added)
                        t->m_kinds.push_back({*one, {}});
                    kind = at->second;
                } else if (c > 0 && SamePixels(piece, left)) {
                    // Repeats are sought just to the left and above; a patterned tile seen further
                    // away is packed again.
                    kind = leftKind;
                } else if (r > 0 && SamePixels(piece, above[size_t(c)])) {
                    kind = aboveKinds[size_t(c)];
                } else {
                    // Rows of the tile side by side, then compressed.
                    QByteArray raw;
                    raw.resize(qsizetype(part.width()) * part.height() * 4);
                    for (int y = 0; y < part.height(); ++y)
                        std::memcpy(raw.data() + qsizetype(y) * part.width() * 4, piece.constScanLine(y),
                                    size_t(part.width()) * 4);
                    // Level 1 is the fastest, at the price of a larger result.
                    QByteArray packed = qCompress(raw, 1);
                    if (packed.isEmpty())
                        return nullptr;
                    // Made with room for the worst case: kept at its size.
                    packed.squeeze();
                    t->m_bytes += packed.size();
                    kind = quint32(t->m_kinds.size());
                    t->m_kinds.push_back({0, std::move(packed)});
                }
                // A run's end is one past its last column: kinds 5, 5, 5, 2 become the runs {3, 5}
                // and {4, 2}. Column 0 starts a new run, so none crosses into the next row.
                if (c > 0 && t->m_runs.back().kind == kind)
                    t->m_runs.back().end = quint32(c + 1);
                else
                    t->m_runs.push_back({quint32(c + 1), kind});
                // Replaced only after the comparison, so above[c] still held the previous row's
                // tile then. QImage copies share pixels, so this is cheap.
                above[size_t(c)] = piece;
                aboveKinds[size_t(c)] = kind;
                left = std::move(piece);
                leftKind = kind;
            }
        }
        t->m_rowRuns.push_back(quint32(t->m_runs.size()));
        t->m_runs.shrink_to_fit();
        t->m_kinds.shrink_to_fit();
        // Capacities are counted after the shrinking, so the sum follows the room held rather than
        // the entries used.
        t->m_bytes += qint64(t->m_runs.capacity() * sizeof(Run) + t->m_rowRuns.capacity() * sizeof(quint32)
                             + t->m_kinds.capacity() * sizeof(Kind));
        s_allBytes.fetch_add(t->m_bytes, std::memory_order_relaxed);
        return t;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// Finds the first run that ends beyond the column: with ends 3 and 4, column 2 falls in the first
// run and column 3 in the second. Row and column must lie in the grid, since the result is used
// unchecked.
const FaceTiles::Kind &FaceTiles::KindAt(int row, int column) const
{
    const auto first = m_runs.begin() + m_rowRuns[size_t(row)];
    const auto last = m_runs.begin() + m_rowRuns[size_t(row) + 1];
    const auto run =
        std::upper_bound(first, last, quint32(column), [](quint32 c, const Run &r) { return c < r.end; });
    return m_kinds[run->kind];
}

void FaceTiles::Draw(QImage &into, const QRect &part) const
{
    // Both pictures share one origin, so a pixel lands at its own coordinates in `into`, which
    // needs 4-byte pixels.
    const QRect r = part & QRect(QPoint(0, 0), m_size) & into.rect();
    if (r.isEmpty())
        return;
    // bits() detaches a shared picture, so it is called once, before the loops.
    uchar *bits = into.bits();
    const qsizetype stride = into.bytesPerLine();
    for (int row = r.top() / kTile; row <= r.bottom() / kTile; ++row) {
        for (int column = r.left() / kTile; column <= r.right() / kTile; ++column) {
            const Kind &t = KindAt(row, column);
            // The same cut at the edges as in Make; its width is also the row length of the
            // unpacked pixels.
            const QRect whole(column * kTile, row * kTile, std::min(kTile, m_size.width() - column * kTile),
                              std::min(kTile, m_size.height() - row * kTile));
            const QRect in = whole & r;
            if (t.packed.isEmpty()) {
                for (int y = in.top(); y <= in.bottom(); ++y) {
                    auto *line = reinterpret_cast<QRgb *>(bits + qsizetype(y) * stride);
                    std::fill(line + in.left(), line + in.right() + 1, t.colour);
                }
                continue;
            }
            // A packed tile is unpacked whole, even when a sliver of it is wanted. If the length
            // is wrong, that part of `into` keeps its old pixels.
            const QByteArray raw = qUncompress(t.packed);
            if (raw.size() != qsizetype(whole.width()) * whole.height() * 4)
                continue;
            // If kTile were 64, pixel (70, 2) of the tile starting at (64, 0) would be read at (2
            // * 64 + 6) * 4 = 536.
            for (int y = in.top(); y <= in.bottom(); ++y)
                std::memcpy(bits + qsizetype(y) * stride + qsizetype(in.left()) * 4,
                            raw.constData() + (qsizetype(y - whole.top()) * whole.width() + (in.left() - whole.left())) * 4,
                            size_t(in.width()) * 4);
        }
    }
}
