#pragma once
// Where the pixels of the large faces live. A face of a plain box (its fill,
// its caption, the error hatch) can be drawn again at any moment from what
// it was drawn from, so a large one keeps only the part of it last shown:
// its picture is reserved as large as the box but holds memory only where
// it was drawn (SparsePicture), and the faces together keep at most
// FaceStore::kBudgetBytes of such parts, the least lately shown let go
// first. A window that shows many boxes larger than its view keeps what it
// shows of them, not their areas. A face that copies the page cannot be
// drawn again from its box: it keeps the page under it as tiles
// (FaceTiles), mostly of one colour, and draws its shown part from them.
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

// A picture of `size` (32-bit, no alpha) whose memory is taken from the
// system only where it is written: every pixel reads as 0 until drawn. Null
// when the system gives no such reserve.
QImage SparsePicture(QSize size);
// Gives the memory of a SparsePicture back to the system: its pixels read
// as 0 again. The picture stays as it is, its cache key too.
void ForgetSparsePixels(const QImage &picture);

class FaceStore
{
public:
    // A face that keeps part of its picture in the store.
    class Holder
    {
    public:
        virtual ~Holder() = default;
        // The store lets go of what the face keeps: the face drops it.
        virtual void LetGo() = 0;
    };

    // What the faces keep together at most, beyond the one part being shown
    // when that alone is larger.
    static constexpr qint64 kBudgetBytes = qint64(64) << 20;

    static FaceStore &Shared();

    // `h` now keeps `bytes`, and was shown last; the faces shown longest
    // ago let go of theirs until the store is within its budget.
    void Keeps(Holder *h, qint64 bytes);
    // `h` keeps nothing any more.
    void Drops(Holder *h);
    qint64 KeptBytes() const { return m_bytes; }

private:
    struct Entry
    {
        Holder *holder;
        qint64 bytes;
    };
    std::list<Entry> m_order;  // the last shown first
    std::unordered_map<Holder *, std::list<Entry>::iterator> m_where;
    qint64 m_bytes = 0;
};

// A picture kept as square tiles, for a large face that copies the page
// (the page under the box as the box's turn left it): such a face cannot be
// drawn again from the box alone, so its pixels are kept, but most of its
// tiles are of one colour (the inside of the box's own shape) or the same
// as the tile beside or above (along the shape's straight edges). A tile of
// one colour keeps that colour, a tile equal to its left or upper neighbour
// shares its bytes, any other is kept compressed. Drawn back, it gives
// exactly the pixels it was made of.
class FaceTiles
{
public:
    static constexpr int kTile = 64;

    // The picture of `size` whose tile at `part` (face pixels, a tile or
    // less at the right and bottom edges) is `tileAt(part)`: a 32-bit
    // picture without alpha of the size of `part`, which may be a view of
    // pixels that stay as they are until Make returns. Null when there is
    // no memory for it.
    static std::shared_ptr<const FaceTiles> Make(QSize size, const std::function<QImage(const QRect &part)> &tileAt);
    ~FaceTiles();
    FaceTiles(const FaceTiles &) = delete;
    FaceTiles &operator=(const FaceTiles &) = delete;

    QSize Size() const { return m_size; }
    // The pixels of `part` (clipped to the picture) written into `into`, a
    // 32-bit picture of at least that reach, at the same place.
    void Draw(QImage &into, const QRect &part) const;
    // The memory the tiles keep.
    qint64 Bytes() const { return m_bytes; }
    // The memory every set of tiles keeps now.
    static qint64 AllBytes() { return s_allBytes.load(std::memory_order_relaxed); }

private:
    explicit FaceTiles(QSize size);
    // A kind of tile: all of one colour, or the pixels kept compressed.
    struct Kind
    {
        QRgb colour = 0;
        QByteArray packed;  // empty: all of colour
    };
    // Tiles of one kind side by side in a row, up to column `end`.
    struct Run
    {
        quint32 end = 0;
        quint32 kind = 0;
    };
    // The kind of the tile at `row`, `column`.
    const Kind &KindAt(int row, int column) const;
    QSize m_size;
    int m_columns = 0, m_rows = 0;
    std::vector<Kind> m_kinds;
    // The runs of each row, row by row: those of row r begin at m_rowRuns[r].
    std::vector<Run> m_runs;
    std::vector<quint32> m_rowRuns;
    qint64 m_bytes = 0;
    static std::atomic<qint64> s_allBytes;
};
