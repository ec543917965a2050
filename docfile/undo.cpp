#include "docfile/undo.h"

#include "docfile/box_record.h"
#include "docfile/undo_pictures.h"
#include "docfile/undo_writer.h"
#include "export/flatten.h"
#include "model/idioma.h"
#include "model/write_failure_text.h"
#include "platform/byte_buffers.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_set>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

namespace rf {

namespace {

// Boxes go in chunks of this many: a level shares with the one before it
// every chunk whose boxes did not change.
constexpr int kChunk = 64;

enum Notice { kFailure, kRoom };

}  // namespace

// The store's record of each box of a chunk (0: none), and how many stored
// levels hold the chunk: while one does, the chunk holds its records in the
// store.
struct UndoHistory::RecordChunk
{
    std::array<quint64, kChunk> ids{};
    int levelHolds = 0;
};

// The boxes of a chunk as they were recorded (a picture in use shares the
// document's buffer; a box without one carries none). Never changed once a
// level shares it.
struct UndoHistory::SnapChunk
{
    std::array<std::shared_ptr<const BoxData>, kChunk> boxes;
};

// A level's diagram kept in memory.
struct UndoHistory::Memory
{
    std::shared_ptr<const DocumentSettings> settings;  // as stored, NivelUndo 0
    float width = 0;
    float height = 0;
    QStringList lista;
    std::vector<std::shared_ptr<SnapChunk>> snaps;
    // Memory of its own: the boxes it made, the pictures it met first.
    qint64 ownBytes = 0;
    std::vector<quint64> newPictures;
};

struct UndoHistory::Level
{
    int count = 0;
    // Its boxes' records: held in the store while `held`, kept beside the
    // memory for as long as that stays.
    std::vector<std::shared_ptr<RecordChunk>> records;
    std::shared_ptr<const Memory> memory;
    qint64 fileBytes = 0;  // of its file; 0: no file holds the level
    bool held = false;
    // Its file could not be written: once its memory goes too, a gap that
    // Undo tells of rather than the end of the history.
    bool failed = false;
    bool Written() const { return fileBytes > 0; }
    quint64 Record(int i) const { return records[size_t(i / kChunk)]->ids[size_t(i % kChunk)]; }
};

// A store item: a box record or a picture.
struct UndoHistory::Item
{
    bool isPicture = false;
    qint64 size = 0;       // a record's: about its size, until the store makes it
    int holders = 0;       // held records (a picture), level-held chunks (a record)
    bool pending = false;  // to be handed to the store with this level
    // A record: its picture, and its box in Current (-1: none).
    quint64 picture = 0;
    int index = -1;
    // A picture: the records that refer to it.
    int users = 0;
};

// The store's items by number, in slots: a number is its slot and the
// slot's turn (a slot taken again gives another number), found without
// hashing and made without an allocation of its own.
class UndoHistory::ItemTable
{
public:
    quint64 Add(const Item &item)
    {
        quint32 slot = 0;
        if (!m_free.empty()) {
            slot = m_free.back();
            m_free.pop_back();
        } else {
            slot = quint32(m_slots.size());
            m_slots.emplace_back();
        }
        Slot &s = m_slots[slot];
        s.item = item;
        s.used = true;
        return (quint64(s.turn) << 32) | quint64(slot + 1);
    }
    Item *Find(quint64 id)
    {
        const quint64 slot = (id & 0xFFFFFFFFu);
        if (slot == 0 || slot > m_slots.size())
            return nullptr;
        Slot &s = m_slots[size_t(slot - 1)];
        return s.used && quint64(s.turn) == (id >> 32) ? &s.item : nullptr;
    }
    Item &At(quint64 id) { return *Find(id); }
    void Erase(quint64 id)
    {
        if (!Find(id))
            return;
        const quint32 slot = quint32((id & 0xFFFFFFFFu) - 1);
        Slot &s = m_slots[slot];
        s.used = false;
        s.item = Item();
        ++s.turn;
        m_free.push_back(slot);
    }
    void Clear()
    {
        // The turns go on: a number once given never names another item.
        for (size_t slot = 0; slot < m_slots.size(); ++slot)
            if (m_slots[slot].used)
                Erase((quint64(m_slots[slot].turn) << 32) | quint64(slot + 1));
    }

private:
    struct Slot
    {
        Item item;
        quint32 turn = 1;
        bool used = false;
    };
    std::deque<Slot> m_slots;  // stays where it is as it grows
    std::vector<quint32> m_free;
};

struct UndoHistory::Picture
{
    QByteArray buffer;
    quint64 id = 0;
};

// The diagram as the last level recorded (or put back) holds it, box by
// box, and what its level files are made of.
struct UndoHistory::Current
{
    int count = 0;
    std::vector<quint64> changes;     // each box's Document::BoxChange when taken (0: look again)
    std::vector<std::shared_ptr<RecordChunk>> records;
    std::vector<std::shared_ptr<SnapChunk>> snaps;
    // Whether each chunk is this one's own, made since the last level: any
    // other may be shared (with levels, with the store's thread) and is
    // copied before it changes.
    std::vector<char> own;
    std::unordered_map<quint64, int> pictures;  // picture -> boxes that show it
    qint64 bytes = 0;                            // its records' and pictures' in the store
    // What the level being recorded made.
    int made = 0;
    std::vector<quint64> newPictures;

    quint64 Record(int i) const { return records[size_t(i / kChunk)]->ids[size_t(i % kChunk)]; }
    const std::shared_ptr<const BoxData> &Snap(int i) const
    {
        return snaps[size_t(i / kChunk)]->boxes[size_t(i % kChunk)];
    }
};

// The level files' entries before the boxes, made again only when what
// they are made of changes.
struct UndoHistory::Head
{
    std::shared_ptr<const DocumentSettings> settings;
    float width = -1;
    float height = -1;
    QByteArray settingsEntries;  // "ramifloxia" to the last setting
    quint32 settingsCount = 0;
    bool settingsValid = false;
    QStringList lista;
    std::vector<QByteArray> linkEntries;
    QByteArray links;
    bool linksValid = false;
};

// A level as putting it back sees it.
class UndoHistory::LevelBoxes
{
public:
    virtual ~LevelBoxes() = default;
    virtual int Count() const = 0;
    virtual const BoxData &Box(int i) const = 0;
    // Box i is known to carry what the document's box i carries.
    virtual bool Unchanged(const Document &doc, int i) const = 0;
    virtual void TakeSettings(Document &doc) const = 0;
    virtual float Width() const = 0;
    virtual float Height() const = 0;
    virtual const QStringList &Lista() const = 0;
};

namespace {

double ThreadSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool SystemDiskSpace(const QString &folder, qint64 *disk, qint64 *free)
{
    struct statvfs s;
    if (folder.isEmpty() || ::statvfs(QFile::encodeName(folder).constData(), &s) != 0)
        return false;
    *disk = qint64(s.f_blocks) * qint64(s.f_frsize);
    *free = qint64(s.f_bavail) * qint64(s.f_frsize);
    return true;
}

QString NewFolder()
{
    static std::atomic<int> next{0};
    const QString base = Paths::instanceTempFolder();
    if (base.isEmpty())
        return QString();
    return base + QStringLiteral("/undo-") + QString::number(++next);
}

// About the bytes of a box's record (the store makes it later): its fixed
// keys and values, its texts, its extra values.
qint64 RecordEstimate(const BoxData &b)
{
    const qint64 texts = b.Caption.size() + b.FontName.size() + b.Tag.size() + b.ToolTipText.size()
                         + b.Hyperlink.size() + (b.UsePicture ? b.PictureName.size() : 0);
    return 640 + 2 * texts + 96 * b.Storage.size();
}

constexpr qint64 kSnapBytes = qint64(sizeof(BoxData)) + 96;

// A stored setting is taken from the level; one the file does not store
// keeps the open document's value, as a load leaves it.
template <typename T>
void TakeStored(docset::NotStoredT, T &, const T &)
{
}
template <typename T, typename D>
void TakeStored(const docset::FileSpec<D> &, T &to, const T &from)
{
    to = from;
}

QVariant Int16(int v)
{
    return QVariant::fromValue<qint16>(qint16(v));
}

// A box's entry in a level file: "box" and its index, naming a reference
// to its record, as PropertyBag::EncodedEntry encodes it, written at `out`
// (BoxEntrySize bytes).
qsizetype BoxEntrySize(int index)
{
    int digits = 1;
    for (int v = index; v >= 10; v /= 10)
        ++digits;
    return 4 + 2 * (3 + digits) + 1 + 4 + kLevelPictureRefSize;
}

char *PutBoxEntry(char *out, int index, quint64 record)
{
    char digits[12];
    int n = 0;
    for (int v = index;; v /= 10) {
        digits[n++] = char('0' + v % 10);
        if (v < 10)
            break;
    }
    qToLittleEndian<quint32>(quint32(3 + n), out);
    out += 4;
    for (char c : {'b', 'o', 'x'}) {
        *out++ = c;
        *out++ = 0;
    }
    while (n > 0) {
        *out++ = digits[--n];
        *out++ = 0;
    }
    *out++ = char(9);  // a byte array
    qToLittleEndian<quint32>(quint32(kLevelPictureRefSize), out);
    out += 4;
    PutLevelPictureRef(out, record, 0);
    return out + kLevelPictureRefSize;
}

// Whether PutBoxEntry writes what the container's own encoding gives (it
// is used only then; otherwise each entry is encoded the container's way).
bool BoxEntriesAsContainer()
{
    static const bool same = [] {
        for (const int index : {0, 7, 10, 12345}) {
            const QByteArray want = PropertyBag::EncodedEntry(QStringLiteral("box") + QString::number(index),
                                                              QVariant(LevelPictureRef(0x0102030405060708ULL, 0)));
            QByteArray got(BoxEntrySize(index), Qt::Uninitialized);
            if (PutBoxEntry(got.data(), index, 0x0102030405060708ULL) != got.data() + got.size() || got != want)
                return false;
        }
        return true;
    }();
    return same;
}

// A link's entry, "bind" and its index naming the link's text, as
// PropertyBag::EncodedEntry encodes it.
QByteArray LinkEntry(int index, const QString &link)
{
    static const bool direct = [] {
        return PropertyBag::EncodedEntry(QStringLiteral("bind12"), QStringLiteral("3,4\u00f1"))
               == [] {
                      QByteArray out;
                      const QString name = QStringLiteral("bind12");
                      const QString text = QStringLiteral("3,4\u00f1");
                      char head[4];
                      qToLittleEndian<quint32>(quint32(name.size()), head);
                      out.append(head, 4);
                      for (const QChar c : name) {
                          char u[2];
                          qToLittleEndian<quint16>(c.unicode(), u);
                          out.append(u, 2);
                      }
                      out.append(char(8));
                      qToLittleEndian<quint32>(quint32(text.size()), head);
                      out.append(head, 4);
                      for (const QChar c : text) {
                          char u[2];
                          qToLittleEndian<quint16>(c.unicode(), u);
                          out.append(u, 2);
                      }
                      return out;
                  }();
    }();
    if (!direct)
        return PropertyBag::EncodedEntry(QStringLiteral("bind") + QString::number(index), link);
    char digits[12];
    int n = 0;
    for (int v = index;; v /= 10) {
        digits[n++] = char('0' + v % 10);
        if (v < 10)
            break;
    }
    QByteArray out(4 + 2 * (4 + n) + 1 + 4 + 2 * link.size(), Qt::Uninitialized);
    char *p = out.data();
    qToLittleEndian<quint32>(quint32(4 + n), p);
    p += 4;
    for (const char c : {'b', 'i', 'n', 'd'}) {
        *p++ = c;
        *p++ = 0;
    }
    while (n > 0) {
        *p++ = digits[--n];
        *p++ = 0;
    }
    *p++ = char(8);  // text
    qToLittleEndian<quint32>(quint32(link.size()), p);
    p += 4;
    for (const QChar c : link) {
        qToLittleEndian<quint16>(c.unicode(), p);
        p += 2;
    }
    return out;
}

// Writes a level file at `path` in place, at once: a level's name is free
// (the level it held was dropped) or its file is ours, and no one reads it
// while it is written (a reader checks it against what was written anyway).
// Only a regular file is written: anything else at the name is refused
// without waiting.
bool WriteLevelFile(const QString &path, const QByteArray &bytes, WriteError *error)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    const auto fail = [&](int code) {
        error->failure = WriteFailure::System;
        error->systemText = QString::fromLocal8Bit(std::strerror(code));
        return false;
    };
    if (fd < 0) {
        if (errno == EISDIR || errno == ENXIO || errno == ELOOP) {
            error->failure = WriteFailure::NotRegular;
            return false;
        }
        return fail(errno);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error->failure = WriteFailure::NotRegular;
        return false;
    }
    const bool written = WriteToDescriptor(fd, bytes);
    const int code = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(name.constData());
        return fail(written ? errno : code);
    }
    return true;
}

// The level number of a level file's name; 0 for any other name.
int LevelOfPath(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    static const QString prefix = QStringLiteral("qzm_undo_");
    static const QString suffix = QStringLiteral(".qzm");
    if (!name.startsWith(prefix) || !name.endsWith(suffix))
        return 0;
    bool ok = false;
    const int level = QStringView(name).mid(prefix.size(), name.size() - prefix.size() - suffix.size()).toInt(&ok);
    return ok && level > 0 ? level : 0;
}

// The records, pictures and level files of a folder, from its store.
class StoreSource final : public LevelPictureSource
{
public:
    explicit StoreSource(std::shared_ptr<UndoStoreWriter> writer) : m_writer(std::move(writer)) {}
    bool Picture(quint64 id, qint64 size, QByteArray *out, QString *error) const override
    {
        if (!m_writer->Picture(id, out, error))
            return false;
        if (size == 0 || out->size() == size)
            return true;
        if (error)
            *error = QStringLiteral("An item of the undo store is not of the length its level names.");
        return false;
    }
    bool LevelFile(const QString &path, const QByteArray &bytes, QString *error) const override
    {
        const int level = LevelOfPath(path);
        if (level == 0) {
            if (error)
                *error = QStringLiteral("The file is no undo level.");
            return false;
        }
        return m_writer->CheckFile(level, bytes, error);
    }

private:
    std::shared_ptr<UndoStoreWriter> m_writer;
};

// Box `i` of the document takes what `from`'s record carries, as reading
// that record sets it: the selection and the values no record carries stay;
// the picture only where `from` uses one. Then it repaints once.
void ApplyRecord(Document &doc, int i, const BoxData &from)
{
    BoxData &b = doc.MutableBox(i);
    b.LetUpdate = false;
    const qint16 selection = b.BorderStyle;
    MoveRecordFields(from, b);
    b.BorderStyle = selection;
    doc.NotifyBoxReplaced(i);
    doc.SetBoxValue(i, BoxProp::LetUpdate, true);
    doc.UpdateCtl(i);
}

}  // namespace

UndoDiskSpaceFn &UndoDiskSpace()
{
    static UndoDiskSpaceFn probe = SystemDiskSpace;
    return probe;
}

qint64 UndoFolderBound(qint64 diskBytes, qint64 freeBytes, qint64 usedBytes)
{
    if (diskBytes <= 0 || freeBytes < 0)
        return 0;
    return std::max<qint64>(0, std::min(diskBytes / 10, (freeBytes + std::max<qint64>(0, usedBytes)) / 4));
}

UndoHistory::UndoHistory(UndoOptions options)
    : m_options(std::move(options)), m_context(std::make_unique<QObject>()), m_items(std::make_unique<ItemTable>()), m_cur(std::make_unique<Current>()),
      m_head(std::make_unique<Head>())
{
    m_folder = m_options.folder.isEmpty() ? NewFolder() : m_options.folder;
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
    auto writer = std::make_shared<UndoStoreWriter>(m_folder.isEmpty() ? QString()
                                                                        : m_folder + QStringLiteral("/store"));
    m_writer = writer;
    // While the store has work, this thread looks now and then whether any
    // of it failed (the store's thread hands nothing to this one's events).
    m_watch = new QTimer(m_context.get());
    m_watch->setInterval(50);
    QObject::connect(m_watch, &QTimer::timeout, m_context.get(), [this] { WatchStore(); });
    if (!m_folder.isEmpty())
        RegisterLevelFolder(m_folder, std::make_shared<StoreSource>(writer));
}

UndoHistory::~UndoHistory()
{
    // The store's work ends first (queued items dropped, the write under
    // way waited for); then the window's levels go with it.
    m_writer->Stop();
    if (m_folder.isEmpty())
        return;
    UnregisterLevelFolder(m_folder);
    RemoveLevelFiles();
    m_writer->Clear();
    m_writer->Stop();
    QDir(m_folder).rmdir(QStringLiteral("store"));
    if (m_options.folder.isEmpty())
        QDir().rmdir(m_folder);
}

QString UndoHistory::LevelPath(int level) const
{
    return m_folder + QStringLiteral("/qzm_undo_") + QString::number(level) + QStringLiteral(".qzm");
}

void UndoHistory::SetNotices(std::function<void(const QString &)> show, std::function<bool()> busy)
{
    m_show = std::move(show);
    m_busy = std::move(busy);
}

// ---------------------------------------------------------------- the store's items

quint64 UndoHistory::PictureId(const QByteArray &bytes)
{
    if (OwnsBuffer(bytes)) {
        const auto it = m_byBuffer.find(bytes.constData());
        if (it != m_byBuffer.end() && it->second.buffer.size() == bytes.size())
            return it->second.id;
    }
    // A buffer met for the first time (a view of bytes held elsewhere is
    // copied into one of its own).
    const QByteArray held = OwnsBuffer(bytes) ? bytes : QByteArray(bytes.constData(), bytes.size());
    Item item;
    item.isPicture = true;
    item.size = held.size();
    const quint64 id = m_items->Add(item);
    m_byBuffer[held.constData()] = Picture{held, id};
    m_byId[id] = held.constData();
    m_cur->newPictures.push_back(id);
    return id;
}

void UndoHistory::KeepBox(BoxData &kept)
{
    if (kept.UsePicture && !kept.PicArray.isEmpty()) {
        // The picture as the history holds it (a view of bytes held
        // elsewhere becomes a buffer of its own).
        const quint64 picture = PictureId(kept.PicArray);
        kept.PicArray = m_byBuffer.at(m_byId.at(picture)).buffer;
    } else {
        // A record of a box without a picture in use carries none.
        kept.PicArray = QByteArray();
    }
}

quint64 UndoHistory::NewRecord(const BoxData &kept, int index)
{
    Item item;
    item.size = RecordEstimate(kept);
    item.index = index;
    if (kept.UsePicture && !kept.PicArray.isEmpty()) {
        item.picture = PictureId(kept.PicArray);
        ++m_items->At(item.picture).users;
    }
    ++m_cur->made;
    return m_items->Add(item);
}

void UndoHistory::ForgetItemIfUnused(quint64 id)
{
    Item *found = m_items->Find(id);
    if (!found)
        return;
    Item &item = *found;
    if (item.holders > 0)
        return;
    if (item.isPicture) {
        if (item.users > 0)
            return;
        const auto at = m_byId.find(id);
        if (at != m_byId.end()) {
            m_byBuffer.erase(at->second);
            m_byId.erase(at);
        }
        m_items->Erase(id);
        return;
    }
    if (item.index >= 0)
        return;
    const quint64 picture = item.picture;
    m_items->Erase(id);
    if (picture != 0) {
        --m_items->At(picture).users;
        ForgetItemIfUnused(picture);
    }
}

void UndoHistory::HoldPicture(quint64 id, int sign)
{
    Item &item = m_items->At(id);
    item.holders += sign;
    if (sign > 0 && item.holders == 1) {
        m_storeBytes += item.size;
        if (!item.pending) {
            item.pending = true;
            m_pending.push_back(id);
        }
    } else if (sign < 0 && item.holders == 0) {
        m_storeBytes -= item.size;
        if (!item.pending)
            m_writer->Release(id);
        ForgetItemIfUnused(id);
    }
}

void UndoHistory::HoldRecord(quint64 id, int sign)
{
    Item *found = m_items->Find(id);
    if (!found)
        return;
    Item &item = *found;
    item.holders += sign;
    const quint64 picture = item.picture;
    if (sign > 0 && item.holders == 1) {
        m_storeBytes += item.size;
        if (!item.pending) {
            item.pending = true;
            m_pending.push_back(id);
        }
        if (picture != 0)
            HoldPicture(picture, +1);
    } else if (sign < 0 && item.holders == 0) {
        m_storeBytes -= item.size;
        if (!item.pending)
            m_writer->Release(id);
        ForgetItemIfUnused(id);
        if (picture != 0)
            HoldPicture(picture, -1);
    }
}

void UndoHistory::HoldLevel(Level &l, int sign)
{
    for (const std::shared_ptr<RecordChunk> &chunk : l.records) {
        if (sign > 0 && chunk->levelHolds++ > 0)
            continue;
        if (sign < 0 && --chunk->levelHolds > 0)
            continue;
        for (quint64 id : chunk->ids)
            if (id != 0)
                HoldRecord(id, sign);
    }
}

// The box records a level hands to the store, made on the store's thread
// from the boxes as recorded (their chunks held, which nothing changes any
// more), each picture a reference.
class UndoHistory::RecordMaker final : public UndoStoreWriter::ItemMaker
{
public:
    struct Record
    {
        quint64 id = 0;
        quint32 chunk = 0;  // in `chunks`
        quint32 at = 0;     // in the chunk
        quint64 picture = 0;
        qint64 pictureSize = 0;
    };
    std::vector<std::shared_ptr<SnapChunk>> chunks;
    std::vector<Record> records;

    size_t Count() const override { return records.size(); }
    quint64 Id(size_t index) const override { return records[index].id; }
    QByteArray Make(size_t index) const override
    {
        const Record &r = records[index];
        const BoxData &box = *chunks[r.chunk]->boxes[r.at];
        if (r.picture == 0)
            return BoxRecordWithPicture(box, QByteArray());
        return BoxRecordWithPicture(box, LevelPictureRef(r.picture, r.pictureSize));
    }
};

void UndoHistory::FlushPending()
{
    UndoStoreWriter::Items items;
    auto maker = std::make_shared<RecordMaker>();
    maker->records.reserve(m_pending.size());
    const SnapChunk *last = nullptr;
    for (quint64 id : m_pending) {
        Item *found = m_items->Find(id);
        if (!found)
            continue;
        Item &item = *found;
        item.pending = false;
        if (item.holders <= 0)
            continue;
        if (item.isPicture) {
            const auto at = m_byId.find(id);
            if (at == m_byId.end())
                continue;  // no bytes to store: the levels holding it are gaps
            items.push_back(UndoStoreWriter::Item{id, m_byBuffer.at(at->second).buffer, nullptr, 0});
            continue;
        }
        if (item.index < 0 || item.index >= m_cur->count)
            continue;
        // Made on the store's thread from the box as recorded.
        const std::shared_ptr<SnapChunk> &chunk = m_cur->snaps[size_t(item.index / kChunk)];
        if (chunk.get() != last) {
            maker->chunks.push_back(chunk);
            last = chunk.get();
        }
        RecordMaker::Record r;
        r.id = id;
        r.chunk = quint32(maker->chunks.size() - 1);
        r.at = quint32(item.index % kChunk);
        r.picture = item.picture;
        r.pictureSize = item.picture != 0 ? m_items->At(item.picture).size : 0;
        maker->records.push_back(r);
    }
    m_pending.clear();
    if (items.empty() && maker->records.empty())
        return;
    m_writer->Store(std::move(items), maker->records.empty() ? nullptr : maker);
    if (!m_watch->isActive())
        m_watch->start();
}

// ---------------------------------------------------------------- the diagram box by box

void UndoHistory::SetCurrentRecord(int index, quint64 record, std::shared_ptr<const BoxData> snap)
{
    Current &c = *m_cur;
    const size_t chunk = size_t(index / kChunk);
    const size_t at = size_t(index % kChunk);
    // A chunk that may be shared is copied first.
    if (!c.own[chunk]) {
        auto copy = std::make_shared<RecordChunk>(*c.records[chunk]);
        copy->levelHolds = 0;
        c.records[chunk] = std::move(copy);
        c.snaps[chunk] = std::make_shared<SnapChunk>(*c.snaps[chunk]);
        c.own[chunk] = 1;
    }
    const quint64 old = c.records[chunk]->ids[at];
    c.records[chunk]->ids[at] = record;
    c.snaps[chunk]->boxes[at] = std::move(snap);
    if (old == record)
        return;
    if (old != 0) {
        Item &item = m_items->At(old);
        item.index = -1;
        c.bytes -= item.size;
        if (item.picture != 0) {
            const auto shown = c.pictures.find(item.picture);
            if (shown != c.pictures.end() && --shown->second == 0) {
                c.bytes -= m_items->At(item.picture).size;
                c.pictures.erase(shown);
            }
        }
        ForgetItemIfUnused(old);
    }
    if (record != 0) {
        Item &item = m_items->At(record);
        item.index = index;
        c.bytes += item.size;
        if (item.picture != 0 && c.pictures[item.picture]++ == 0)
            c.bytes += m_items->At(item.picture).size;
    }
}

void UndoHistory::CurrentCount(int count)
{
    Current &c = *m_cur;
    for (int i = c.count - 1; i >= count; --i)
        SetCurrentRecord(i, 0, nullptr);
    const size_t chunks = size_t((count + kChunk - 1) / kChunk);
    c.records.resize(chunks);
    c.snaps.resize(chunks);
    c.own.resize(chunks, 0);
    for (size_t k = 0; k < chunks; ++k) {
        if (!c.records[k]) {
            c.records[k] = std::make_shared<RecordChunk>();
            c.snaps[k] = std::make_shared<SnapChunk>();
            c.own[k] = 1;
        }
    }
    c.changes.resize(size_t(count), 0);
    c.count = count;
}

void UndoHistory::TakeCurrent(const Document &doc)
{
    Current &c = *m_cur;
    c.made = 0;
    c.newPictures.clear();
    CurrentCount(doc.Count());
    std::vector<int> changed;
    for (int first = 0; first < c.count; first += kChunk) {
        const int last = std::min(c.count, first + kChunk);
        changed.clear();
        for (int i = first; i < last; ++i) {
            // Unchanged since it was taken: nothing to look at.
            const quint64 change = doc.BoxChange(i);
            if (c.changes[size_t(i)] == change)
                continue;
            c.changes[size_t(i)] = change;
            const std::shared_ptr<const BoxData> &kept = c.Snap(i);
            if (!kept || c.Record(i) == 0 || !SameRecordFields(doc.Box(i), *kept))
                changed.push_back(i);
        }
        if (changed.empty())
            continue;
        // A chunk whose every box changed is made anew rather than copied.
        const size_t chunk = size_t(first / kChunk);
        if (int(changed.size()) == last - first && !c.own[chunk]) {
            auto copy = std::make_shared<RecordChunk>(*c.records[chunk]);
            copy->levelHolds = 0;
            c.records[chunk] = std::move(copy);
            c.snaps[chunk] = std::make_shared<SnapChunk>();
            c.own[chunk] = 1;
        }
        // The chunk's new boxes are kept together, in one allocation.
        auto block = std::make_shared<std::vector<BoxData>>();
        block->reserve(changed.size());
        for (const int i : changed) {
            block->push_back(doc.Box(i));
            BoxData &kept = block->back();
            KeepBox(kept);
            const quint64 record = NewRecord(kept, i);
            SetCurrentRecord(i, record, std::shared_ptr<const BoxData>(block, &kept));
        }
    }
}

QByteArray UndoHistory::LevelFileBytes(const Document &doc, QString *error)
{
    Head &h = *m_head;
    const Current &c = *m_cur;
    if (doc.ListCount() - 1 > std::numeric_limits<qint16>::max()
        || doc.UBound() > std::numeric_limits<qint16>::max()) {
        if (error)
            *error = QStringLiteral("The diagram has more boxes or links than a document can hold.");
        return {};
    }
    if (!h.settingsValid || h.width != doc.ContWidth() || h.height != doc.ContHeight()) {
        // The entries before the links, from a diagram of one box with the
        // same settings and page (no background picture's bytes: the
        // loader never reads them from a level).
        DiagramSource one;
        static_cast<DocumentSettings &>(one.doc) = *h.settings;
        one.doc.SetContSize(doc.ContWidth(), doc.ContHeight());
        PropertyBag bag;
        if (!DiagramBagWithoutBoxes(one, &bag, error))
            return {};
        const QByteArray counts =
            PropertyBag::EncodedEntry(QStringLiteral("bindcount"), Int16(-1))
            + PropertyBag::EncodedEntry(QStringLiteral("boxcount"), Int16(0));
        QByteArray entries = bag.Contents().mid(PropertyBag::ContentsOpeningSize());
        if (!entries.endsWith(counts) || bag.Count() < 2) {
            if (error)
                *error = QStringLiteral("The settings of the undo level could not be made.");
            return {};
        }
        entries.chop(counts.size());
        h.settingsEntries = entries;
        h.settingsCount = quint32(bag.Count() - 2);
        h.width = doc.ContWidth();
        h.height = doc.ContHeight();
        h.settingsValid = true;
    }
    if (!h.linksValid || h.lista != doc.lista()) {
        // Each link's entry is made again only where the link changed.
        const QStringList &now = doc.lista();
        std::vector<QByteArray> entries(size_t(now.size()));
        qsizetype size = 0;
        for (qsizetype i = 0; i < now.size(); ++i) {
            const size_t k = size_t(i);
            if (h.linksValid && i < h.lista.size() && h.lista.at(i) == now.at(i))
                entries[k] = std::move(h.linkEntries[k]);
            else
                entries[k] = LinkEntry(int(i), now.at(i));
            size += entries[k].size();
        }
        h.links.clear();
        h.links.reserve(size);
        for (const QByteArray &e : entries)
            h.links += e;
        h.linkEntries = std::move(entries);
        h.lista = now;
        h.linksValid = true;
    }
    const QByteArray bindcount = PropertyBag::EncodedEntry(QStringLiteral("bindcount"), Int16(doc.ListCount() - 1));
    const QByteArray boxcount = PropertyBag::EncodedEntry(QStringLiteral("boxcount"), Int16(doc.UBound()));
    // The whole file in one buffer: the magic line, the frame, the opening,
    // the entries before the boxes as kept, each box's entry written here.
    const bool fast = BoxEntriesAsContainer();
    std::vector<QByteArray> slow;
    qsizetype boxes = 0;
    for (int i = 0; i < c.count; ++i) {
        if (fast) {
            boxes += BoxEntrySize(i);
        } else {
            slow.push_back(PropertyBag::EncodedEntry(QStringLiteral("box") + QString::number(i),
                                                     QVariant(LevelPictureRef(c.Record(i), 0))));
            boxes += slow.back().size();
        }
    }
    const qsizetype contents = PropertyBag::ContentsOpeningSize() + h.settingsEntries.size() + bindcount.size()
                               + h.links.size() + boxcount.size() + boxes;
    const qsizetype magic = qsizetype(sizeof kDiagramMagic) - 1;
    QByteArray file(magic + 2 + 4 + contents, Qt::Uninitialized);
    char *p = file.data();
    const auto put = [&p](const QByteArray &bytes) {
        std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        p += bytes.size();
    };
    std::memcpy(p, kDiagramMagic, size_t(magic));
    p += magic;
    *p++ = '\r';
    *p++ = '\n';
    qToLittleEndian<quint32>(quint32(contents), p);
    p += 4;
    put(PropertyBag::ContentsOpening(h.settingsCount + 2 + quint32(doc.ListCount()) + quint32(c.count)));
    put(h.settingsEntries);
    put(bindcount);
    put(h.links);
    put(boxcount);
    if (fast) {
        for (int i = 0; i < c.count; ++i)
            p = PutBoxEntry(p, i, c.Record(i));
    } else {
        for (const QByteArray &e : slow)
            put(e);
    }
    Q_ASSERT(p == file.data() + file.size());
    return file;
}

// ---------------------------------------------------------------- recording

bool UndoHistory::Crear(Document &doc, QString *error)
{
    const double started = ThreadSeconds();
    if (doc.NombreActual != m_docName) {
        // Another document: its failures are told again.
        m_docName = doc.NombreActual;
        m_told = false;
    }
    const int level = doc.NivelUndo + 1;
    // No redo: the levels from here up are recorded again.
    DropFrom(level);
    doc.NivelUndo = level;

    // The settings as stored (those from before a flattening); NivelUndo is
    // not stored, and differs at every level.
    {
        DocumentSettings stored = ScopedFlattenSettings::StoredSettings(doc);
        stored.NivelUndo = 0;
        Head &h = *m_head;
        if (!h.settings || !(*h.settings == stored)) {
            h.settings = std::make_shared<const DocumentSettings>(std::move(stored));
            h.settingsValid = false;
        }
    }
    TakeCurrent(doc);

    Level l;
    l.count = m_cur->count;
    l.records = m_cur->records;
    // Shared from here on: the next change copies them.
    std::fill(m_cur->own.begin(), m_cur->own.end(), char(0));
    {
        auto m = std::make_shared<Memory>();
        m->settings = m_head->settings;
        m->width = doc.ContWidth();
        m->height = doc.ContHeight();
        m->lista = doc.lista();
        m->snaps = m_cur->snaps;
        m->ownBytes = qint64(m_cur->made) * kSnapBytes + qint64(m->snaps.size()) * qint64(sizeof(void *)) * 2;
        m->newPictures = m_cur->newPictures;
        l.memory = std::move(m);
    }

    QString why;
    bool failed = false;
    bool room = false;
    bool almostFull = false;
    const qint64 bound = DiskBound(&almostFull);
    const QByteArray bytes = m_folder.isEmpty() ? QByteArray() : LevelFileBytes(doc, &why);
    if (m_folder.isEmpty()) {
        why = QStringLiteral("The private temporary folder could not be made.");
        failed = true;
    } else if (bytes.isEmpty()) {
        failed = true;
    } else if (bytes.size() + m_cur->bytes > bound) {
        // The level alone does not fit in the folder: it is kept in memory
        // only, and nothing older is dropped for it.
        why = QStringLiteral("The level does not fit in the undo folder's bound.");
        room = true;
    } else {
        HoldLevel(l, +1);
        l.held = true;
        WriteError written;
        if (WriteLevelFile(LevelPath(level), bytes, &written)) {
            l.fileBytes = bytes.size();
            m_levelBytes += l.fileBytes;
            m_writer->NoteFile(level, bytes);
        } else {
            why = WriteFailureText(written);
            failed = true;
            HoldLevel(l, -1);
            l.held = false;
        }
    }
    l.failed = failed;
    const bool kept = l.held;
    m_levels[level] = std::move(l);
    if (kept)
        KeepWithinBound(level);
    FlushPending();
    TrimMemory(level);
    DropUnreachable(level);

    if (failed)
        TellLater(kFailure, why);
    if (room || almostFull)
        TellLater(kRoom);
    if (error && !kept)
        *error = why;
    m_recordingSeconds += ThreadSeconds() - started;
    ++m_levelsRecorded;
    return kept;
}

void UndoHistory::ForgetStored(int level, Level &l)
{
    if (l.Written()) {
        QFile::remove(LevelPath(level));
        m_writer->ForgetFile(level);
    }
    m_levelBytes -= l.fileBytes;
    l.fileBytes = 0;
    if (l.held) {
        HoldLevel(l, -1);
        l.held = false;
    }
    if (!l.memory)
        l.records.clear();
}

void UndoHistory::DropLevel(int level)
{
    const auto it = m_levels.find(level);
    if (it == m_levels.end())
        return;
    ForgetStored(level, it->second);
    m_levels.erase(it);
}

void UndoHistory::DropFrom(int level)
{
    while (!m_levels.empty() && m_levels.rbegin()->first >= level)
        DropLevel(m_levels.rbegin()->first);
}

void UndoHistory::DropUnreachable(int shown)
{
    // Undo never passes a level kept neither way: the levels below the
    // newest such level (under the one shown) can never be put back, and
    // go. That level stays as the gap it is when its file could not be
    // written (Undo tells of it), and goes too when it only lacked room
    // (there is then nothing more to undo, as the user was told).
    int gap = 0;
    for (auto it = m_levels.begin(); it != m_levels.end() && it->first <= shown; ++it)
        if (!it->second.memory && !it->second.held)
            gap = it->first;
    if (gap == 0)
        return;
    while (!m_levels.empty() && m_levels.begin()->first < gap)
        DropLevel(m_levels.begin()->first);
    if (!m_levels.empty() && m_levels.begin()->first == gap && !m_levels.begin()->second.failed)
        m_levels.erase(m_levels.begin());
}

qint64 UndoHistory::UsedBytes() const
{
    // Items no level holds stay on disk while others of their pack live.
    return m_levelBytes + m_storeBytes + m_writer->DeadBytes();
}

qint64 UndoHistory::DiskBound(bool *almostFull) const
{
    *almostFull = false;
    if (m_options.boundBytes >= 0)
        return m_options.boundBytes;
    qint64 disk = 0, free = 0;
    const UndoDiskSpaceFn &space = UndoDiskSpace();
    if (m_folder.isEmpty() || !space || !space(m_folder, &disk, &free))
        return 0;
    // The folder's own bytes could be freed: they do not count as taken.
    const qint64 used = UsedBytes();
    *almostFull = free + used < kUndoDiskAlmostFull;
    return UndoFolderBound(disk, free, used);
}

qint64 UndoHistory::Bound() const
{
    bool almostFull = false;
    return DiskBound(&almostFull);
}

void UndoHistory::KeepWithinBound(int newest)
{
    bool almostFull = false;
    const qint64 bound = DiskBound(&almostFull);
    // The oldest levels' files go first; their diagrams in memory stay.
    for (auto it = m_levels.begin(); UsedBytes() > bound && it != m_levels.end() && it->first < newest; ++it)
        if (it->second.held || it->second.Written())
            ForgetStored(it->first, it->second);
}

void UndoHistory::TrimMemory(int shown)
{
    // Buffers only this history holds name no picture any more.
    for (auto it = m_byBuffer.begin(); it != m_byBuffer.end();) {
        if (it->second.buffer.isDetached()) {
            m_byId.erase(it->second.id);
            it = m_byBuffer.erase(it);
        } else {
            ++it;
        }
    }
    std::unordered_set<quint64> counted;
    qint64 bytes = 0;
    int kept = 0;
    for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it) {
        Level &l = it->second;
        if (!l.memory)
            continue;
        bool keep = it->first <= shown && kept < m_options.memoryLevels;
        if (keep) {
            bytes += l.memory->ownBytes;
            // Pictures the diagram shown no longer holds count too.
            for (quint64 p : l.memory->newPictures) {
                if (m_cur->pictures.count(p) || !counted.insert(p).second)
                    continue;
                if (const Item *item = m_items->Find(p))
                    bytes += item->size;
            }
            keep = kept == 0 || bytes <= m_options.memoryBytes;
        }
        if (keep) {
            ++kept;
        } else {
            l.memory.reset();
            if (!l.held)
                l.records.clear();
        }
    }
}

int UndoHistory::OldestLevel() const
{
    return m_levels.empty() ? 0 : m_levels.begin()->first;
}

int UndoHistory::LevelsInMemory() const
{
    return int(std::count_if(m_levels.begin(), m_levels.end(), [](const auto &l) { return bool(l.second.memory); }));
}

bool UndoHistory::WaitForLevel(int level, QString *error)
{
    const auto it = m_levels.find(level);
    if (it == m_levels.end() || !it->second.Written() || !it->second.held) {
        if (error)
            *error = QStringLiteral("The level's file was not written.");
        return false;
    }
    std::unordered_set<quint64> asked;
    for (const std::shared_ptr<RecordChunk> &chunk : it->second.records) {
        for (quint64 id : chunk->ids) {
            if (id == 0 || !asked.insert(id).second)
                continue;
            if (!m_writer->Picture(id, nullptr, error))
                return false;
            const Item *item = m_items->Find(id);
            const quint64 picture = item ? item->picture : 0;
            if (picture != 0 && asked.insert(picture).second && !m_writer->Picture(picture, nullptr, error))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- putting back

namespace {

// A picture read back whose bytes the open diagram holds already takes that
// buffer (the box of the same index first): the diagram then holds it once,
// and what was kept for the buffer (the page's copies) serves on.
void ShareHeldPictures(const Document &doc, Document &loaded)
{
    QMultiHash<qsizetype, QByteArray> held;
    for (int i = 0; i <= doc.UBound(); ++i) {
        const QByteArray &p = doc.Box(i).PicArray;
        if (!p.isEmpty())
            held.insert(p.size(), p);
    }
    if (held.isEmpty())
        return;
    for (int i = 0; i <= loaded.UBound(); ++i) {
        const BoxData &box = loaded.Box(i);
        if (!box.UsePicture || box.PicArray.isEmpty())
            continue;
        const QByteArray before = i <= doc.UBound() ? doc.Box(i).PicArray : QByteArray();
        QByteArray share;
        if (SameBytes(before, box.PicArray)) {
            share = before;
        } else {
            for (auto it = held.constFind(box.PicArray.size()); it != held.cend() && it.key() == box.PicArray.size(); ++it) {
                if (SameBytes(*it, box.PicArray)) {
                    share = *it;
                    break;
                }
            }
        }
        if (!share.isNull())
            loaded.MutableBox(i).PicArray = share;
    }
}

}  // namespace

bool UndoHistory::Restorable(int level)
{
    const auto it = m_levels.find(level);
    if (it == m_levels.end())
        return false;
    return it->second.memory || WaitForLevel(level);
}

void UndoHistory::ShowLevel(Document &doc, const LevelBoxes &level, const LoadHost &hooks)
{
    {
        // The redraw that shows the level repaints every box again.
        const Document::ReplacingAll replacing(doc);
        level.TakeSettings(doc);
        if (doc.ContWidth() != level.Width() || doc.ContHeight() != level.Height())
            doc.SetContSize(level.Width(), level.Height());
        const bool links = doc.lista() != level.Lista();
        if (links)
            doc.ClearLinks();
        const int count = level.Count();
        doc.RemoveBoxesFrom(count);
        // Only the boxes whose record differs take it; the others keep
        // their values and their faces.
        for (int i = 0; i < count; ++i) {
            if (i > doc.UBound())
                doc.AddBoxFromBox0();
            else if (level.Unchanged(doc, i) || SameRecordFields(doc.Box(i), level.Box(i)))
                continue;
            ApplyRecord(doc, i, level.Box(i));
        }
        if (links)
            doc.SetLista(level.Lista());
    }
    hooks.RedibujarTodo(kRedrawNoUndo);
    hooks.MoverPagina();
}

LoadResult UndoHistory::PutBack(Document &doc, int level, const LoadHost &hooks)
{
    const Level &l = m_levels.at(level);
    const Current &c = *m_cur;
    if (l.memory) {
        class FromMemory final : public LevelBoxes
        {
        public:
            FromMemory(const Level &l, const Current &c) : m_level(l), m_memory(*l.memory), m_cur(c) {}
            int Count() const override { return m_level.count; }
            const BoxData &Box(int i) const override { return *Snap(i); }
            bool Unchanged(const Document &doc, int i) const override
            {
                return i < m_cur.count && doc.BoxChange(i) == m_cur.changes[size_t(i)] && m_cur.Snap(i) == Snap(i);
            }
            void TakeSettings(Document &doc) const override
            {
                using namespace docset;
                const DocumentSettings &from = *m_memory.settings;
#define RF_SETTING(type, name, reset, file, text, byname) TakeStored(file, doc.name, from.name);
#include "model/document_settings.def"
#undef RF_SETTING
                doc.VersionActual = ProgramVersionParts();
            }
            float Width() const override { return m_memory.width; }
            float Height() const override { return m_memory.height; }
            const QStringList &Lista() const override { return m_memory.lista; }

        private:
            const std::shared_ptr<const BoxData> &Snap(int i) const
            {
                return m_memory.snaps[size_t(i / kChunk)]->boxes[size_t(i % kChunk)];
            }
            const Level &m_level;
            const Memory &m_memory;
            const Current &m_cur;
        };
        // Held while the level is shown: a level trimmed meanwhile stays whole.
        const Level hold = l;
        ShowLevel(doc, FromMemory(hold, c), hooks);
        AdoptLevel(doc, hold);
        return LoadResult::Loaded;
    }

    // From the level's file, through the document reader.
    std::optional<Document> loaded(std::in_place);
    DiagramForm form = DiagramForm::Binary;
    QStringList skipped;
    LoadResult r = LoadResult::Damaged;
    {
        // The fonts a level lacks were told when its diagram was opened.
        const FontReportScope fontReports(/*silent=*/true);
        r = LeerEsquema(LevelPath(level), doc, &*loaded, nullptr, &hooks.Progreso(), &form, &skipped);
    }
    if (r != LoadResult::Loaded || !skipped.isEmpty() || loaded->Count() != l.count)
        return r == LoadResult::Loaded ? LoadResult::Damaged : r;
    class FromFile final : public LevelBoxes
    {
    public:
        FromFile(const Document &loaded, const Level &l, const Current &c) : m_loaded(loaded), m_level(l), m_cur(c) {}
        int Count() const override { return m_loaded.Count(); }
        const BoxData &Box(int i) const override { return m_loaded.Box(i); }
        bool Unchanged(const Document &doc, int i) const override
        {
            return i < m_cur.count && doc.BoxChange(i) == m_cur.changes[size_t(i)]
                   && m_cur.Record(i) == m_level.Record(i);
        }
        void TakeSettings(Document &doc) const override
        {
            static_cast<DocumentSettings &>(doc) = static_cast<const DocumentSettings &>(m_loaded);
        }
        float Width() const override { return m_loaded.ContWidth(); }
        float Height() const override { return m_loaded.ContHeight(); }
        const QStringList &Lista() const override { return m_loaded.lista(); }

    private:
        const Document &m_loaded;
        const Level &m_level;
        const Current &m_cur;
    };
    // A picture the diagram holds already keeps its buffer.
    ShareHeldPictures(doc, *loaded);
    ShowLevel(doc, FromFile(*loaded, l, c), hooks);
    loaded.reset();
    // The boxes read are taken again, each by a look, at the next level.
    std::fill(m_cur->changes.begin(), m_cur->changes.end(), 0);
    return LoadResult::Loaded;
}

void UndoHistory::AdoptLevel(const Document &doc, const Level &l)
{
    // The level put back is the diagram the next level starts from: its
    // chunks are taken whole where they differ, their records looked after.
    Current &c = *m_cur;
    const Memory &m = *l.memory;
    CurrentCount(l.count);
    for (size_t chunk = 0; chunk < c.records.size(); ++chunk) {
        if (c.records[chunk] == l.records[chunk] && c.snaps[chunk] == m.snaps[chunk])
            continue;
        const int first = int(chunk) * kChunk;
        const int last = std::min(l.count, first + kChunk);
        bool renumbered = false;
        for (int i = first; i < last; ++i) {
            quint64 record = l.Record(i);
            const std::shared_ptr<const BoxData> &snap = m.snaps[chunk]->boxes[size_t(i - first)];
            // A record no level holds any more is known again, under a
            // number of its own.
            if (!m_items->Find(record)) {
                record = NewRecord(*snap, i);
                renumbered = true;
            }
            SetCurrentRecord(i, record, snap);
        }
        if (!renumbered) {
            c.records[chunk] = l.records[chunk];
            c.snaps[chunk] = m.snaps[chunk];
            c.own[chunk] = 0;
        }
    }
    for (int i = 0; i < l.count; ++i)
        c.changes[size_t(i)] = doc.BoxChange(i);
}

LoadResult UndoHistory::Undo(Document &doc, const LoadHost &hooks)
{
    auto nothingMore = [&] {
        MsgBox(modIdioma::LeerMensaje(20), MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c9")),
               hooks.MessageParent());
    };
    if (doc.NivelUndo < 1) {
        nothingMore();
        return LoadResult::CannotOpen;
    }
    int target = doc.NivelUndo - 1;
    const bool atOldest = target < std::max(1, OldestLevel());
    if (atOldest) {
        // As at level 1: the level shown is put back again.
        nothingMore();
        target = doc.NivelUndo;
    }
    const auto gap = [&] {
        // Never past a level that cannot be put back: the diagram stays.
        if (!atOldest)
            MsgBox(modIdioma::LeerMensaje(QStringLiteral("undogap")), MsgExclamation,
                   modIdioma::LeerMensaje(QStringLiteral("c9")), hooks.MessageParent());
    };
    if (!Restorable(target)) {
        gap();
        return LoadResult::CannotOpen;
    }
    const int before = doc.NivelUndo;
    doc.NivelUndo = target;
    const LoadResult r = PutBack(doc, target, hooks);
    if (r != LoadResult::Loaded) {
        doc.NivelUndo = before;
        gap();
    }
    TrimMemory(doc.NivelUndo);
    return r;
}

void UndoHistory::Borrar(Document &doc)
{
    doc.NivelUndo = 0;
    m_levels.clear();
    m_levelBytes = 0;
    m_cur = std::make_unique<Current>();
    m_byBuffer.clear();
    m_byId.clear();
    m_items->Clear();
    m_storeBytes = 0;
    m_pending.clear();
    *m_head = Head();
    m_told = false;
    // Nothing is left writing into the folder while it is cleared.
    m_writer->Clear();
    RemoveLevelFiles();
}

void UndoHistory::RemoveLevelFiles()
{
    if (m_folder.isEmpty())
        return;
    const QDir dir(m_folder);
    for (const QString &name : dir.entryList({QStringLiteral("qzm_undo_*.qzm")}, QDir::Files))
        QFile::remove(dir.filePath(name));
}

void UndoHistory::Stop()
{
    m_watch->stop();
    m_writer->Stop();
    for (auto &l : m_levels) {
        l.second.memory.reset();
        if (!l.second.held)
            l.second.records.clear();
    }
    DropUnreachable(std::numeric_limits<int>::max());
    // The diagram as last taken holds its pictures too.
    CurrentCount(0);
    TrimMemory(0);
}

// ---------------------------------------------------------------- telling

void UndoHistory::WatchStore()
{
    // Idle first: a failure before it is then taken below.
    const bool idle = !m_writer->Busy();
    if (m_writer->TakeFailure())
        ShowWhenFree(kFailure, QString());
    if (idle)
        m_watch->stop();
}

void UndoHistory::TellLater(int kind, const QString &why)
{
    if (kind == kRoom) {
        if (m_roomTold || m_roomWaiting)
            return;
        m_roomWaiting = true;
    } else if (m_told) {
        return;
    }
    // Once the redraw under way has returned.
    QMetaObject::invokeMethod(
        m_context.get(), [this, kind, why] { ShowWhenFree(kind, why); }, Qt::QueuedConnection);
}

void UndoHistory::ShowWhenFree(int kind, const QString &why)
{
    if (kind == kRoom ? m_roomTold : m_told)
        return;
    // Never from inside a redraw, nor over a window that waits for the
    // user (those of a first start): the message waits for them.
    if (m_busy && m_busy()) {
        QTimer::singleShot(20, m_context.get(), [this, kind, why] { ShowWhenFree(kind, why); });
        return;
    }
    // The words of the language running now.
    QString text;
    if (kind == kRoom) {
        m_roomTold = true;
        m_roomWaiting = false;
        // The levels in memory, the one shown among them.
        text = modIdioma::LeerMensaje(QStringLiteral("undoroom"))
                   .replace(QLatin1String("%1"), QString::number(std::max(1, m_options.memoryLevels - 1)));
    } else {
        m_told = true;
        text = modIdioma::LeerMensaje(QStringLiteral("undofail")).replace(QLatin1String("%1"), m_folder);
        if (!why.isEmpty())
            text += QLatin1Char('\n') + why;
    }
    Tell(text);
}

void UndoHistory::Tell(const QString &text)
{
    if (m_show)
        m_show(text);
    else
        MsgBox(text, MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c9")));
}

}  // namespace rf
