#include "platform/paths.h"

#include "platform/held_folder.h"
#include "platform/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace rf {
namespace {

constexpr const char *kSubfolder = "ramifloxia";

// $VAR when it holds an absolute path, else $HOME/fallback (the XDG rule).
QString xdgBase(const char *var, const char *fallback)
{
    const QString v = qEnvironmentVariable(var);
    if (!v.isEmpty() && QDir::isAbsolutePath(v))
        return QDir::cleanPath(v);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback));
}

QString perUser(const char *var, const char *fallback)
{
    const QString path = xdgBase(var, fallback) + QLatin1Char('/') + QLatin1String(kSubfolder);
    QDir().mkpath(path);
    return path;
}

QString stripTrailing(QString p)
{
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

} // namespace

QString Paths::programFolder()
{
    const QString env = qEnvironmentVariable("RAMIFLOXIA_PROGRAM_DIR");
    if (!env.isEmpty()) {
        // An absolute name stands for the same folder at every call, so the
        // last one is kept with its answer; a relative one depends on the
        // current folder and is made absolute each time.
        thread_local QString lastName, lastFolder;
        if (env == lastName)
            return lastFolder;
        const QString folder = stripTrailing(QDir::cleanPath(QDir(env).absolutePath()));
        if (QDir::isAbsolutePath(env)) {
            lastName = env;
            lastFolder = folder;
        }
        return folder;
    }
    if (QCoreApplication::instance()) {
        // The executable's folder: Qt finds the executable once and keeps
        // its path for the run, so the folder is found once too.
        static const QString folder = stripTrailing(QCoreApplication::applicationDirPath());
        return folder;
    }
    return stripTrailing(QDir::currentPath());
}

QString Paths::configFolder() { return perUser("XDG_CONFIG_HOME", ".config"); }
QString Paths::dataFolder() { return perUser("XDG_DATA_HOME", ".local/share"); }
QString Paths::stateFolder() { return perUser("XDG_STATE_HOME", ".local/state"); }

namespace {

constexpr const char *kInstancePrefix = "ramifloxia-";
constexpr const char *kInstanceLock = kHeldFolderLock;
// The scanner plug-in's private folders, which hold the same lock while
// the instance that made them runs.
constexpr const char *kScannerPrefix = "qzmtwain-";

// The instance's private folder: made new in the temporary folder and held
// open for the run; everything the program does there goes through `fd`,
// never through its name again. Removed, through `fd`, at exit (static
// destruction): its name goes only while it still leads to that folder.
struct InstanceFolder
{
    QString path;     // as made, for messages and for telling it by name
    QByteArray name;  // its name in the temporary folder
    int parent = -1;  // the temporary folder, as opened when it was made
    int fd = -1;
    int lock = -1;

    ~InstanceFolder()
    {
        if (fd >= 0)
            RemoveHeldFolder(parent, name, fd);
        for (int *f : {&lock, &fd, &parent})
            if (*f >= 0)
                ::close(*f);
    }

    // The folder `dir` (just made and opened) held in place of the one
    // before, with its lock.
    void Hold(int dir)
    {
        if (lock >= 0)
            ::close(lock);
        if (fd >= 0)
            ::close(fd);
        fd = dir;
        lock = LockHeldFolder(fd);
    }

    void Make()
    {
        if (parent >= 0)
            ::close(parent);
        const QString temp = QDir::tempPath();
        parent = ::open(QFile::encodeName(temp).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A new name of its own: made here, never one found.
        const int dir = MakeHeldFolder(parent, kInstancePrefix, &name);
        if (dir < 0)
            return;
        Hold(dir);
        path = stripTrailing(QDir::cleanPath(temp)) + QLatin1Char('/') + QFile::decodeName(name);
    }

    // A descriptor of the folder while its name leads to it; made again at
    // its name when nothing stands there any more (a cleaner of the
    // temporary folder removed it); -1 (ELOOP) while something else stands
    // there: nothing is done through that name.
    int Open()
    {
        // Made at the first use (tried again while it could not be made).
        if (fd < 0)
            Make();
        if (fd < 0) {
            errno = ENOENT;
            return -1;
        }
        if (NameLeadsTo(parent, name, fd))
            return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        struct stat st {};
        if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
            errno = ELOOP;
            return -1;
        }
        // Moved away rather than removed: what it holds is given up with it.
        RemoveFolderContents(fd);
        if (::mkdirat(parent, name.constData(), 0700) != 0) {
            errno = ELOOP;
            return -1;
        }
        const int dir = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat made {};
        if (dir < 0 || ::fstat(dir, &made) != 0 || !S_ISDIR(made.st_mode) || made.st_uid != ::geteuid()
            || (made.st_mode & 077) != 0) {
            if (dir >= 0)
                ::close(dir);
            errno = ELOOP;
            return -1;
        }
        Hold(dir);
        return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
};

std::mutex g_instanceLock;

InstanceFolder &Instance()
{
    static InstanceFolder folder;
    return folder;
}

} // namespace

QString Paths::instanceTempFolder()
{
    std::lock_guard<std::mutex> guard(g_instanceLock);
    InstanceFolder &folder = Instance();
    // Made on first use (and again when it went), checked each time.
    const int fd = folder.Open();
    if (fd >= 0)
        ::close(fd);
    // No fall-back to the shared temporary folder: names there could be
    // guessed and taken by someone else first.
    return folder.fd >= 0 ? folder.path : QString();
}

int Paths::openInstanceTempFolder()
{
    std::lock_guard<std::mutex> guard(g_instanceLock);
    return Instance().Open();
}

bool Paths::isInstanceTempFolder(const QString &path)
{
    std::lock_guard<std::mutex> guard(g_instanceLock);
    const InstanceFolder &folder = Instance();
    return !folder.path.isEmpty() && stripTrailing(QDir::cleanPath(path)) == folder.path;
}

int Paths::removeStaleInstanceFolders()
{
    return removeStaleInstanceFolders(QDir::tempPath());
}

int Paths::removeStaleInstanceFolders(const QString &folder)
{
    // This instance's own folder is told by what it is, not by its name.
    struct stat own {};
    bool ownKnown = false;
    {
        const QString made = instanceTempFolder();
        std::lock_guard<std::mutex> guard(g_instanceLock);
        ownKnown = !made.isEmpty() && Instance().fd >= 0 && ::fstat(Instance().fd, &own) == 0;
    }
    const int parent = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return 0;
    // The shared temporary folder may hold thousands of entries: only the
    // names are read, and only the folders named as ours are looked at.
    std::vector<QByteArray> names;
    if (const int listFd = ::dup(parent); listFd >= 0) {
        if (DIR *dir = ::fdopendir(listFd)) {
            while (const dirent *e = ::readdir(dir)) {
                const char *name = e->d_name;
                if (std::strncmp(name, kInstancePrefix, std::strlen(kInstancePrefix)) == 0
                    || std::strncmp(name, kScannerPrefix, std::strlen(kScannerPrefix)) == 0)
                    names.emplace_back(name);
            }
            ::closedir(dir);
        } else {
            ::close(listFd);
        }
    }
    int removed = 0;
    for (const QByteArray &name : names) {
        // Only real folders of this user, each opened by itself; never one
        // reached through a link.
        const int dir = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0)
            continue;
        struct stat st {};
        if (::fstat(dir, &st) != 0 || st.st_uid != ::geteuid()
            || (ownKnown && st.st_dev == own.st_dev && st.st_ino == own.st_ino)) {
            ::close(dir);
            continue;
        }
        bool stale = false;
        const int lock = ::openat(dir, kInstanceLock, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat lockSt {};
        if (lock >= 0) {
            // The lock of a running instance is held (its own, or the
            // QLockFile of the scanner's folder); that of an instance that
            // ended without cleaning up is not. Held here while the folder
            // goes.
            stale = ::fstat(lock, &lockSt) == 0 && S_ISREG(lockSt.st_mode) && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        } else if (errno == ENOENT) {
            // A folder without the lock (made before locks were kept): left
            // alone for a day, which no running instance goes without writing.
            stale = ::time(nullptr) - st.st_mtime > 24 * 3600;
        }
        if (stale && RemoveHeldFolder(parent, name, dir))
            ++removed;
        if (lock >= 0)
            ::close(lock);
        ::close(dir);
    }
    ::close(parent);
    return removed;
}

QString Paths::systemTempFolder() { return stripTrailing(QDir::tempPath()); }

bool Paths::isWritableFolder(const QString &folder)
{
    const QFileInfo fi(folder);
    return fi.isDir() && fi.isWritable();
}

QString Paths::writableProgramFile(const QString &name, ProgramFileKind kind)
{
    return findWritableProgramFile(name, kind).path;
}

FoundFile Paths::findWritableProgramFile(const QString &name, ProgramFileKind kind)
{
    const QString program = programFolder();
    // One look at the program folder tells whether it is a folder (as
    // isWritableFolder asks) and gives the stamp that tells whether its
    // kept listing, for the letter case of the name, still holds.
    const FileStamp programStamp = StampOfFolder(program);
    if (programStamp.valid && ::access(QFile::encodeName(program).constData(), W_OK) == 0)
        return IniFile::find(program, name, &programStamp);
    return IniFile::find(kind == ProgramFileKind::Settings ? configFolder() : stateFolder(), name);
}

QString Paths::programFile(const QString &relative)
{
    QString rel = relative;
    rel.replace(u'\\', u'/');
    // A path that exists as written needs no letter case resolved.
    const QString folder = programFolder();
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    const QString whole = parts.isEmpty() ? folder : folder + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    if (QFileInfo::exists(whole))
        return whole;
    // Resolve each component's letter case in turn.
    QString path = folder;
    for (const QString &part : parts)
        path = IniFile::resolveCase(path + QLatin1Char('/') + part);
    return path;
}

} // namespace rf
