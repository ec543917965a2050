/*
 * Keeps undo items in pack files, each content once however many items hold it, and hashes level
 * files so that a later change shows. Callers queue jobs under m_mutex; one background thread,
 * started when work comes and ended when idle, makes, hashes and writes without holding the lock.
 * m_ids leads from an item's number to a content key, m_contents from the key to a place in a
 * pack, and m_packs counts what still lives there. Readers wait on m_changed until their item is
 * settled. After Stop new items fail until Start or Clear.
 */
#include "docfile/undo_writer.h"

#include "platform/paths.h"
#include "platform/whole_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rf {

namespace {

// An item's content: its BLAKE2b-256 hash and its length (little-endian).
QByteArray ContentKey(const QByteArray &bytes)
{
    // 32 bytes of hash and 8 of length make every key 40 bytes long, so an empty key can stand for
    // an item without stored content; StoreNow, ReleaseLocked and Picture count on that.
    QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
    char size[8];
    qToLittleEndian<quint64>(quint64(bytes.size()), size);
    key.append(size, sizeof size);
    return key;
}

// A level file's key: the hash of its blocks' hashes, and its length.
QByteArray FileKey(const std::vector<QByteArray> &blockHashes, qint64 size)
{
    // Hashing the block hashes rather than the bytes lets NoteFileNow reuse the hash of a block
    // that has not changed. Both sides must cut the file at the same places, or equal files get
    // different keys.
    QCryptographicHash all(QCryptographicHash::Blake2b_256);
    for (const QByteArray &h : blockHashes)
        all.addData(h);
    QByteArray key = all.result();
    char length[8];
    qToLittleEndian<quint64>(quint64(size), length);
    key.append(length, sizeof length);
    return key;
}

QByteArray BlockHash(QByteArrayView block)
{
    return QCryptographicHash::hash(block, QCryptographicHash::Blake2b_256);
}

// Items this large (pictures) get a file of their own, so that their bytes
// go as soon as no level holds them.
constexpr qsizetype kOwnFile = 16 * 1024;

// The one reason given to items that Stop drops and to items handed in while the store is stopped;
// built at the first use.
const QString &DroppedText()
{
    static const QString text = QStringLiteral("The item was not stored: the undo store was stopped first.");
    return text;
}

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

// Returns a descriptor the caller must close, or -1 with errno set. The last `ownNames` parts of
// the path are walked one at a time: "/tmp/a/b" with 2 opens "/tmp" as named, then "a" inside it,
// then "b" inside that. With 0 the whole path is opened as named, links followed. With `make`,
// folders not there are made with access for this user alone.
int OpenUndoFolder(const QString &path, int ownNames, bool make)
{
    // The folder above the store's own names, as named; then each own name
    // opened by itself, never a link, a folder of this user.
    QStringList names;
    QString above = QDir::cleanPath(path);
    for (int i = 0; i < ownNames; ++i) {
        // A path with too few parts is refused: "/x" with one own name leaves "/" above it, and
        // asking for a second name finds the slash at the end and gives EINVAL.
        const qsizetype slash = above.lastIndexOf(QLatin1Char('/'));
        if (slash < 0 || slash == above.size() - 1) {
            errno = EINVAL;
            return -1;
        }
        // The names are cut off from the end, so each goes in front to be opened from the top
        // down.
        names.prepend(above.mid(slash + 1));
        above = slash == 0 ? QStringLiteral("/") : above.left(slash);
    }
    const QByteArray top = QFile::encodeName(above);
    int fd = -1;
    if (Paths::isInstanceTempFolder(above)) {
        // The instance's private folder: through what it opened when it made
        // it, never by its name (which may lead elsewhere by now: ELOOP).
        fd = Paths::openInstanceTempFolder();
    } else {
        fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The folder above may have gone with the store's folder.
        if (fd < 0 && errno == ENOENT && make && ownNames > 0 && ::mkdir(top.constData(), 0700) == 0)
            fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    for (const QString &name : names) {
        if (fd < 0)
            return -1;
        const QByteArray n = QFile::encodeName(name);
        // Each name is looked up in the folder already held open, so renaming a folder further up
        // cannot lead the walk elsewhere. mkdirat is tried only when nothing has the name, and
        // what it made is opened under the same flags.
        int next = ::openat(fd, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && make && ::mkdirat(fd, n.constData(), 0700) == 0)
            next = ::openat(fd, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Kept before close, which may change errno; callers word their message from it.
        const int code = errno;
        ::close(fd);
        fd = next;
        if (fd < 0) {
            errno = code;
            return -1;
        }
        // The check is made on the opened descriptor, not on the name, so what is checked is what
        // will be used. EPERM tells UndoFolderRefusal that a folder was found but turned down.
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(fd);
            errno = EPERM;
            return -1;
        }
    }
    return fd;
}

// O_EXCL makes the call fail with EEXIST when anything has the name already, a link included, so
// no existing file is opened or cut. The caller owns the descriptor returned; on failure it gets
// -1 and errno.
int CreateUndoFile(int dir, const QByteArray &name)
{
    const int fd = ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                            0600);
    if (fd < 0)
        return -1;
    // What was opened is what was made: a regular file of this user, named
    // once.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Reads a whole file, or nothing: on any failure `out` is empty and the result false. An empty
// file succeeds, also with `out` empty, so the result must be looked at, not the bytes.
bool ReadUndoFile(int dir, const QByteArray &name, qint64 maxBytes, QByteArray *out)
{
    out->clear();
    if (dir < 0)
        return false;
    const int fd = ::openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    // The size is held against maxBytes before the buffer is made, so an oversized file costs no
    // memory.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size <= maxBytes;
    if (ok) {
        out->resize(qsizetype(st.st_size));
        qsizetype at = 0;
        // One read may give less than asked, so the loop goes on to the size seen at fstat. A read
        // of 0 before that means the file shrank, and counts as failure; an interrupted read is
        // tried again.
        while (ok && at < out->size()) {
            const ssize_t got = ::read(fd, out->data() + at, size_t(out->size() - at));
            if (got < 0 && errno == EINTR)
                continue;
            ok = got > 0;
            at += ok ? qsizetype(got) : 0;
        }
    }
    ::close(fd);
    if (!ok)
        out->clear();
    return ok;
}

// Opens the folder afresh for each removal and never makes it. False covers a folder that could
// not be opened as well as a name that could not be removed.
bool RemoveUndoFile(const QString &folder, int ownNames, const QString &name)
{
    const int dir = OpenUndoFolder(folder, ownNames, false);
    if (dir < 0)
        return false;
    const bool removed = ::unlinkat(dir, QFile::encodeName(name).constData(), 0) == 0;
    ::close(dir);
    return removed;
}

// Lists the names with something between prefix and suffix; a negative `dir` gives an empty list,
// which Clear relies on when the folder is gone. `dir` stays open and the caller's.
QStringList UndoFolderNames(int dir, const QString &prefix, const QString &suffix)
{
    QStringList names;
    // closedir closes the descriptor it was given, so the list works on a duplicate. A duplicate
    // shares its read position with `dir`, hence the rewind before reading.
    const int listFd = dir < 0 ? -1 : ::dup(dir);
    if (listFd < 0)
        return names;
    DIR *list = ::fdopendir(listFd);
    if (!list) {
        ::close(listFd);
        return names;
    }
    ::rewinddir(list);
    while (const dirent *e = ::readdir(list)) {
        // The length must exceed both ends together: "pack-.bin" has 9 characters, 5 and 4, and is
        // passed over, while "pack-0.bin" is listed.
        const QString name = QFile::decodeName(e->d_name);
        if (name.startsWith(prefix) && name.endsWith(suffix) && name.size() > prefix.size() + suffix.size())
            names << name;
    }
    ::closedir(list);
    return names;
}

// Removes the folder only when it is empty, since AT_REMOVEDIR acts as rmdir does; the packs must
// go first. A folder directly under the root, or a name without a slash, is refused.
bool RemoveUndoFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(folder);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return false;
    const int above = OpenUndoFolder(path.left(slash), 0, false);
    if (above < 0)
        return false;
    const bool removed = ::unlinkat(above, QFile::encodeName(path.mid(slash + 1)).constData(), AT_REMOVEDIR) == 0;
    ::close(above);
    return removed;
}

// `error` is the errno OpenUndoFolder left. A link refused under O_NOFOLLOW may come as ELOOP or
// ENOTDIR, and EPERM is what the owner check sets, so the three share one text.
QString UndoFolderRefusal(const QString &folder, int error)
{
    if (error == ELOOP || error == ENOTDIR || error == EPERM)
        return QStringLiteral("The undo folder %1, or the program's folder that holds it, is a link or no folder "
                              "of this user, or no longer the one made: nothing is written there.")
            .arg(folder);
    return SystemText(error);
}

// `error` is the errno CreateUndoFile left: EEXIST comes from O_EXCL, EPERM from its check of the
// opened file.
QString UndoFileRefusal(const QString &name, int error)
{
    if (error == EEXIST)
        return QStringLiteral("Something the undo store did not make stands at the name %1; it is left as it is.")
            .arg(name);
    if (error == EPERM || error == ELOOP)
        return QStringLiteral("The file %1 made by the undo store is not a regular file of this user with one name.")
            .arg(name);
    return SystemText(error);
}

UndoStoreWriter::ItemMaker::~ItemMaker() = default;

// Neither touches the disk nor starts the thread; both wait for the first job. `failed` is called
// on the store's thread, not on the caller's.
UndoStoreWriter::UndoStoreWriter(QString folder, std::function<void()> failed, std::chrono::milliseconds linger,
                                 int ownNames)
    : m_folder(std::move(folder)), m_ownNames(ownNames), m_failed(std::move(failed)), m_linger(linger)
{
}

// Works on the disk, so it is called without m_mutex held. The result is dropped: a pack that
// cannot be removed is already out of the store's books.
void UndoStoreWriter::RemovePack(const QString &name) const
{
    RemoveUndoFile(m_folder, m_ownNames, name);
}

UndoStoreWriter::~UndoStoreWriter()
{
    // The thread runs on this object's members, so it must be joined before they go. Packs that
    // items still hold stay on the disk; Clear is what removes them.
    Stop();
}

// Only lifts the stop; the thread starts with the next queued job. Items that Stop failed stay
// failed until they are handed in again.
void UndoStoreWriter::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = false;
}

// Needs m_mutex held. An unknown number gets an entry here, so that Picture finds it settled with
// an empty key and answers with the reason instead of waiting.
void UndoStoreWriter::FailLocked(quint64 id, const QString &why)
{
    Kept &k = m_ids[id];
    k.queued = false;
    k.failed = true;
    m_why.insert(id, why);
}

// The job being written is finished, those behind it are dropped. m_stopped is set before the
// wait, which gives up the lock, so that work handed in meanwhile is refused rather than queued.
// Afterwards no store thread is left.
void UndoStoreWriter::Stop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_stopped = true;
    std::deque<Job> dropped;
    dropped.swap(m_queue);
    // A thread waiting for work ends at once.
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_busy; });
    // Items not begun are not stored, nor are the hashes of level files
    // taken; packs no item holds go now.
    QStringList remove;
    for (Job &job : dropped) {
        // Takes in the releases counted for the queued items first: a number already released
        // becomes 0 and gets no failure entry, which no one would release again.
        TakeInLocked(job);
        for (const Item &item : job.items)
            if (item.id != 0)
                FailLocked(item.id, DroppedText());
        // A note that is no longer pending and has no content makes CheckFile refuse the file at
        // once. The serial keeps a newer note of the same key untouched.
        if (job.fileSerial != 0) {
            const auto note = m_files.find(job.fileKey);
            if (note != m_files.end() && note->serial == job.fileSerial)
                note->pending = false;
        }
        if (!job.remove.isEmpty())
            remove << job.remove;
    }
    // The thread needs m_mutex to leave Run, so joining it with the lock held would hang both; it
    // is moved out here and joined after the unlock.
    std::thread ended = std::move(m_thread);
    lock.unlock();
    m_changed.notify_all();
    for (const QString &name : remove)
        RemovePack(name);
    if (ended.joinable())
        ended.join();
}

// Stop comes first so that no thread writes a pack or reads the block lists while they are
// emptied. Numbers given out before are unknown afterwards, and the store takes work again without
// Start. m_nextPack goes on counting, so a pack that could not be removed does not block a later
// name.
void UndoStoreWriter::Clear()
{
    Stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The packs as the store's own folder lists them, never through a link.
    const int dir = OpenUndoFolder(m_folder, m_ownNames, false);
    for (const QString &name : UndoFolderNames(dir, QStringLiteral("pack-"), QStringLiteral(".bin")))
        ::unlinkat(dir, QFile::encodeName(name).constData(), 0);
    if (dir >= 0)
        ::close(dir);
    m_ids.clear();
    m_releasedQueued.clear();
    m_why.clear();
    m_contents.clear();
    m_packs.clear();
    m_files.clear();
    m_lastBlocks.clear();
    m_lastBlockHashes.clear();
    m_stored = 0;
    m_dead = 0;
    m_stopped = false;
}

// Needs m_mutex held. m_running is set before the thread exists, so a second job queued under the
// same lock starts no second thread; the new one waits in Run until the lock is free.
void UndoStoreWriter::StartThreadLocked()
{
    if (m_running)
        return;
    // The thread that ended when idle is joined before the next one starts
    // (it has left the lock for good by the time we hold it).
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

// Needs m_mutex held, and the caller must notify m_changed afterwards: a thread that is idle but
// not yet ended sleeps on it.
void UndoStoreWriter::QueueLocked(Job job)
{
    m_queue.push_back(std::move(job));
    StartThreadLocked();
}

// Returns without waiting for the disk; box records from `made` are built later on the store's
// thread, and the shared pointer keeps their maker alive until then. When the store is stopped,
// every number fails at once, so that a reader gets a reason.
void UndoStoreWriter::Store(Items items, std::shared_ptr<const ItemMaker> made)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Job job;
    job.items = std::move(items);
    job.made = std::move(made);
    // Ties the items to this job: WaitedLocked compares serials, so a number handed in again later
    // is not settled by the earlier job.
    job.serial = m_nextSerial++;
    if (m_stopped) {
        for (const Item &item : job.items)
            FailLocked(item.id, DroppedText());
        for (size_t i = 0; job.made && i < job.made->Count(); ++i)
            FailLocked(job.made->Id(i), DroppedText());
        return;
    }
    if (job.items.empty() && (!job.made || job.made->Count() == 0))
        return;
    QueueLocked(std::move(job));
    lock.unlock();
    m_changed.notify_all();
}

void UndoStoreWriter::Store(quint64 id, QByteArray bytes)
{
    Items items(1);
    items.front().id = id;
    items.front().bytes = std::move(bytes);
    Store(std::move(items));
}

void UndoStoreWriter::Release(quint64 id)
{
    Release(std::vector<quint64>{id});
}

// A number in m_ids is let go now. One not there may still be in the queue, so its release is
// counted and TakeInLocked uses it up. Nothing falls between the two, because Run takes a job from
// the queue and its numbers into m_ids under one hold of the lock.
void UndoStoreWriter::Release(const std::vector<quint64> &ids)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    QStringList remove;
    for (const quint64 id : ids) {
        if (m_ids.find(id) == m_ids.end()) {
            // Still queued: never written. (Only what was handed in is
            // released.)
            if (!m_queue.empty())
                ++m_releasedQueued[id];
            continue;
        }
        const QString gone = ReleaseLocked(id);
        if (!gone.isEmpty())
            remove << gone;
    }
    // While the store runs, its thread does the disk work and the caller does not wait; once
    // stopped there is no such thread, and the files are removed below, after the unlock.
    if (!remove.isEmpty() && !m_stopped) {
        // The files go on the store's thread.
        for (const QString &name : remove) {
            Job job;
            job.remove = name;
            QueueLocked(std::move(job));
        }
        remove.clear();
    }
    lock.unlock();
    m_changed.notify_all();
    for (const QString &name : remove)
        RemovePack(name);
}

// Needs m_mutex held. Spreads the maker's records out as items, each with the maker and its index,
// then enters every number as queued. Nothing is made yet; that happens in StoreNow without the
// lock.
void UndoStoreWriter::TakeInLocked(Job &job)
{
    if (job.made) {
        const size_t count = job.made->Count();
        job.items.reserve(job.items.size() + count);
        for (size_t i = 0; i < count; ++i)
            job.items.push_back(Item{job.made->Id(i), {}, job.made, i});
        job.made.reset();
    }
    for (Item &item : job.items) {
        const auto early = m_releasedQueued.find(item.id);
        if (early != m_releasedQueued.end()) {
            // One release cancels one queued item. The item stays in its place with number 0, so
            // the lists StoreNow builds beside the items keep the same indexes.
            if (--early->second == 0)
                m_releasedQueued.erase(early);
            item.id = 0;
            continue;
        }
        m_ids[item.id] = Kept{{}, job.serial, true, false};
        m_why.remove(item.id);
    }
}

// Needs m_mutex held. Returns the name of a pack that no content lives in any more, for the caller
// to remove outside the lock; otherwise an empty string.
QString UndoStoreWriter::ReleaseLocked(quint64 id)
{
    const auto it = m_ids.find(id);
    if (it == m_ids.end())
        return QString();
    const QByteArray key = it->second.content;
    // An item being written now: its content counts as no one's once
    // written (WritePack no longer finds its number).
    const bool writing = it->second.queued;
    m_ids.erase(it);
    m_why.remove(id);
    // An item still being written has not been counted as a holder, and a failed one has no key,
    // so neither takes a holder away.
    if (writing || key.isEmpty())
        return QString();
    const auto c = m_contents.find(key);
    if (c == m_contents.end() || --c->second.holders > 0)
        return QString();
    QString remove;
    DeadLocked(key, &remove);
    return remove;
}

// Needs m_mutex held. Dead bytes stay in their pack until its last content goes. For a pack of
// 100, 200 and 300 bytes, dropping the first leaves 600 stored and 100 dead; when the other two
// are dropped, its 600 come off both totals and `remove` gets its name.
void UndoStoreWriter::DeadLocked(const QByteArray &key, QString *remove)
{
    const auto c = m_contents.find(key);
    if (c == m_contents.end())
        return;
    const auto p = m_packs.find(c->second.pack);
    // Read before the erase below, which ends the life of `c`.
    const qint64 size = c->second.size;
    m_contents.erase(c);
    if (p == m_packs.end())
        return;
    p->dead += size;
    m_dead += size;
    if (--p->live > 0)
        return;
    m_stored -= p->size;
    m_dead -= p->dead;
    *remove = p.key();
    m_packs.erase(p);
}

// With a null `out` it only waits and tells whether the item is stored, without reading the disk;
// the undo history uses that before it opens a level. False comes with the reason the item failed,
// where one was kept.
bool UndoStoreWriter::Picture(quint64 id, QByteArray *out, QString *error)
{
    Content where;
    QByteArray key;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Stored, known not to be, or nothing queued before it any more.
        m_changed.wait(lock, [&] {
            // An unknown number may still be in the queue, so the wait then lasts until the queue
            // is empty and no job runs.
            const auto it = m_ids.find(id);
            if (it != m_ids.end())
                return !it->second.queued;
            return m_queue.empty() && !m_busy;
        });
        const auto it = m_ids.find(id);
        const auto content = it == m_ids.end() ? m_contents.cend() : m_contents.find(it->second.content);
        if (content == m_contents.cend()) {
            if (error)
                *error = m_why.value(id, QStringLiteral("The undo store holds no such item."));
            return false;
        }
        where = content->second;
        // Place and key are copied so that the disk is read without the lock. Should the pack be
        // removed in between, ReadStored fails to open it and says so.
        key = it->second.content;
    }
    if (!out)
        return true;
    return ReadStored(where, key, out, error);
}

// Gives the bytes only when their hash and length match `key`; in every other case `out` is left
// empty.
bool UndoStoreWriter::ReadStored(const Content &where, const QByteArray &key, QByteArray *out, QString *error) const
{
    out->clear();
    // Opened without waiting and read only when it is a regular file: a
    // pipe or a device put at a pack's name gives no item, and never holds
    // the caller.
    // Through the store's own folders only, never a link.
    const int dir = OpenUndoFolder(m_folder, m_ownNames, false);
    const int fd = dir < 0 ? -1
                           : ::openat(dir, QFile::encodeName(where.pack).constData(),
                                      O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (dir >= 0) {
        const int code = errno;
        ::close(dir);
        errno = code;
    }
    if (fd < 0) {
        if (error)
            *error = SystemText(errno);
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        ok = false;
        if (error)
            *error = QStringLiteral("The undo store's file %1 is not a regular file.").arg(where.pack);
    } else if (ok && st.st_size < where.offset + where.size) {
        // A content at offset 300 of 200 bytes needs a file of at least 500; a shorter one is
        // refused before any buffer is made.
        ok = false;
        if (error)
            *error = QStringLiteral("The undo store's file %1 is cut short.").arg(where.pack);
    } else if (!ok && error) {
        *error = SystemText(errno);
    }
    if (ok) {
        QByteArray bytes(where.size, Qt::Uninitialized);
        qint64 done = 0;
        while (done < where.size) {
            const ssize_t n = ::pread(fd, bytes.data() + done, size_t(where.size - done), where.offset + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        if (done != where.size) {
            ok = false;
            if (error)
                *error = QStringLiteral("The undo store's file %1 is cut short.").arg(where.pack);
        } else if (ContentKey(bytes) != key) {
            // Bytes changed on the disk since they were written: they are
            // no item, whatever their length.
            ok = false;
            if (error)
                *error = QStringLiteral("The undo store's file %1 was changed since it was written.").arg(where.pack);
        } else {
            *out = std::move(bytes);
        }
    }
    ::close(fd);
    return ok;
}

// An empty queue is not enough: the job last taken from it may still be writing, which m_busy
// tells.
void UndoStoreWriter::Drain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void UndoStoreWriter::NoteFile(int key, QByteArray bytes)
{
    std::vector<QByteArray> blocks;
    for (qsizetype at = 0; at < bytes.size(); at += kFileBlock)
        blocks.push_back(bytes.mid(at, kFileBlock));
    NoteFile(key, std::move(blocks));
}

// Blocks must be kFileBlock long, except the last, because CheckFile cuts the file that way.
// Passing the same buffers for unchanged blocks spares their hashing.
void UndoStoreWriter::NoteFile(int key, std::vector<QByteArray> blocks)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    FileNote &note = m_files[key];
    // A new serial makes a queued job for an earlier file of this key end without effect. When
    // stopped, the note is not pending and has no content, so CheckFile refuses instead of waiting
    // for a hash no one will take.
    note = FileNote{m_nextFileSerial++, !m_stopped, {}};
    if (m_stopped)
        return;
    Job job;
    job.fileKey = key;
    job.fileSerial = note.serial;
    job.fileBlocks = std::move(blocks);
    QueueLocked(std::move(job));
    lock.unlock();
    m_changed.notify_all();
}

// A job still queued for the key finds no note and leaves none behind.
void UndoStoreWriter::ForgetFile(int key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files.remove(key);
}

// Waits while the file's hash is still to be taken, then hashes `bytes` on the caller's thread
// without the lock. A key never noted, forgotten, or noted while stopped is refused.
bool UndoStoreWriter::CheckFile(int key, const QByteArray &bytes, QString *error)
{
    QByteArray content;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] {
            const auto it = m_files.constFind(key);
            return it == m_files.constEnd() || !it->pending;
        });
        const auto it = m_files.constFind(key);
        if (it == m_files.constEnd() || it->content.isEmpty()) {
            if (error)
                *error = QStringLiteral("The file is no undo level this window kept.");
            return false;
        }
        content = it->content;
    }
    std::vector<QByteArray> hashes;
    for (qsizetype at = 0; at < bytes.size(); at += kFileBlock)
        hashes.push_back(BlockHash(QByteArrayView(bytes).sliced(at, std::min(kFileBlock, bytes.size() - at))));
    if (FileKey(hashes, bytes.size()) == content)
        return true;
    if (error)
        *error = QStringLiteral("The undo level's file was changed since it was written.");
    return false;
}

// Counts whole packs, dead bytes included, until a pack goes. Read without the lock, so it may be
// a moment behind.
qint64 UndoStoreWriter::StoredBytes() const
{
    return m_stored.load();
}

qint64 UndoStoreWriter::DeadBytes() const
{
    return m_dead.load();
}

bool UndoStoreWriter::Busy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_busy || !m_queue.empty();
}

bool UndoStoreWriter::Running() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

// The store's thread: works the queue down in order, then lingers for m_linger. The lock is held
// except during a job and while waiting, so QueueLocked finds either a thread that will see its
// job or m_running false, and no job is left lying.
void UndoStoreWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        while (!m_queue.empty()) {
            Job job = std::move(m_queue.front());
            m_queue.pop_front();
            // Its numbers are taken in before anyone can look for them
            // outside the queue.
            TakeInLocked(job);
            // Set before the lock is given up; otherwise Stop, Drain and Picture could see an
            // empty queue and take the running job for done.
            m_busy = true;
            lock.unlock();
            if (!job.remove.isEmpty())
                RemovePack(job.remove);
            else if (job.fileSerial != 0)
                NoteFileNow(job);
            else
                StoreNow(job);
            lock.lock();
            m_busy = false;
            // Wakes those who waited for what this job settled; NoteFileNow and WritePack leave
            // the waking to this line.
            m_changed.notify_all();
        }
        // Idle: the thread waits a while for more work, then ends; the next
        // piece of work starts another.
        if (m_stopped || !m_changed.wait_for(lock, m_linger, [this] { return !m_queue.empty() || m_stopped; })
            || m_stopped)
            break;
    }
    m_running = false;
    m_changed.notify_all();
}

// Runs without the lock until the note is filled in. The lists of last blocks need none: while the
// thread runs, nothing else touches them.
void UndoStoreWriter::NoteFileNow(const Job &job)
{
    std::vector<QByteArray> hashes;
    hashes.reserve(job.fileBlocks.size());
    qint64 size = 0;
    for (size_t i = 0; i < job.fileBlocks.size(); ++i) {
        const QByteArray &block = job.fileBlocks[i];
        // The same address and length mean the same bytes, because m_lastBlocks holds a share of
        // each buffer: it cannot be freed and used anew, and a writer to a shared QByteArray gets
        // a copy of its own.
        const bool same = i < m_lastBlocks.size() && m_lastBlocks[i].constData() == block.constData()
                          && m_lastBlocks[i].size() == block.size();
        hashes.push_back(same ? m_lastBlockHashes[i] : BlockHash(block));
        size += block.size();
    }
    const QByteArray content = FileKey(hashes, size);
    m_lastBlocks = job.fileBlocks;
    m_lastBlockHashes = std::move(hashes);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto note = m_files.find(job.fileKey);
    // The file may have been noted again or forgotten while it was hashed; the result then belongs
    // to no one.
    if (note != m_files.end() && note->serial == job.fileSerial) {
        note->content = content;
        note->pending = false;
    }
}

// Needs m_mutex held. Tells whether item `i` still waits for this very job: not released, not
// settled, and not handed in again under a later serial. It must be asked again after each time
// the lock was given up.
bool UndoStoreWriter::WaitedLocked(const Job &job, size_t i) const
{
    if (job.items[i].id == 0)
        return false;
    const auto known = m_ids.find(job.items[i].id);
    return known != m_ids.end() && known->second.queued && known->second.serial == job.serial;
}

void UndoStoreWriter::StoreNow(Job &job)
{
    const Items &items = job.items;
    // The bytes of each item (box records are made here) and their keys.
    std::vector<QByteArray> bytes;
    std::vector<QByteArray> keys;
    bytes.reserve(items.size());
    keys.reserve(items.size());
    for (const Item &item : items) {
        // Made without the lock, since building and hashing records takes time. An item that gives
        // no bytes gets an empty key and is failed below.
        bytes.push_back(item.id != 0 ? item.Bytes() : QByteArray());
        keys.push_back(bytes.back().isEmpty() ? QByteArray() : ContentKey(bytes.back()));
    }
    // What the store holds already takes another holder; the rest is
    // written, each content once: a large item (a picture) in a file of its
    // own, the small ones (box records) together in one.
    std::vector<std::vector<size_t>> packs(1);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Keys already placed in this job. A second item with the same bytes goes in no pack; it
        // stays queued until WritePack finds it by its key.
        std::unordered_set<QByteArray, ContentKeyHash> fresh;
        for (size_t i = 0; i < items.size(); ++i) {
            if (keys[i].isEmpty()) {
                if (items[i].id != 0 && WaitedLocked(job, i))
                    FailLocked(items[i].id, QStringLiteral("The undo store's item could not be made."));
                continue;
            }
            const auto held = m_contents.find(keys[i]);
            if (held != m_contents.end()) {
                // Released while it waited: nothing to hold.
                if (!WaitedLocked(job, i))
                    continue;
                Kept &known = m_ids.at(items[i].id);
                ++held->second.holders;
                known.content = keys[i];
                known.queued = false;
            } else if (!fresh.count(keys[i])) {
                fresh.insert(keys[i]);
                // A picture of 20 KB is over the 16 KB bound and gets its own pack, while a box
                // record of 20 KB, which has a maker, joins the small items in the first.
                if (bytes[i].size() >= kOwnFile && !items[i].maker)
                    packs.push_back({i});
                else
                    packs.front().push_back(i);
            }
        }
    }
    // Items whose content was stored already can be read now, before the packs are written.
    m_changed.notify_all();
    for (const std::vector<size_t> &pack : packs)
        if (!pack.empty())
            WritePack(job, bytes, keys, pack);
}

// Writes one pack, then enters its contents and settles the items waiting for them. Nothing is
// entered before the file is complete, so a reader never gets a place in a half-written pack.
void UndoStoreWriter::WritePack(const Job &job, const std::vector<QByteArray> &bytes,
                                const std::vector<QByteArray> &keys, const std::vector<size_t> &pack)
{
    const Items &items = job.items;
    QString name;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        name = QStringLiteral("pack-%1.bin").arg(m_nextPack++);
    }
    // The pack is made new in the store's own folder, never through a link:
    // a name taken already, a link at the folder's place or a folder not
    // ours is no place for it.
    QString text;
    const int dir = OpenUndoFolder(m_folder, m_ownNames, true);
    const QByteArray file = QFile::encodeName(name);
    const int fd = dir < 0 ? -1 : CreateUndoFile(dir, file);
    bool written = fd >= 0;
    if (!written) {
        text = dir < 0 ? UndoFolderRefusal(m_folder, errno) : UndoFileRefusal(name, errno);
    } else {
        // The items go out gathered in runs of a few hundred KB: a pack of
        // a level where every box changed holds a record a box, and a write
        // a record kept the store's thread in the kernel for milliseconds.
        constexpr size_t kRun = 256 * 1024;
        // Kept between packs so that its memory is used again; this thread alone uses it.
        std::vector<char> &run = m_run;
        run.reserve(kRun);
        run.clear();
        const auto flush = [&] {
            const bool ok = WriteToDescriptor(fd, run.data(), qint64(run.size()));
            run.clear();
            return ok;
        };
        for (size_t i : pack) {
            const QByteArray &item = bytes[i];
            // With 200 KB gathered, an item of 100 KB would pass the 256 KB run, so the 200 KB go
            // out first.
            if (run.size() + size_t(item.size()) > kRun && !flush()) {
                written = false;
                break;
            }
            // A large item goes out directly, without a copy. The test above has by then written
            // whatever was gathered, so the file keeps the order of `pack`, on which the offsets
            // below depend.
            if (size_t(item.size()) >= kRun) {
                if (!(written = WriteToDescriptor(fd, item)))
                    break;
                continue;
            }
            run.insert(run.end(), item.constData(), item.constData() + item.size());
        }
        written = written && flush();
        // Kept before close, which may replace the write's error. A close that fails counts as a
        // failed write too, since some errors show only there; the file is then removed.
        const int code = errno;
        if (::close(fd) != 0 || !written) {
            text = SystemText(written ? errno : code);
            written = false;
            ::unlinkat(dir, file.constData(), 0);
        }
    }
    if (dir >= 0)
        ::close(dir);
    bool failed = false;
    QStringList remove;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        qint64 offset = 0;
        // Offsets follow from the order written: items of 100, 50 and 200 bytes lie at 0, 100 and
        // 150, in a pack of 350. Holders start at 0 and are counted below.
        for (size_t i : pack) {
            if (written)
                m_contents.insert_or_assign(keys[i], Content{name, offset, bytes[i].size(), 0});
            offset += bytes[i].size();
        }
        if (written) {
            m_packs.insert(name, Pack{int(pack.size()), offset, 0});
            m_stored += offset;
        }
        // Every item of these contents (the same bytes may come twice).
        std::unordered_set<QByteArray, ContentKeyHash> inPack;
        // Matching by key over all of the job's items also reaches those whose bytes equal a
        // packed item's but were not packed themselves.
        for (size_t i : pack)
            inPack.insert(keys[i]);
        for (size_t i = 0; i < items.size(); ++i) {
            if (!inPack.count(keys[i]) || !WaitedLocked(job, i))
                continue;
            if (!written) {
                FailLocked(items[i].id, text);
                failed = true;
                continue;
            }
            Kept &known = m_ids.at(items[i].id);
            ++m_contents[keys[i]].holders;
            known.content = keys[i];
            known.queued = false;
        }
        // Contents whose every number was released while they were written
        // belong to no one.
        for (size_t i : pack) {
            const auto c = m_contents.find(keys[i]);
            // Contents still at 0 holders lost their numbers during the write. Once the last of
            // them is dead the whole pack goes, after the lock is given up.
            if (written && c != m_contents.end() && c->second.holders == 0) {
                QString gone;
                DeadLocked(keys[i], &gone);
                if (!gone.isEmpty())
                    remove << gone;
            }
        }
    }
    for (const QString &name : remove)
        RemovePack(name);
    if (!failed)
        return;
    // Reached only when an item still waited for failed. The callback runs on this thread without
    // m_mutex, but with m_busy set: it must not call Stop or Drain, which would wait for this very
    // job to end.
    m_failure = true;
    if (m_failed)
        m_failed();
}

}  // namespace rf
