#include "docfile/undo.h"

#include "docfile/undo_pictures.h"
#include "docfile/undo_writer.h"
#include "export/flatten.h"
#include "model/idioma.h"
#include "model/write_failure_text.h"
#include "platform/byte_buffers.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "platform/whole_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <set>

#include <sys/statvfs.h>

namespace rf {

// A level's diagram kept in memory: the document as its level file holds
// it (pictures as references) and the pictures' buffers by box.
struct UndoHistory::Memory
{
    DiagramSource source;
    std::vector<std::pair<int, QByteArray>> pictures;
};

struct UndoHistory::Level
{
    qint64 fileBytes = 0;  // of its file; 0: no file holds the level
    bool Written() const { return fileBytes > 0; }
    std::vector<quint64> ids;  // the store's items it holds (box records, pictures)
    std::shared_ptr<const Memory> memory;
};

// A box's entry in the level files: the box as recorded (pictures as
// references), its record's number in the store, the entry naming it.
struct UndoHistory::BoxEntry
{
    BoxData source;
    quint64 record = 0;
    QByteArray entry;
};

// The level files' entries before the boxes, and what they were made of.
struct UndoHistory::Head
{
    bool valid = false;
    int ubound = -1;
    float width = 0;
    float height = 0;
    QStringList lista;
    DocumentSettings settings;
    QByteArray entries;
    quint32 count = 0;
};

struct UndoHistory::Picture
{
    QByteArray buffer;
    quint64 id = 0;
};

// What the last level recorded was made of: a diagram still in that state
// is recorded again from the same bytes.
struct UndoHistory::Last
{
    int level = 0;
    quint64 revision = 0;
    DocumentSettings settings;  // as stored, NivelUndo left out
    qint64 backgroundSize = -1;
    QDateTime backgroundTime;
    QByteArray bytes;
};

namespace {

constexpr qint64 kKeepFree = 1024LL * 1024 * 1024;

// Free bytes of the disk holding `folder`; -1 when unknown.
qint64 FreeBytes(const QString &folder)
{
    struct statvfs s;
    if (folder.isEmpty() || ::statvfs(QFile::encodeName(folder).constData(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

QString NewFolder()
{
    static std::atomic<int> next{0};
    const QString base = Paths::instanceTempFolder();
    if (base.isEmpty())
        return QString();
    return base + QStringLiteral("/undo-") + QString::number(++next);
}

void BackgroundStamp(const QString &path, qint64 *size, QDateTime *time)
{
    *size = -1;
    *time = QDateTime();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists())
        return;
    *size = info.size();
    *time = info.lastModified();
}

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

// What a box record carries from `from` into `to`, as reading the record
// sets it: the selection is not recorded, the picture's bytes are the
// level's.
void CopyRecord(BoxData &to, const BoxData &from, const QByteArray &picture)
{
    const qint16 selection = to.BorderStyle;
    MoveRecordFields(from, to);
    to.BorderStyle = selection;
    if (from.UsePicture)
        to.PicArray = picture;
}

// The diagram a level kept in memory makes of the open one: what loading
// its level file gives, without reading it.
Document FromMemory(const Document &current, const DiagramSource &kept,
                    const std::vector<std::pair<int, QByteArray>> &pictures)
{
    Document out = current;
    const Document &level = kept.doc;
    {
        using namespace docset;
#define RF_SETTING(type, name, reset, file, text, byname) TakeStored(file, out.name, level.name);
#include "model/document_settings.def"
#undef RF_SETTING
    }
    out.VersionActual = ProgramVersionParts();
    out.SetContSize(level.ContWidth(), level.ContHeight());
    out.ClearLinks();
    out.RemoveAllButBox0();
    size_t next = 0;
    for (int i = 0; i <= level.UBound(); ++i) {
        if (i != 0)
            out.AddBoxFromBox0();
        QByteArray picture;
        if (next < pictures.size() && pictures[next].first == i)
            picture = pictures[next++].second;
        BoxData &b = out.MutableBox(i);
        CopyRecord(b, level.Box(i), picture);
        b.LetUpdate = true;
    }
    out.SetLista(level.lista());
    return out;
}

// The pictures of a folder's level files, from its store.
class StoreSource final : public LevelPictureSource
{
public:
    explicit StoreSource(std::shared_ptr<UndoStoreWriter> writer) : m_writer(std::move(writer)) {}
    bool Picture(quint64 id, qint64 size, QByteArray *out, QString *error) const override
    {
        if (!m_writer->Picture(id, out, error))
            return false;
        if (out->size() == size)
            return true;
        if (error)
            *error = QStringLiteral("A picture of the undo store has lost bytes.");
        return false;
    }

private:
    std::shared_ptr<UndoStoreWriter> m_writer;
};

}  // namespace

UndoHistory::UndoHistory(UndoOptions options)
    : m_options(std::move(options)), m_context(std::make_unique<QObject>()), m_head(std::make_unique<Head>())
{
    m_folder = m_options.folder.isEmpty() ? NewFolder() : m_options.folder;
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
    if (m_options.boundBytes >= 0) {
        m_bound = m_options.boundBytes;
    } else {
        const qint64 free = FreeBytes(m_folder);
        m_bound = free < 0 ? 0 : std::max<qint64>(0, std::min(free / 4, free - kKeepFree));
    }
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

// ---------------------------------------------------------------- recording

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
    const quint64 id = m_nextId++;
    m_byBuffer[held.constData()] = Picture{held, id};
    m_byId[id] = held.constData();
    m_items[id].size = held.size();
    return id;
}

void UndoHistory::HoldItems(const std::vector<quint64> &ids, int sign)
{
    for (quint64 id : ids) {
        Item &item = m_items[id];
        item.holders += sign;
        if (sign > 0 && item.holders == 1) {
            m_storeBytes += item.size;
            const auto at = m_byId.find(id);
            if (at != m_byId.end())
                m_pending.emplace_back(id, m_byBuffer[at->second].buffer);
        } else if (item.holders <= 0) {
            m_storeBytes -= item.size;
            m_items.erase(id);
            const auto at = m_byId.find(id);
            if (at != m_byId.end()) {
                m_byBuffer.erase(at->second);
                m_byId.erase(at);
            }
            m_writer->Release(id);
        }
    }
}

std::shared_ptr<const UndoHistory::Memory> UndoHistory::TakeMemory(const Document &doc, std::vector<quint64> *ids)
{
    auto m = std::make_shared<Memory>();
    m->source.doc = doc;
    // The settings as stored (those from before a flattening); the
    // background picture's bytes are not kept: a load never reads them.
    static_cast<DocumentSettings &>(m->source.doc) = ScopedFlattenSettings::StoredSettings(doc);
    // Not stored, and different at every level: left out, so that the
    // entries before the boxes are made again only when they change.
    m->source.doc.NivelUndo = 0;
    for (int i = 0; i <= doc.UBound(); ++i) {
        const QByteArray &p = doc.Box(i).PicArray;
        if (p.isEmpty())
            continue;
        const quint64 id = PictureId(p);
        ids->push_back(id);
        m->pictures.emplace_back(i, m_byBuffer[m_byId[id]].buffer);
        m->source.doc.MutableBox(i).PicArray = LevelPictureRef(id, p.size());
    }
    return m;
}

void UndoHistory::NewItem(quint64 id, const QByteArray &bytes)
{
    m_items[id] = Item{1, bytes.size()};
    m_storeBytes += bytes.size();
    m_pending.emplace_back(id, bytes);
}

QByteArray UndoHistory::LevelBytes(const DiagramSource &source, std::vector<quint64> *ids, QString *error)
{
    const Document &d = source.doc;
    const DocumentSettings &settings = d;
    Head &h = *m_head;
    if (!h.valid || h.ubound != d.UBound() || h.width != d.ContWidth() || h.height != d.ContHeight()
        || h.lista != d.lista() || !(h.settings == settings)) {
        PropertyBag bag;
        if (!DiagramBagWithoutBoxes(source, &bag, error))
            return {};
        h.entries = bag.Contents().mid(PropertyBag::ContentsOpeningSize());
        h.count = quint32(bag.Count());
        h.ubound = d.UBound();
        h.width = d.ContWidth();
        h.height = d.ContHeight();
        h.lista = d.lista();
        h.settings = settings;
        h.valid = true;
    }
    // Each box's record is made and stored again only when the box changed.
    const size_t boxes = size_t(d.UBound() + 1);
    for (size_t i = boxes; i < m_boxes.size(); ++i)
        HoldItems({m_boxes[i].record}, -1);
    m_boxes.resize(boxes);
    qsizetype size = PropertyBag::ContentsOpeningSize() + h.entries.size();
    for (size_t i = 0; i < boxes; ++i) {
        BoxEntry &e = m_boxes[i];
        const BoxData &box = d.Box(int(i));
        if (e.record == 0 || !(e.source == box)) {
            const QByteArray record = BoxRecordBytes(box);
            const quint64 id = m_nextId++;
            NewItem(id, record);
            if (e.record != 0)
                HoldItems({e.record}, -1);
            e.source = box;
            e.record = id;
            e.entry = PropertyBag::EncodedEntry(QStringLiteral("box") + QString::number(i),
                                                QVariant(LevelPictureRef(id, record.size())));
        }
        ids->push_back(e.record);
        size += e.entry.size();
    }
    QByteArray contents;
    contents.reserve(size);
    contents += PropertyBag::ContentsOpening(h.count + quint32(boxes));
    contents += h.entries;
    for (const BoxEntry &e : m_boxes)
        contents += e.entry;
    return FrameDiagramContents(contents);
}

bool UndoHistory::WriteLevel(Document &doc, int level, QString *error)
{
    Last now;
    now.level = level;
    now.revision = doc.Revision();
    now.settings = ScopedFlattenSettings::StoredSettings(doc);
    now.settings.NivelUndo = 0;
    BackgroundStamp(now.settings.ImgFondoRuta, &now.backgroundSize, &now.backgroundTime);
    const bool same = m_last && m_last->level == level - 1 && m_levels.count(level - 1)
                      && m_last->revision == now.revision && m_last->settings == now.settings
                      && m_last->backgroundSize == now.backgroundSize
                      && m_last->backgroundTime == now.backgroundTime;
    Level l;
    if (same) {
        // The level below holds the same items and diagram.
        const Level &below = m_levels.at(level - 1);
        now.bytes = m_last->bytes;
        l.ids = below.ids;
        l.memory = below.memory;
    } else {
        l.memory = TakeMemory(doc, &l.ids);
        now.bytes = LevelBytes(l.memory->source, &l.ids, error);
    }
    HoldItems(l.ids, +1);
    // The level's new records and pictures go to the store together.
    if (!m_pending.empty()) {
        m_writer->Store(std::exchange(m_pending, {}));
        if (!m_watch->isActive())
            m_watch->start();
    }
    if (!now.bytes.isEmpty()) {
        WriteError why;
        if (m_folder.isEmpty()) {
            if (error)
                *error = QStringLiteral("The private temporary folder could not be made.");
        } else if (WriteWholeFileUnsynced(LevelPath(level), now.bytes, &why)) {
            l.fileBytes = now.bytes.size();
        } else if (error) {
            *error = WriteFailureText(why);
        }
    }
    m_levelBytes += l.fileBytes;
    const bool written = l.Written();
    m_levels[level] = std::move(l);
    m_last = std::make_unique<Last>(std::move(now));
    return written;
}

bool UndoHistory::Crear(Document &doc, QString *error)
{
    if (doc.NombreActual != m_docName) {
        // Another document: its failures are told again.
        m_docName = doc.NombreActual;
        m_told = false;
    }
    const int level = doc.NivelUndo + 1;
    // No redo: the levels from here up are recorded again.
    DropFrom(level);
    doc.NivelUndo = level;
    QString why;
    bool kept = WriteLevel(doc, level, &why);
    if (!KeepWithinBound(level)) {
        kept = false;
        why = QStringLiteral("The undo folder holds no more than %1 MB.").arg(m_bound / (1024 * 1024));
    }
    TrimMemory(doc);
    if (!kept) {
        TellLater(why);
        if (error)
            *error = why;
    }
    return kept;
}

void UndoHistory::ForgetStored(int level, Level &l)
{
    if (l.Written())
        QFile::remove(LevelPath(level));
    m_levelBytes -= l.fileBytes;
    l.fileBytes = 0;
    HoldItems(l.ids, -1);
    l.ids.clear();
    if (m_last && m_last->level == level)
        m_last.reset();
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

qint64 UndoHistory::UsedBytes() const
{
    // Items no level holds stay on disk while others of their pack live.
    return m_levelBytes + m_storeBytes + m_writer->DeadBytes();
}

qint64 UndoHistory::EffectiveBound() const
{
    if (m_options.boundBytes >= 0)
        return m_bound;
    // However the disk filled since the start, at least 1 GB stays free.
    const qint64 free = FreeBytes(m_folder);
    if (free < 0)
        return m_bound;
    return std::min(m_bound, UsedBytes() + std::max<qint64>(0, free - kKeepFree));
}

bool UndoHistory::KeepWithinBound(int newest)
{
    const qint64 bound = EffectiveBound();
    while (UsedBytes() > bound && !m_levels.empty() && m_levels.begin()->first < newest)
        DropLevel(m_levels.begin()->first);
    if (UsedBytes() <= bound)
        return true;
    // The newest level alone does not fit: its file and pictures go, its
    // diagram stays in memory while it may.
    const auto it = m_levels.find(newest);
    if (it != m_levels.end())
        ForgetStored(newest, it->second);
    return false;
}

void UndoHistory::TrimMemory(const Document &doc)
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
    std::set<const char *> shown;
    for (int i = 0; i <= doc.UBound(); ++i)
        if (!doc.Box(i).PicArray.isEmpty())
            shown.insert(doc.Box(i).PicArray.constData());
    std::set<const char *> counted;
    qint64 bytes = 0;
    int kept = 0;
    for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it) {
        Level &l = it->second;
        if (!l.memory)
            continue;
        bool keep = it->first <= doc.NivelUndo && kept < m_options.memoryLevels;
        if (keep) {
            bytes += qint64(sizeof(BoxData)) * (l.memory->source.doc.UBound() + 1);
            for (const auto &p : l.memory->pictures)
                if (!shown.count(p.second.constData()) && counted.insert(p.second.constData()).second)
                    bytes += p.second.size();
            keep = kept == 0 || bytes <= m_options.memoryBytes;
        }
        if (keep) {
            ++kept;
        } else {
            l.memory.reset();
            if (m_last && m_last->level == it->first)
                m_last.reset();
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
    if (it == m_levels.end() || !it->second.Written()) {
        if (error)
            *error = QStringLiteral("The level's file was not written.");
        return false;
    }
    for (quint64 id : it->second.ids)
        if (!m_writer->Picture(id, nullptr, error))
            return false;
    return true;
}

// ---------------------------------------------------------------- undo

bool UndoHistory::Restorable(int level)
{
    const auto it = m_levels.find(level);
    if (it == m_levels.end())
        return false;
    return it->second.memory || WaitForLevel(level);
}

LoadResult UndoHistory::PutBack(Document &doc, int level, const LoadHost &hooks)
{
    const Level &l = m_levels.at(level);
    if (!l.memory)
        return CargarEsquemaSinNombre(doc, LevelPath(level), kRedrawNoUndo, hooks);
    const std::shared_ptr<const Memory> kept = l.memory;
    std::optional<Document> loaded(FromMemory(doc, kept->source, kept->pictures));
    MostrarCargado(doc, loaded, doc.NombreActual, kRedrawNoUndo, DiagramForm::Binary, hooks);
    return LoadResult::Loaded;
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
    if (!Restorable(target)) {
        // Never past a level that was not kept: the diagram stays.
        if (!atOldest)
            MsgBox(modIdioma::LeerMensaje(QStringLiteral("undogap")), MsgExclamation,
                   modIdioma::LeerMensaje(QStringLiteral("c9")), hooks.MessageParent());
        return LoadResult::CannotOpen;
    }
    const int before = doc.NivelUndo;
    doc.NivelUndo = target;
    const LoadResult r = PutBack(doc, target, hooks);
    if (r != LoadResult::Loaded)
        doc.NivelUndo = before;
    m_last.reset();
    TrimMemory(doc);
    return r;
}

void UndoHistory::Borrar(Document &doc)
{
    doc.NivelUndo = 0;
    m_levels.clear();
    m_levelBytes = 0;
    m_last.reset();
    m_byBuffer.clear();
    m_byId.clear();
    m_items.clear();
    m_storeBytes = 0;
    m_boxes.clear();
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
    for (auto &l : m_levels)
        l.second.memory.reset();
    m_last.reset();
    m_byBuffer.clear();
    m_byId.clear();
}

// ---------------------------------------------------------------- telling

void UndoHistory::WatchStore()
{
    // Idle first: a failure before it is then taken below.
    const bool idle = !m_writer->Busy();
    if (m_writer->TakeFailure())
        ShowWhenFree(QString());
    if (idle)
        m_watch->stop();
}

void UndoHistory::TellLater(const QString &why)
{
    // Once the redraw under way has returned.
    QMetaObject::invokeMethod(m_context.get(), [this, why] { ShowWhenFree(why); }, Qt::QueuedConnection);
}

void UndoHistory::ShowWhenFree(const QString &why)
{
    if (m_told)
        return;
    // Never from inside a redraw: the message waits for it to end.
    if (m_busy && m_busy()) {
        QTimer::singleShot(20, m_context.get(), [this, why] { ShowWhenFree(why); });
        return;
    }
    m_told = true;
    QString text = modIdioma::LeerMensaje(QStringLiteral("undofail")).replace(QLatin1String("%1"), m_folder);
    if (!why.isEmpty())
        text += QLatin1Char('\n') + why;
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
