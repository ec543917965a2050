/*
 * Answers questions about the user, computer, folders and pointer from the environment, the
 * password database, Qt and rf::Paths, keeping no state of its own between calls.
 */
#include "platform/system_info.h"

#include "platform/file_names.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace modMisc {

int16_t GetPlatformId()
{
    return 2;
}

} // namespace modMisc

namespace pobos {
namespace {

QString withoutTrailingSlash(QString p)
{
    // The size test keeps the root "/" whole, while "/usr//" loses both slashes.
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

} // namespace

bool IsWinNT()
{
    return modMisc::GetPlatformId() == 2;
}

QString CurrentUserName()
{
    // USER wins over LOGNAME; an empty variable counts as unset.
    for (const char *var : {"USER", "LOGNAME"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty())
            return v;
    }
    struct passwd pw;
    struct passwd *found = nullptr;
    char buffer[4096];
    // A user id without an entry also returns 0, with `found` left null, so both are tested.
    if (getpwuid_r(geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString(QLatin1String(""));
}

QString CurrentComputerName()
{
    return QSysInfo::machineHostName();
}

QString WindowsFolder()
{
    return withoutTrailingSlash(QLibraryInfo::path(QLibraryInfo::PrefixPath));
}

QString SystemFolder()
{
    return withoutTrailingSlash(QLibraryInfo::path(QLibraryInfo::LibrariesPath));
}

QString TempFolder()
{
    return AddBackslash(rf::Paths::systemTempFolder());
}

int32_t CursorX()
{
    // The cast gives null without an application and for a console-only one.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return -1;
    return QCursor::pos().x();
}

int32_t CursorY()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return -1;
    // Read separately from CursorX(), so the pointer may move between the two calls.
    return QCursor::pos().y();
}

} // namespace pobos
