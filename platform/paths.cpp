#include "platform/paths.h"

#include "platform/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QLockFile>
#include <QTemporaryDir>

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>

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
constexpr const char *kInstanceLock = "instance.lock";
// The scanner plug-in's private folders, which hold the same lock while
// the instance that made them runs.
constexpr const char *kScannerPrefix = "qzmtwain-";

// The private folder and the lock that tells it belongs to a running
// instance; destroyed (folder removed) in this order at exit.
struct InstanceFolder
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QLockFile> lock;
};

} // namespace

QString Paths::instanceTempFolder()
{
    // Removed with its contents when the program exits (static destruction).
    // The lock inside it is held while this instance runs, so a later start
    // can tell the folder of a crashed instance from a running one's.
    static InstanceFolder folder;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (!folder.dir || !folder.dir->isValid() || !QFileInfo::exists(folder.dir->path())) {
        folder.lock.reset();
        folder.dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/')
                                                     + QLatin1String(kInstancePrefix) + QLatin1String("XXXXXX"));
        folder.dir->setAutoRemove(true);
        if (folder.dir->isValid()) {
            folder.lock = std::make_unique<QLockFile>(folder.dir->filePath(QLatin1String(kInstanceLock)));
            folder.lock->setStaleLockTime(0);
            folder.lock->tryLock(0);
        }
    }
    // No fall-back to the shared temporary folder: names there could be
    // guessed and taken by someone else first.
    return folder.dir->isValid() ? stripTrailing(folder.dir->path()) : QString();
}

int Paths::removeStaleInstanceFolders()
{
    return removeStaleInstanceFolders(QDir::tempPath());
}

int Paths::removeStaleInstanceFolders(const QString &folder)
{
    const QString own = instanceTempFolder();
    int removed = 0;
    // The shared temporary folder may hold thousands of entries: only the
    // names are read, and only the folders named as ours are looked at.
    QFileInfoList entries;
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent *e = ::readdir(dir)) {
            const char *name = e->d_name;
            if (std::strncmp(name, kInstancePrefix, std::strlen(kInstancePrefix)) == 0
                || std::strncmp(name, kScannerPrefix, std::strlen(kScannerPrefix)) == 0)
                entries << QFileInfo(folder + QLatin1Char('/') + QFile::decodeName(name));
        }
        ::closedir(dir);
    }
    for (const QFileInfo &fi : entries) {
        // Only real folders of this user; never one reached through a link.
        if (fi.isSymLink() || !fi.isDir() || fi.ownerId() != uint(getuid()))
            continue;
        const QString path = fi.absoluteFilePath();
        if (!own.isEmpty() && QFileInfo(own).absoluteFilePath() == path)
            continue;
        const QString lockPath = path + QLatin1Char('/') + QLatin1String(kInstanceLock);
        bool stale = false;
        if (QFileInfo::exists(lockPath)) {
            // The lock of a running instance cannot be taken; that of an
            // instance that ended without cleaning up can.
            QLockFile l(lockPath);
            l.setStaleLockTime(0);
            stale = l.tryLock(0);
            if (stale)
                l.unlock();
        } else {
            // A folder without the lock (made before locks were kept): left
            // alone for a day, which no running instance goes without writing.
            stale = fi.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 3600;
        }
        if (stale && QDir(path).removeRecursively())
            ++removed;
    }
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
