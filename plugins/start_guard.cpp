#include "plugins/start_guard.h"

#include "platform/user_settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <signal.h>

namespace rf::plugins {

namespace {

// The per-user settings section of the marks, one key per library file name:
//   "iniciando;<process id>;<file size>;<file time>"  being started
//   "omitido;<file size>;<file time>"                 skipped at the last start
const QString kSection = QStringLiteral("PluginStart");
const QString kStarting = QStringLiteral("iniciando");
const QString kSkipped = QStringLiteral("omitido");

QString KeyOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// What tells a changed file from the one that was being started.
QString FileStamp(const QString &path)
{
    const QFileInfo fi(path);
    return QString::number(fi.size()) + QLatin1Char(';')
           + QString::number(fi.lastModified().toMSecsSinceEpoch());
}

bool ProcessRuns(qint64 pid)
{
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

bool StartGuard::SkipAtStart(const QString &path)
{
    const QString key = KeyOf(path);
    const QStringList mark = UserSettings::get(kSection, key).split(QLatin1Char(';'));
    if (mark.size() != 4 || mark[0] != kStarting)
        return false;
    // Another instance starting it right now is no crash.
    if (ProcessRuns(mark[1].toLongLong()))
        return false;
    const QString stamp = FileStamp(path);
    if (mark[2] + QLatin1Char(';') + mark[3] != stamp)
        return false;
    UserSettings::set(kSection, key, kSkipped + QLatin1Char(';') + stamp);
    return true;
}

StartGuard::StartGuard(const QString &path) : m_key(KeyOf(path))
{
    UserSettings::set(kSection, m_key,
                      kStarting + QLatin1Char(';') + QString::number(QCoreApplication::applicationPid())
                          + QLatin1Char(';') + FileStamp(path));
}

StartGuard::~StartGuard()
{
    UserSettings::remove(kSection, m_key);
}

} // namespace rf::plugins
