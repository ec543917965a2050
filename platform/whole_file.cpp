#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rf {

namespace {

bool Refused(const QString &path, WriteError *error)
{
    if (CheckWriteTarget(path) != WriteTarget::NotRegular)
        return false;
    if (error)
        *error = {WriteFailure::NotRegular, QString(), IsDanglingLink(path)};
    return true;
}

// The system's own words for an error number.
QString SystemText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

bool Failed(WriteError *error, const QString &systemText)
{
    if (error)
        *error = {WriteFailure::System, systemText};
    return false;
}

// Writes the new temporary file `fd` (named `temp`) with `fill`, flushed
// to the disk first when `sync`, and closes it; on a failure the file is
// removed and the first failure told (the write's, else the close's).
bool FillAndClose(int fd, const QByteArray &temp, const std::function<bool(int)> &fill, bool sync,
                  WriteError *error)
{
    errno = 0;
    const bool written = fill(fd) && (!sync || ::fsync(fd) == 0);
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (written && closed)
        return true;
    const int why = written ? errno : writeError;
    ::unlink(temp.constData());
    return Failed(error, why != 0 ? SystemText(why) : QString());
}

bool WriteAndClose(int fd, const QByteArray &temp, const QByteArray &bytes, bool sync, WriteError *error)
{
    return FillAndClose(fd, temp, [&bytes](int to) { return WriteToDescriptor(to, bytes); }, sync, error);
}

// The file a whole-file write of `path` writes: the writer puts its
// temporary file beside the file a link leads to.
QFileInfo WrittenFile(const QString &path)
{
    const QFileInfo info(path);
    return QFileInfo(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
}

// Whether `name` is a temporary name of a whole-file write of `base`: the
// name, a dot and six letters.
bool IsTemporaryNameOf(const QByteArray &name, const QByteArray &base)
{
    constexpr qsizetype kLetters = 6;
    if (name.size() != base.size() + 1 + kLetters || !name.startsWith(base) || name.at(base.size()) != '.')
        return false;
    bool lower = false, upperPastFirst = false;
    for (qsizetype i = base.size() + 1; i < name.size(); ++i) {
        const char c = name.at(i);
        const bool isUpper = c >= 'A' && c <= 'Z';
        if (!(isUpper || (c >= 'a' && c <= 'z')))
            return false;
        lower = lower || !isUpper;
        upperPastFirst = upperPastFirst || (isUpper && i > base.size() + 1);
    }
    // A word the user may have given a copy of the file ("backup", "Backup",
    // "BACKUP") is kept: the writer's random letters nearly always mix both
    // cases past the first one, and a few such files left beside a document
    // cost less than one copy of the user's removed.
    return lower && upperPastFirst;
}

// A lock on the folder of whole-file writes, held for one scope: each
// write holds it shared while it makes, writes and renames its temporary
// file (the writer names that file, and lets go of it, for a moment before
// it takes the target's place); the clean-up takes it alone, without
// waiting, and leaves the folder as it is when a write is under way there.
class FolderLock
{
public:
    FolderLock(const QByteArray &folder, int operation)
        : m_fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd < 0)
            return;
        int r;
        while ((r = ::flock(m_fd, operation)) != 0 && errno == EINTR) {
        }
        m_held = r == 0;
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    int fd() const { return m_fd; }
    bool held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

} // namespace

int RemoveLeftoverTemporaries(const QString &path)
{
    const QFileInfo target = WrittenFile(path);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const QByteArray base = QFile::encodeName(target.fileName());
    if (base.isEmpty())
        return 0;
    // While a write is under way in the folder, its file is no litter.
    const FolderLock alone(folder, LOCK_EX | LOCK_NB);
    if (!alone.held())
        return 0;
    DIR *dir = ::fdopendir(::dup(alone.fd()));
    if (!dir)
        return 0;
    const int dirFd = ::dirfd(dir);
    int removed = 0;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (!IsTemporaryNameOf(name, base))
            continue;
        // Opened without following a link and without waiting on a FIFO;
        // only a regular file of this user is looked at further.
        const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat open {}, named {};
        const bool ours = ::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && open.st_uid == ::geteuid();
        // A file someone holds locked is left too.
        if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == open.st_dev
            && named.st_ino == open.st_ino && ::unlinkat(dirFd, e->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

WriteTarget CheckWriteTarget(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // stat follows links: a link to a regular file is that file.
    if (::stat(native.constData(), &st) == 0)
        return S_ISREG(st.st_mode) ? WriteTarget::Regular : WriteTarget::NotRegular;
    // The name exists but leads nowhere (a dangling or looping link): what
    // it would make is not the user's choice. (A regular file found here
    // was made between the two looks, by another writer of the same name.)
    if (::lstat(native.constData(), &st) == 0)
        return S_ISREG(st.st_mode) ? WriteTarget::Regular : WriteTarget::NotRegular;
    // Missing, or the folder cannot be searched: the write itself tells.
    return WriteTarget::New;
}

bool WriteWholeFile(const QString &path, const char *data, qint64 size, WriteError *error)
{
    if (Refused(path, error))
        return false;
    RemoveLeftoverTemporaries(path);
    // The folder is held (shared) from the temporary file's making to its
    // taking the target's place, so that another instance's clean-up (as
    // above) leaves it alone.
    const FolderLock writing(QFile::encodeName(WrittenFile(path).absolutePath()), LOCK_SH);
    QSaveFile f(path);
    if (!(f.open(QIODevice::WriteOnly) && f.write(data, size) == size && f.commit()))
        return Failed(error, f.errorString());
    if (error)
        *error = {};
    return true;
}

int RenameNoReplace(const QString &from, const QString &to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without the flag: link() never replaces a name either.
    if (::link(a.constData(), b.constData()) != 0)
        return errno;
    ::unlink(a.constData());
    return 0;
}

int NewFileBeside(const QString &path, QByteArray *name)
{
    // The permissions a new file of the user gets (0666 less the umask).
    const QString folder = QFileInfo(path).absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = QFile::encodeName(folder + QStringLiteral("/.write-")
                                  + QString::number(QRandomGenerator::global()->generate64(), 36));
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool IsSymbolicLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsDanglingLink(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    return ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(native.constData(), &st) != 0
           && (errno == ENOENT || errno == ELOOP || errno == ENOTDIR);
}

bool WriteWholeFileInPlaceOfLink(const QString &path, const QByteArray &bytes, WriteError *error)
{
    if (!IsSymbolicLink(path))
        return WriteWholeFile(path, bytes, error);
    // The bytes go to a new file beside the link, which then takes the
    // link's name: rename() replaces the link, not the file it leads to.
    QByteArray temp;
    const int fd = NewFileBeside(path, &temp);
    if (fd < 0)
        return Failed(error, SystemText(errno));
    if (!WriteAndClose(fd, temp, bytes, true, error))
        return false;
    if (std::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const int why = errno;
        ::unlink(temp.constData());
        return Failed(error, SystemText(why));
    }
    if (error)
        *error = {};
    return true;
}

bool WriteToDescriptor(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool WriteWholeFileUnsynced(const QString &path, const QByteArray &bytes, WriteError *error)
{
    return WriteWholeFileUnsynced(path, [&bytes](int fd) { return WriteToDescriptor(fd, bytes); }, error);
}

bool WriteWholeFileUnsynced(const QString &path, const std::function<bool(int fd)> &fill, WriteError *error)
{
    if (Refused(path, error))
        return false;
    // The temporary file beside the target is named and made in one step
    // (mode 0600, as a temporary file is).
    QByteArray temp = QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/.write-XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Failed(error, SystemText(errno));
    if (!FillAndClose(fd, temp, fill, false, error))
        return false;
    // The old file goes first: a rename over an existing file makes the
    // file system write the new one out to the disk at once (its guard
    // for files replaced by rename), the very wait these scratch files do
    // without. A reader still never sees half a file.
    const QByteArray target = QFile::encodeName(path);
    ::unlink(target.constData());
    if (std::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return Failed(error, QStringLiteral("The file could not be renamed to %1.").arg(path));
    }
    if (error)
        *error = {};
    return true;
}

} // namespace rf
