#include "platform/paths.h"

#include "platform/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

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
    if (!env.isEmpty())
        return stripTrailing(QDir::cleanPath(QDir(env).absolutePath()));
    if (QCoreApplication::instance())
        return stripTrailing(QCoreApplication::applicationDirPath());
    return stripTrailing(QDir::currentPath());
}

QString Paths::configFolder() { return perUser("XDG_CONFIG_HOME", ".config"); }
QString Paths::dataFolder() { return perUser("XDG_DATA_HOME", ".local/share"); }
QString Paths::stateFolder() { return perUser("XDG_STATE_HOME", ".local/state"); }

QString Paths::instanceTempFolder()
{
    // Removed with its contents when the program exits (static destruction).
    static std::unique_ptr<QTemporaryDir> dir;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (!dir || !dir->isValid() || !QFileInfo::exists(dir->path())) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1String("/ramifloxia-XXXXXX"));
        dir->setAutoRemove(true);
    }
    return dir->isValid() ? stripTrailing(dir->path()) : systemTempFolder();
}

QString Paths::systemTempFolder() { return stripTrailing(QDir::tempPath()); }

bool Paths::isWritableFolder(const QString &folder)
{
    const QFileInfo fi(folder);
    return fi.isDir() && fi.isWritable();
}

QString Paths::writableProgramFile(const QString &name, ProgramFileKind kind)
{
    const QString program = programFolder();
    QString folder;
    if (isWritableFolder(program))
        folder = program;
    else if (kind == ProgramFileKind::Settings)
        folder = configFolder();
    else
        folder = stateFolder();
    return IniFile::resolveCase(folder + QLatin1Char('/') + name);
}

QString Paths::programFile(const QString &relative)
{
    QString rel = relative;
    rel.replace(u'\\', u'/');
    // Resolve each component's letter case in turn.
    QString path = programFolder();
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts)
        path = IniFile::resolveCase(path + QLatin1Char('/') + part);
    return path;
}

} // namespace rf
