#include "pictures/picture_loader.h"

#include "model/settings.h"
#include "pictures/freeimage_runtime.h"
#include "pictures/image_info.h"
#include "pictures/made_copies.h"
#include "pictures/picture_decoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <initializer_list>
#include <utility>
#include <list>
#include <unordered_map>

namespace rf::pictures {

namespace {

QImage MakePlaceholder()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const QRgb red = qRgb(255, 0, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (x < 2 || x > 13 || y < 2 || y > 13)
                img.setPixel(x, y, red);
        }
    }
    return img;
}

Picture PlaceholderResult(int error = kNoError, const QString &text = QString())
{
    Picture p;
    p.image = PlaceholderPicture();
    p.placeholder = true;
    p.errorNumber = error;
    p.errorText = text;
    return p;
}

Picture ImageResult(const QImage &img)
{
    Picture p;
    p.image = img;
    return p;
}

QString InvalidPictureText() { return QStringLiteral("Invalid picture"); }
QString DllText() { return QStringLiteral("Error in loading DLL: libfreeimage.so.3"); }

// Asks Qt's reader on bytes, the format taken from the contents, or
// `format` (a file extension) when one is given.
template <class Ask>
auto AskReaderOnBytes(const QByteArray &bytes, Ask ask, const QByteArray &format = QByteArray())
    -> decltype(ask(std::declval<QImageReader &>()))
{
    QBuffer buf;
    buf.setData(bytes);
    if (!buf.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buf, format);
    if (format.isEmpty())
        reader.setDecideFormatFromContent(true);
    return ask(reader);
}

QImage QtFromBytes(const QByteArray &bytes)
{
    return AskReaderOnBytes(bytes, [](QImageReader &r) { return r.read(); });
}

QImage QtFromFile(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

// FreeImage's answer for bytes, from the helper process. `nameHint` gives
// the format of types without a signature.
Picture ViaHelper(const QByteArray &bytes, const QString &nameHint,
                  const DecodeControl &control = DecodeControl::Current())
{
    const DecodeResult r = DecodeOutside(bytes, nameHint, control);
    switch (r.status) {
    case DecodeStatus::Decoded:
        return ImageResult(r.image);
    case DecodeStatus::NoLibrary:
    case DecodeStatus::NoHelper:
        return PlaceholderResult(kErrDllNotLoaded, r.detail);
    case DecodeStatus::Unreadable:
        return PlaceholderResult(kErrInvalidPicture, InvalidPictureText());
    case DecodeStatus::Crashed:
    case DecodeStatus::TimedOut:
    case DecodeStatus::Nonsense:
        break;
    }
    return PlaceholderResult(kErrInvalidPicture, InvalidPictureText() + QStringLiteral(": ") + r.detail);
}

// The bytes of a regular file of at most the helper's input size; empty
// otherwise (devices, pipes and folders are never read).
QByteArray RegularFileBytes(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0 || info.size() > decoder::kMaxInputBytes)
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.read(decoder::kMaxInputBytes);
    return f.error() == QFileDevice::NoError ? bytes : QByteArray();
}

// The usual text-to-number reading: leading blanks skipped, then a number
// as far as it goes; no number gives 0.
double LeadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    qsizetype j = i;
    if (j < text.size() && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
        ++j;
    const qsizetype digitsStart = j;
    while (j < text.size() && text[j].isDigit())
        ++j;
    if (j < text.size() && text[j] == QLatin1Char('.')) {
        ++j;
        while (j < text.size() && text[j].isDigit())
            ++j;
    }
    if (j == digitsStart || (j == digitsStart + 1 && text[digitsStart] == QLatin1Char('.')))
        return 0;
    bool ok = false;
    const double v = text.mid(i, j - i).toDouble(&ok);
    return ok ? v : 0;
}

const QStringList &BuiltInExtensions()
{
    static const QStringList l = {"jpg", "jpeg", "bmp", "rle", "dib", "gif", "wmf", "emf", "ico", "cur"};
    return l;
}

const QStringList &FreeImageExtensions()
{
    static const QStringList l = {"png", "iff", "pcx", "pcd", "pgm", "ppm", "ras", "psd", "tif", "tiff",
                                  "tga", "mng", "jng", "pbm", "xbm", "xpm", "dds", "cut", "lbm"};
    return l;
}

// ---- decoded-picture cache -------------------------------------------------

// Keyed by the identity of the bytes (IdentifyPicture): a lookup reads none
// of them once their buffer is known.
//
// The drawing keeps its own copies of pictures at the size they are drawn
// (render/picture_copies.h), so a redraw of an unchanged document does not
// come here: this cache serves the first drawing of a picture at a new
// size (a box being resized, a print), the soft shadows, the box window and
// the boxes too large for a copy, which are drawn from the whole picture.
// The pictures the page asked for whole (SetWanted) go last: beyond
// kMaxBytes the others go first, and those asked for only beyond the
// ceiling of the page's copies, so that a page of many large boxes keeps
// every picture it draws instead of decoding them again and again.
class PictureCache
{
public:
    void SetWanted(const QList<QByteArray> &pictures)
    {
        m_wanted.clear();
        for (const QByteArray &bytes : pictures)
            m_wanted.insert(IdentifyPicture(bytes));
    }

    static constexpr qint64 kMaxBytes = 128LL * 1024 * 1024;
    // One huge picture would push everything else out.
    static constexpr qint64 kMaxEntryBytes = 64LL * 1024 * 1024;
    static constexpr int kMaxEntries = 4096;

    const Picture *find(const PictureId &id)
    {
        const auto it = m_byId.find(id);
        if (it == m_byId.end())
            return nullptr;
        touch(it->second);
        return &it->second->picture;
    }

    // Forgets the result for these bytes, if one is kept.
    void erase(const PictureId &id)
    {
        if (const auto it = m_byId.find(id); it != m_byId.end())
            remove(it->second);
    }

    void insert(const PictureId &id, const QByteArray &bytes, const Picture &pic)
    {
        const qint64 cost = pic.image.sizeInBytes() + bytes.size();
        if (cost > kMaxEntryBytes || m_byId.count(id))
            return;
        m_entries.push_front(Entry{id, pic, cost});
        m_byId.emplace(id, m_entries.begin());
        m_bytes += cost;
        while (m_bytes > kMaxBytes || int(m_entries.size()) > kMaxEntries) {
            Iter victim = oldestUnwanted();
            if (victim == m_entries.end()) {
                if (m_bytes <= rf::pictures::CopiesCeiling() && int(m_entries.size()) <= kMaxEntries)
                    break;
                victim = std::prev(m_entries.end());
            }
            remove(victim);
        }
    }

    void clear()
    {
        m_wanted.clear();
        m_byId.clear();
        m_entries.clear();
        m_bytes = 0;
    }

    int entries() const { return int(m_entries.size()); }
    qint64 bytes() const { return m_bytes; }

private:
    struct Entry
    {
        PictureId id;
        Picture picture;
        // What the entry is counted as: its picture and the bytes it came
        // from, which the document holds while it shows it.
        qint64 cost;
    };
    using Iter = std::list<Entry>::iterator;

    void touch(Iter it) { m_entries.splice(m_entries.begin(), m_entries, it); }

    Iter oldestUnwanted()
    {
        for (auto it = m_entries.end(); it != m_entries.begin();) {
            --it;
            if (!m_wanted.contains(it->id))
                return it;
        }
        return m_entries.end();
    }

    void remove(Iter entry)
    {
        m_byId.erase(entry->id);
        m_bytes -= entry->cost;
        m_entries.erase(entry);
    }

    struct IdHash
    {
        size_t operator()(const PictureId &id) const { return qHash(id); }
    };

    std::list<Entry> m_entries;
    // The pictures asked for whole.
    QSet<PictureId> m_wanted;
    std::unordered_map<PictureId, Iter, IdHash> m_byId;
    qint64 m_bytes = 0;
};

PictureCache &Cache()
{
    static PictureCache cache;
    return cache;
}

bool IsBuiltInType(const QString &type)
{
    static const QStringList builtIn = {"jpg", "bmp", "gif", "wmf", "emf", "ico", "cur"};
    return builtIn.contains(type);
}

// Qt's reader on bytes, the picture's size judged from its header first:
// a picture larger than the reader's allocation limit is refused by it
// anyway, so it is not read at all.
QImage ReadJudged(QImageReader &reader)
{
    const QSize size = reader.size();
    const qint64 limitMb = QImageReader::allocationLimit();
    if (size.isValid() && limitMb > 0 && qint64(size.width()) * size.height() * 4 > limitMb * 1024 * 1024)
        return {};
    return reader.read();
}

QImage QtFromBytesJudged(const QByteArray &bytes)
{
    return AskReaderOnBytes(bytes, ReadJudged);
}

// Pictures decoded from bytes so far, on any thread.
std::atomic<qint64> g_decoded{0};

// Qt's reader on bytes of the picture type `type` (a file extension), the
// size judged as above.
QImage QtAsType(const QByteArray &bytes, const QString &type)
{
    return AskReaderOnBytes(bytes, ReadJudged, type.toLatin1());
}

// FreeImage's answer, with a file name of the type `type` (when not empty)
// for bytes whose contents it does not recognise.
Picture FreeImageAsType(const QByteArray &bytes, const QString &type, const DecodeControl &control)
{
    // Asked only now: the library is loaded into the program only once a
    // picture needs it, after the Qt readers (and their plug-ins) had their
    // turn, as they always have.
    if (!FreeImageRuntime::instance().available())
        return PlaceholderResult(kErrDllNotLoaded, DllText());
    // FreeImage decodes outside the program: a hostile picture that makes
    // it crash or loop costs only the helper process.
    return ViaHelper(bytes, type.isEmpty() ? QString() : QStringLiteral("picture.") + type, control);
}

// The picture types a file name may name (its extension, lower case).
QString PictureTypeOfName(const QString &name)
{
    const QString ext = globalImage::GetExtension(name).toLower();
    return BuiltInExtensions().contains(ext) || FreeImageExtensions().contains(ext) ? ext : QString();
}

// Whether bytes are read the same with the name's `type` kept for them or
// without: their contents name that type themselves. A common type (a
// ".jpeg" name is a JPEG's as well) the name's own is then not tried again
// when its reader refuses the bytes; a PNG's signature is one FreeImage
// goes by before any name.
bool ContentsNameTheType(const QByteArray &bytes, const QString &type)
{
    if (type == QLatin1String("png"))
        return bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1A\n"));
    const QString own = type == QLatin1String("jpeg") ? QStringLiteral("jpg") : type;
    return IsBuiltInType(own) && globalImage::DetectImageType(bytes) == own;
}

// The type that the file name a box's picture came from gives its bytes
// (the box's `PictureName`), for bytes whose contents name no type a
// decoder reads: an uncompressed Targa starts like a cursor, a Photo CD
// image has no signature at all. Keyed by the size and the first and last
// bytes, so that no picture is held and any copy of the bytes finds it;
// bounded, the oldest forgotten first.
class PictureNames
{
public:
    static constexpr size_t kMaxEntries = 2048;

    // True when the type is new for these bytes.
    bool set(const QByteArray &bytes, const QString &type)
    {
        const Key k = KeyOf(bytes);
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_types.find(k);
        if (it != m_types.end()) {
            if (it->second == type)
                return false;
            it->second = type;
            return true;
        }
        m_types.emplace(k, type);
        m_order.push_back(k);
        while (m_order.size() > kMaxEntries) {
            m_types.erase(m_order.front());
            m_order.pop_front();
        }
        return true;
    }

    QString get(const QByteArray &bytes) const
    {
        const Key k = KeyOf(bytes);
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_types.find(k);
        return it == m_types.end() ? QString() : it->second;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_types.clear();
        m_order.clear();
    }

private:
    struct Key
    {
        qsizetype size = 0;
        size_t head = 0;
        size_t tail = 0;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key &k) const { return qHashMulti(0, k.size, k.head, k.tail); }
    };
    static Key KeyOf(const QByteArray &bytes)
    {
        constexpr qsizetype kEdge = 4096;
        const qsizetype n = std::min(bytes.size(), kEdge);
        return {bytes.size(), qHash(QByteArrayView(bytes.constData(), n)),
                qHash(QByteArrayView(bytes.constData() + bytes.size() - n, n))};
    }

    mutable std::mutex m_mutex;
    std::unordered_map<Key, QString, KeyHash> m_types;
    std::deque<Key> m_order;
};

PictureNames &Names()
{
    static PictureNames names;
    return names;
}

// A box's picture from its bytes: the type their contents name. Where they
// name none a decoder reads, or the loader they name refuses them, the type
// of the file name kept for the bytes, as a file of that name is read.
Picture DecodePicArray(const QByteArray &bytes, const DecodeControl &control)
{
    g_decoded.fetch_add(1, std::memory_order_relaxed);
    const auto typeOfName = [&] { return Names().get(bytes); };
    const QString type = globalImage::DetectImageType(bytes);
    if (IsBuiltInType(type)) {
        const Picture p = globalImage::PictureFromBytes(bytes);
        if (!p.isNull() || bytes.isEmpty())
            return p;
        const QString nameType = typeOfName();
        if (nameType.isEmpty())
            return p;
        if (const QImage img = QtAsType(bytes, nameType); !img.isNull())
            return ImageResult(img);
        const Picture byName = FreeImageAsType(bytes, nameType, control);
        return byName.decoded() ? byName : p;
    }
    // PNG and the Netpbm and X types: Qt reads them itself.
    if (const QImage img = QtFromBytesJudged(bytes); !img.isNull())
        return ImageResult(img);
    const QString nameType = typeOfName();
    if (!nameType.isEmpty()) {
        if (const QImage img = QtAsType(bytes, nameType); !img.isNull())
            return ImageResult(img);
    }
    return FreeImageAsType(bytes, nameType, control);
}

// The batch of pictures of the redraw running now, asked before decoding.
const PictureBatchView *g_currentBatch = nullptr;

} // namespace

QImage PlaceholderPicture()
{
    static const QImage img = MakePlaceholder();
    return img;
}

DocumentThumbnailReader::~DocumentThumbnailReader() = default;

Picture DecodeBoxPicture(const QByteArray &bytes, const DecodeControl &control)
{
    return DecodePicArray(bytes, control);
}

void NamePictureBytes(const QByteArray &bytes, const QString &name)
{
    const QString type = PictureTypeOfName(name);
    if (type.isEmpty() || bytes.isEmpty())
        return;
    // Only the few leading bytes are looked at, with nothing hashed, for
    // the common case: this runs for every picture box at every redraw.
    if (ContentsNameTheType(bytes, type))
        return;
    if (!Names().set(bytes, type))
        return;
    // A failure kept from before the name was known is read again.
    const PictureId id = IdentifyPicture(bytes);
    if (const Picture *kept = Cache().find(id); kept && !kept->decoded())
        Cache().erase(id);
}

SizeFilter SizeFilter::Current()
{
    SizeFilter f;
    f.on = GS(QStringLiteral("advanced"), QStringLiteral("imagesizefilter"), QStringLiteral("1")).toString()
           == QLatin1String("1");
    f.limitMb = LeadingNumber(
        GS(QStringLiteral("advanced"), QStringLiteral("imagesizefiltermb"), QStringLiteral("20")).toString());
    return f;
}

namespace {

Picture LoadViaFreeImage(const QString &path, const DecodeControl &control)
{
    if (!FreeImageRuntime::instance().available())
        return PlaceholderResult();
    const QByteArray bytes = RegularFileBytes(path);
    if (bytes.isEmpty())
        return PlaceholderResult();
    const Picture p = ViaHelper(bytes, path, control);
    if (p.isNull() || p.placeholder)
        return PlaceholderResult();
    return p;
}

} // namespace

Picture LoadPictureFile(const QString &rawPath, const SizeFilter &filter, const DecodeControl &control,
                        const DocumentThumbnailReader &documents)
{
    const QString path = rawPath.trimmed();

    // Only regular files are read: a device or a pipe named as a picture
    // would never end (or end the program on memory).
    {
        const QFileInfo info(path);
        if (info.exists() && !info.isFile())
            return PlaceholderResult(kErrInvalidPicture, InvalidPictureText());
    }

    // Size filter: very large files are refused before anything is decoded.
    if (filter.on) {
        const double limit = filter.limitMb;
        const QFileInfo fi(path);
        if (!fi.exists() || !fi.isFile())
            return PlaceholderResult(kErrFileNotFound, QStringLiteral("File not found"));
        const double mb = double(fi.size()) / 1024.0 / 1024.0;
        if (limit < mb)
            return PlaceholderResult();
    }

    const QString ext = globalImage::GetExtension(path).toLower();
    if (BuiltInExtensions().contains(ext)) {
        const QImage img = QtFromFile(path);
        if (!img.isNull())
            return ImageResult(img);
        return LoadViaFreeImage(path, control);
    }
    if (ext == QLatin1String("qzm")) {
        bool binary = false;
        try {
            binary = documents.IsBinary(path);
        } catch (const std::exception &) {
            binary = false;
        }
        if (!binary)
            return PlaceholderResult();
        QByteArray jpeg;
        try {
            jpeg = documents.GetThumbnailBits(path);
        } catch (const std::exception &e) {
            return PlaceholderResult(kErrDocument, QString::fromLocal8Bit(e.what()));
        }
        Picture p;
        if (!jpeg.isEmpty())
            p.image = QtFromBytes(jpeg);
        return p;
    }
    if (FreeImageExtensions().contains(ext)) {
        // Qt reads some of these itself; FreeImage the rest.
        const QImage img = QtFromFile(path);
        if (!img.isNull())
            return ImageResult(img);
        if (!FreeImageRuntime::instance().available())
            return PlaceholderResult();
        const QByteArray bytes = RegularFileBytes(path);
        if (bytes.isEmpty())
            return PlaceholderResult(kErrInvalidPicture, InvalidPictureText());
        return ViaHelper(bytes, path, control);
    }
    return PlaceholderResult();
}

QSize PictureHeaderSize(const QByteArray &bytes)
{
    return AskReaderOnBytes(bytes, [](QImageReader &r) { return r.size(); });
}

PictureBatchView::~PictureBatchView() = default;

const PictureBatchView *CurrentPictureBatch()
{
    return g_currentBatch;
}

void SetCurrentPictureBatch(const PictureBatchView *batch)
{
    g_currentBatch = batch;
}

} // namespace rf::pictures

namespace globalImage {

using namespace rf::pictures;

QString GetExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    QString ext = path.mid(dot + 1);
    ext.remove(QChar(0));
    return ext;
}

QString DetectImageType(const QByteArray &b)
{
    // Each test compares bytes at fixed offsets; a test that would read past
    // the end of the bytes counts as a match, whatever its other bytes hold.
    struct Test
    {
        std::initializer_list<std::pair<int, uint8_t>> bytes;
        const char *name;
    };
    static const Test tests[] = {
        {{{0, 0xFF}, {1, 0xD8}, {2, 0xFF}}, "jpg"},
        {{{0, 0x42}, {1, 0x4D}}, "bmp"},
        {{{0, 0x47}, {1, 0x49}, {2, 0x46}}, "gif"},
        {{{0, 0xD7}, {1, 0xCD}, {2, 0xC6}}, "wmf"},
        {{{0, 0x01}, {1, 0x00}, {2, 0x00}}, "emf"},
        {{{0, 0x00}, {1, 0x00}, {2, 0x01}, {3, 0x00}}, "ico"},
        {{{0, 0x00}, {1, 0x00}, {2, 0x02}, {3, 0x00}}, "cur"},
        {{{32, 0x72}, {34, 0x61}, {36, 0x6D}, {50, 0x61}}, "qzm"},
    };
    for (const Test &t : tests) {
        bool match = true;
        bool pastEnd = false;
        for (const auto &[offset, value] : t.bytes) {
            if (offset >= b.size())
                pastEnd = true;
            else if (uint8_t(b[offset]) != value)
                match = false;
        }
        if (match || pastEnd)
            return QString::fromLatin1(t.name);
    }
    return QString();
}

Picture PictureFromBytes(const QByteArray &bytes)
{
    Picture p;
    if (bytes.isEmpty()) {
        p.errorText = QStringLiteral("You must pass a non-empty byte array to this function!");
        return p;
    }
    p.image = QtFromBytes(bytes);
    return p;
}

Picture PictureFromPicArray(const QByteArray &bytes, const QString &name)
{
    if (!name.isEmpty())
        rf::pictures::NamePictureBytes(bytes, name);
    auto &cache = Cache();
    const PictureId id = IdentifyPicture(bytes);
    if (const Picture *hit = cache.find(id))
        return *hit;
    if (g_currentBatch) {
        if (std::optional<Picture> fromBatch = g_currentBatch->Lookup(bytes))
            return *fromBatch;
    }
    Picture p = DecodePicArray(bytes, DecodeControl::Current());
    cache.insert(id, bytes, p);
    return p;
}

bool IsPictureCached(const QByteArray &bytes)
{
    return Cache().find(IdentifyPicture(bytes)) != nullptr;
}

void CachePicture(const QByteArray &bytes, const Picture &picture)
{
    const PictureId id = IdentifyPicture(bytes);
    if (!Cache().find(id))
        Cache().insert(id, bytes, picture);
}

Picture LoadViaFreeImage(const QString &path)
{
    return rf::pictures::LoadViaFreeImage(path, DecodeControl::Current());
}

Picture LoadImageFile(const QString &rawPath, const DocumentThumbnailReader &documents)
{
    return LoadPictureFile(rawPath, SizeFilter::Current(), DecodeControl::Current(), documents);
}

void ClearPictureCache()
{
    Cache().clear();
    Names().clear();
}
void WantPicturesWhole(const QList<QByteArray> &pictures) { Cache().SetWanted(pictures); }
int PictureCacheEntries() { return Cache().entries(); }
qint64 PictureCacheBytes() { return Cache().bytes(); }
qint64 PicturesDecoded() { return g_decoded.load(std::memory_order_relaxed); }

} // namespace globalImage
