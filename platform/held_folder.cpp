/*
 * Clears and creates folders through open descriptors and the "at" system calls, so a folder
 * renamed or swapped under its path does not redirect the work. RemoveFolderAt opens a folder by
 * name and passes it to RemoveHeldFolder, which empties it through the recursive RemoveContents
 * and drops its name only if NameLeadsTo still finds the same folder there. MakeHeldFolder returns
 * a descriptor that the caller owns and can hand to LockHeldFolder or RemoveHeldFolder.
 */
#include "platform/held_folder.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSysInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <vector>

namespace rf {
namespace {

// Folders nested deeper than this are not gone into (a tree planted to use
// up the descriptors or the stack is left where it is too deep).
constexpr int kMaxDepth = 64;

// Goes on past an entry it cannot remove, so false means that something may be left, not that
// nothing was removed. `disk` is the device of the top folder, passed down unchanged; `dir` stays
// open for the caller.
bool RemoveContents(int dir, dev_t disk, int depth)
{
    // The names first: the folder is not changed while it is read.
    std::vector<QByteArray> names;
    // closedir also closes the descriptor it was given, so the listing gets a duplicate and `dir`
    // stays usable below. The duplicate shares its read position with `dir`, hence the rewind.
    const int listFd = ::dup(dir);
    if (listFd < 0)
        return false;
    DIR *list = ::fdopendir(listFd);
    if (!list) {
        ::close(listFd);
        return false;
    }
    ::rewinddir(list);
    while (const dirent *e = ::readdir(list)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(list);
    bool empty = true;
    for (const QByteArray &name : names) {
        struct stat st {};
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that vanished since the listing counts as removed; any other error means
            // the folder may not be empty.
            empty = empty && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            // A file, a link (removed itself, never followed), a pipe.
            if (::unlinkat(dir, name.constData(), 0) != 0 && errno != ENOENT)
                empty = false;
            continue;
        }
        // The top folder has depth 0, so a folder at depth 64 still loses its files but keeps its
        // subfolders. Each level keeps a descriptor open while the levels below it are cleared.
        if (st.st_dev != disk || depth >= kMaxDepth) {
            empty = false;
            continue;
        }
        const int sub = ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened {};
        // What was opened is what was looked at (not swapped in between).
        if (sub < 0 || ::fstat(sub, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
            if (sub >= 0)
                ::close(sub);
            empty = false;
            continue;
        }
        const bool cleared = RemoveContents(sub, disk, depth + 1);
        ::close(sub);
        // AT_REMOVEDIR takes only an empty folder, so it is not tried when something was left
        // inside.
        if (!cleared || ::unlinkat(dir, name.constData(), AT_REMOVEDIR) != 0)
            empty = false;
    }
    return empty;
}

} // namespace

bool RemoveFolderContents(int dir)
{
    struct stat st {};
    if (dir < 0 || ::fstat(dir, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return RemoveContents(dir, st.st_dev, 0);
}

bool NameLeadsTo(int parent, const QByteArray &name, int held)
{
    struct stat named {}, open {};
    // Device and inode together identify a folder, whatever name it goes by.
    return parent >= 0 && held >= 0 && ::fstatat(parent, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && ::fstat(held, &open) == 0 && S_ISDIR(named.st_mode) && named.st_dev == open.st_dev
           && named.st_ino == open.st_ino;
}

bool RemoveHeldFolder(int parent, const QByteArray &name, int held)
{
    if (!RemoveFolderContents(held))
        return false;
    // The name is compared after the clearing, which can take long enough for the entry to be
    // replaced.
    return NameLeadsTo(parent, name, held) && ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

bool RemoveFolderAt(int parent, const QByteArray &name)
{
    const int dir = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    struct stat st {};
    const bool ours = ::fstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    const bool removed = ours && RemoveHeldFolder(parent, name, dir);
    ::close(dir);
    return removed;
}

int MakeHeldFolder(int parent, const QByteArray &prefix, QByteArray *name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; parent >= 0 && attempt < 100; ++attempt) {
        QByteArray n = prefix;
        // `sizeof letters` is 63 with the closing zero byte, so the index runs from 0 to 61 and
        // never picks that byte.
        for (int i = 0; i < 6; ++i)
            n += letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
        if (::mkdirat(parent, n.constData(), 0700) != 0) {
            // Only a name already taken is worth another try; other errors end the search at once.
            if (errno == EEXIST)
                continue;
            return -1;
        }
        const int dir = ::openat(parent, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        // The mask 077 covers every group and other permission, so a single such bit rejects the
        // folder.
        if (dir < 0 || ::fstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
            || (st.st_mode & 077) != 0) {
            if (dir >= 0)
                ::close(dir);
            return -1;
        }
        *name = n;
        return dir;
    }
    return -1;
}

int LockHeldFolder(int dir)
{
    // O_EXCL makes an existing lock file a failure, even one that no process holds locked.
    const int fd = ::openat(dir, kHeldFolderLock, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    const QByteArray info = QByteArray::number(qint64(::getpid())) + '\n'
                            + (QCoreApplication::instance() ? QCoreApplication::applicationName().toUtf8()
                                                            : QByteArray())
                            + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    // The lock rests on flock and not on this text, so a failed write does not change the result.
    [[maybe_unused]] const ssize_t written = ::write(fd, info.constData(), size_t(info.size()));
    // The caller must keep this descriptor open, since closing it releases the lock.
    return fd;
}

} // namespace rf
