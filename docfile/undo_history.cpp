// The undo history: its folder and store, the levels recorded and kept
// within their bounds (files and memory), and what is told to the user.
#include "docfile/undo_parts.h"

#include "docfile/undo_pictures.h"
#include "docfile/undo_writer.h"
#include "export/flatten.h"
#include "model/idioma.h"
#include "model/write_failure_text.h"
#include "platform/message_service.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

namespace rf {

namespace {

enum Notice { kFailure, kRoom };

// The keys of the messages that say why only the levels in memory are sure
// to be undone.
const QString kRoomSmall = QStringLiteral("undoroom");
const QString kRoomFull = QStringLiteral("undofull");

// Processor time of the calling thread.
double ThreadSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The system's figures for the disk holding `folder`.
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

// About what a box kept in memory takes.
constexpr qint64 kSnapBytes = qint64(sizeof(BoxData)) + 96;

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
        if ((id & kUndoPictureBit) == 0) {
            // A box record: from its version's item.
            std::vector<QByteArray> records;
            if (!Records({id}, &records, error))
                return false;
            *out = records.front();
            return true;
        }
        if (!m_writer->Picture(id, out, error))
            return false;
        if (size == 0 || out->size() == size)
            return true;
        if (error)
            *error = QStringLiteral("An item of the undo store is not of the length its level names.");
        return false;
    }
    bool Records(const std::vector<quint64> &ids, std::vector<QByteArray> *out, QString *error) const override
    {
        const auto item = [this](quint64 id, QByteArray *bytes, QString *why) {
            return m_writer->Picture(id, bytes, why);
        };
        return ReadUndoRecords(item, ids, out, error);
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
    : m_options(std::move(options)), m_context(std::make_unique<QObject>()), m_cur(std::make_unique<Current>()),
      m_head(std::make_unique<Head>())
{
    m_folder = m_options.folder.isEmpty() ? NewFolder() : m_options.folder;
    if (!m_folder.isEmpty())
        m_folderFd = OpenUndoFolder(m_folder, 1, true);
    // The store's folder and the history's are both the store's own: neither
    // is ever reached through a link.
    auto writer = std::make_shared<UndoStoreWriter>(
        m_folder.isEmpty() ? QString() : m_folder + QStringLiteral("/store"), std::function<void()>(),
        std::chrono::milliseconds(2000), 2);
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
    const int folder = OpenUndoFolder(m_folder, 1, false);
    if (folder >= 0) {
        ::unlinkat(folder, "store", AT_REMOVEDIR);
        ::close(folder);
    }
    if (m_folderFd >= 0)
        ::close(m_folderFd);
    // Through the folder above, as opened (never by a name that may lead
    // elsewhere by now).
    if (m_options.folder.isEmpty())
        RemoveUndoFolder(m_folder);
}

namespace {

QString LevelName(int level)
{
    return QStringLiteral("qzm_undo_") + QString::number(level) + QStringLiteral(".qzm");
}

}  // namespace

QString UndoHistory::LevelPath(int level) const
{
    return m_folder + QLatin1Char('/') + LevelName(level);
}

void UndoHistory::SetNotices(std::function<void(const QString &)> show, std::function<bool()> busy)
{
    m_show = std::move(show);
    m_busy = std::move(busy);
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
    bool little = false;
    QString roomKey;
    // The folder first: made again if it went (its levels' files with it),
    // nothing written when it is no folder of ours.
    const int folder = m_folder.isEmpty() ? -1 : OpenFolder(&why);
    const qint64 bound = folder < 0 ? 0 : DiskBound(&little, &roomKey);
    const qsizetype size = folder < 0 ? 0 : LevelFile(doc, &why);
    if (m_folder.isEmpty()) {
        why = QStringLiteral("The private temporary folder could not be made.");
        failed = true;
    } else if (folder < 0 || size == 0) {
        failed = true;
    } else if (bound < 0) {
        why = QStringLiteral("The size of the disk holding %1 could not be known.").arg(m_folder);
        failed = true;
    } else if (size + m_cur->bytes > bound) {
        // The level alone does not fit in the folder: it is kept in memory
        // only, and nothing older is dropped for it.
        why = QStringLiteral("The level does not fit in the undo folder's bound.");
        room = true;
    } else {
        HoldLevel(l, +1);
        l.held = true;
        WriteError written;
        if (WriteUndoLevelFile(folder, LevelName(level), m_head->blocks, &written)) {
            l.fileBytes = size;
            m_levelBytes += l.fileBytes;
            m_writer->NoteFile(level, m_head->blocks);
        } else {
            why = WriteFailureText(written);
            failed = true;
            HoldLevel(l, -1);
            l.held = false;
        }
    }
    if (folder >= 0)
        ::close(folder);
    l.failed = failed;
    const bool kept = l.held;
    m_levels[level] = std::move(l);
    NoteLevel(level, &m_levels[level]);
    if (kept)
        KeepWithinBound(level, bound);
    FlushPending();
    TrimMemory(level);
    DropUnreachable(level);

    if (failed)
        TellLater(kFailure, why);
    if (room || little)
        TellLater(kRoom, roomKey);
    if (error && !kept)
        *error = why;
    m_recordingSeconds += ThreadSeconds() - started;
    ++m_levelsRecorded;
    return kept;
}

void UndoHistory::ForgetStored(int level, Level &l)
{
    if (l.Written()) {
        // In the folder the file was made in (gone with it, if it went).
        if (m_folderFd >= 0)
            ::unlinkat(m_folderFd, QFile::encodeName(LevelName(level)).constData(), 0);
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
    NoteLevel(level, &l);
}

void UndoHistory::NoteLevel(int level, const Level *l)
{
    if (l && l->memory)
        m_inMemory.insert(level);
    else
        m_inMemory.erase(level);
    if (l && !l->memory && !l->held)
        m_unkept.insert(level);
    else
        m_unkept.erase(level);
}

void UndoHistory::DropLevel(int level)
{
    const auto it = m_levels.find(level);
    if (it == m_levels.end())
        return;
    ForgetStored(level, it->second);
    m_levels.erase(it);
    NoteLevel(level, nullptr);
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
    const auto after = m_unkept.upper_bound(shown);
    if (after == m_unkept.begin())
        return;
    const int gap = *std::prev(after);
    while (!m_levels.empty() && m_levels.begin()->first < gap)
        DropLevel(m_levels.begin()->first);
    if (!m_levels.empty() && m_levels.begin()->first == gap && !m_levels.begin()->second.failed) {
        m_levels.erase(m_levels.begin());
        NoteLevel(gap, nullptr);
    }
}

qint64 UndoHistory::UsedBytes() const
{
    // Items no level holds stay on disk while others of their pack live.
    return m_levelBytes + m_storeBytes + m_writer->DeadBytes();
}

qint64 UndoHistory::DiskBound(bool *little, QString *why) const
{
    *little = false;
    *why = kRoomSmall;
    if (m_options.boundBytes >= 0)
        return m_options.boundBytes;
    qint64 disk = 0, free = 0;
    const UndoDiskSpaceFn &space = UndoDiskSpace();
    if (m_folder.isEmpty() || !space || !space(m_folder, &disk, &free))
        return -1;
    // The folder's own bytes could be freed: they do not count as taken.
    const qint64 used = UsedBytes();
    *little = free + used < kUndoDiskAlmostFull;
    // A tenth of the disk bounds the folder on a small disk, a quarter of
    // what is free on one almost full (UndoFolderBound): that is what the
    // user is told.
    if (disk / 10 > (free + std::max<qint64>(0, used)) / 4)
        *why = kRoomFull;
    return UndoFolderBound(disk, free, used);
}

qint64 UndoHistory::Bound() const
{
    bool little = false;
    QString why;
    return std::max<qint64>(0, DiskBound(&little, &why));
}

int UndoHistory::OpenFolder(QString *why)
{
    if (m_folderFd >= 0) {
        struct stat held;
        if (::fstat(m_folderFd, &held) == 0 && held.st_nlink == 0) {
            // Removed while the window was open (a cleaner of the temporary
            // folder): its levels' files and the store's items went with it.
            ::close(m_folderFd);
            m_folderFd = -1;
            LoseStore();
        }
    }
    const int fd = OpenUndoFolder(m_folder, 1, true);
    if (fd < 0) {
        const int code = errno;
        *why = UndoFolderRefusal(m_folder, code);
        if (m_folderFd >= 0 && (code == ELOOP || code == ENOTDIR || code == EPERM))
            LoseFolder();
        return -1;
    }
    struct stat now;
    struct stat held;
    if (m_folderFd >= 0 && ::fstat(fd, &now) == 0 && ::fstat(m_folderFd, &held) == 0
        && (now.st_dev != held.st_dev || now.st_ino != held.st_ino)) {
        // Another folder stands at its name (the old one moved away): what
        // the levels wrote is not in it.
        ::close(m_folderFd);
        m_folderFd = -1;
        LoseStore();
    }
    if (m_folderFd < 0)
        m_folderFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return fd;
}

void UndoHistory::LoseFolder()
{
    // Its name (or that of the program's folder above it) leads elsewhere
    // now: the folder moved away and something else stands in its place.
    // What the levels wrote is no longer reached by name: as when the
    // folder went, the levels keep their diagrams in memory only, and
    // nothing is read or written through that name.
    LoseStore();
    ::close(m_folderFd);
    m_folderFd = -1;
}

bool UndoHistory::FolderStillHeld()
{
    if (m_folderFd < 0)
        return false;
    const int fd = OpenUndoFolder(m_folder, 1, false);
    const int code = errno;
    struct stat now {}, held {};
    const bool same = fd >= 0 && ::fstat(fd, &now) == 0 && ::fstat(m_folderFd, &held) == 0
                      && now.st_dev == held.st_dev && now.st_ino == held.st_ino;
    if (fd >= 0)
        ::close(fd);
    if (!same && (fd >= 0 || code == ELOOP || code == ENOTDIR || code == EPERM))
        LoseFolder();
    return same;
}

void UndoHistory::LoseStore()
{
    // The levels kept in a file are gaps once their diagrams leave memory
    // (Undo says so); the store starts again empty with the next level.
    for (auto &[level, l] : m_levels) {
        if (!l.Written() && !l.held)
            continue;
        l.failed = true;
        ForgetStored(level, l);
    }
    // Nothing is in the store any more: a version still needed as the base
    // of another is handed over again when a level holds it, and no new
    // record names its records meanwhile.
    for (auto &[number, v] : m_versions)
        v.stored = false;
    m_writer->Clear();
}

void UndoHistory::KeepWithinBound(int newest, qint64 bound)
{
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
    const std::vector<int> inMemory(m_inMemory.rbegin(), m_inMemory.rend());
    for (int level : inMemory) {
        const auto it = m_levels.find(level);
        if (it == m_levels.end() || !it->second.memory)
            continue;
        Level &l = it->second;
        bool keep = it->first <= shown && kept < m_options.memoryLevels;
        if (keep) {
            bytes += l.memory->ownBytes;
            // Pictures the diagram shown no longer holds count too.
            for (quint64 p : l.memory->newPictures) {
                if (m_cur->pictures.count(p) || !counted.insert(p).second)
                    continue;
                const auto item = m_pictureItems.find(p);
                if (item != m_pictureItems.end())
                    bytes += item->second.size;
            }
            keep = kept == 0 || bytes <= m_options.memoryBytes;
        }
        if (keep) {
            ++kept;
        } else {
            l.memory.reset();
            if (!l.held)
                l.records.clear();
            NoteLevel(level, &l);
        }
    }
}

int UndoHistory::OldestLevel() const
{
    return m_levels.empty() ? 0 : m_levels.begin()->first;
}

int UndoHistory::LevelsInMemory() const
{
    return int(m_inMemory.size());
}

void UndoHistory::Borrar(Document &doc)
{
    doc.NivelUndo = 0;
    m_levels.clear();
    m_inMemory.clear();
    m_unkept.clear();
    m_levelBytes = 0;
    m_cur = std::make_unique<Current>();
    m_byBuffer.clear();
    m_byId.clear();
    m_versions.clear();
    m_pictureItems.clear();
    m_storeBytes = 0;
    m_pendingVersions.clear();
    m_pendingPictures.clear();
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
    // Only in the folder itself, never through a link standing at its place.
    const int dir = OpenUndoFolder(m_folder, 1, false);
    if (dir < 0)
        return;
    for (const QString &name : UndoFolderNames(dir, QStringLiteral("qzm_undo_"), QStringLiteral(".qzm")))
        ::unlinkat(dir, QFile::encodeName(name).constData(), 0);
    ::close(dir);
}

void UndoHistory::Stop()
{
    m_watch->stop();
    m_writer->Stop();
    for (auto &l : m_levels) {
        l.second.memory.reset();
        if (!l.second.held)
            l.second.records.clear();
        NoteLevel(l.first, &l.second);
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
        // Why the room is little, and the levels in memory, the one shown
        // among them.
        text = modIdioma::LeerMensaje(why)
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
