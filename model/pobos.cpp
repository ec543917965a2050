#include "model/pobos.h"

#include "model/modmisc.h"
#include "platform/message_service.h"
#include "platform/paths.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QPainter>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pobos {
namespace {

qsizetype lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

bool hasWildcard(const QString &name)
{
    return name.contains(u'*') || name.contains(u'?');
}

// Folder and name of a path whose separators may be either kind.
void splitPath(const QString &path, QString *folder, QString *name)
{
    QString p = path;
    p.replace(u'\\', u'/');
    const qsizetype i = p.lastIndexOf(u'/');
    if (i < 0) {
        *folder = QStringLiteral(".");
        *name = p;
    } else {
        *folder = i == 0 ? QStringLiteral("/") : p.left(i);
        *name = p.mid(i + 1);
    }
}

constexpr QDir::Filters kFileFilter = QDir::Files | QDir::Hidden | QDir::System;

bool truthValue(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && d == -1;
}

int channel(float v)
{
    return std::clamp(int(std::nearbyint(v)), 0, 255);
}

QString withoutTrailingSlash(QString p)
{
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

} // namespace

void PintarDegradado(QPainter &painter, const QSize &size, uint32_t topColor,
                     uint32_t bottomColor, int topRow)
{
    const float H = float(size.height());
    const float W = float(size.width());
    const float T = float(topRow);
    const float B = (H - T) / 64.0f;

    float r = float(topColor & 255);
    float g = float((topColor >> 8) & 255);
    float b = float((topColor >> 16) & 255);
    const float sr = (r - float(bottomColor & 255)) / 64.0f;
    const float sg = (g - float((bottomColor >> 8) & 255)) / 64.0f;
    const float sb = (b - float((bottomColor >> 16) & 255)) / 64.0f;

    const int width = int(std::nearbyint(W));
    float y = T;
    for (int k = 1; k <= 64; ++k) {
        const float next = y + B;
        const int y0 = int(std::nearbyint(y));
        const int y1 = int(std::nearbyint(next));
        if (y1 > y0 && width > 0)
            painter.fillRect(QRect(0, y0, width, y1 - y0), QColor(channel(r), channel(g), channel(b)));
        r -= sr;
        g -= sg;
        b -= sb;
        y = next;
    }
}

void PintarDegradado(QImage &target, uint32_t topColor, uint32_t bottomColor, int topRow)
{
    if (target.isNull())
        return;
    QPainter p(&target);
    PintarDegradado(p, target.size(), topColor, bottomColor, topRow);
}



bool IsWinNT()
{
    return modMisc::GetPlatformId() == 2;
}

QString CurrentUserName()
{
    for (const char *var : {"USER", "LOGNAME"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty())
            return v;
    }
    struct passwd pw;
    struct passwd *found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString(QLatin1String(""));
}

QString CurrentComputerName()
{
    return QSysInfo::machineHostName();
}

bool FileExists(const QString &path)
{
    const QString t = path.trimmed();
    if (t.isEmpty())
        return false;
    QString folder, name;
    splitPath(t, &folder, &name);
    if (name.isEmpty()) // a folder: true when it holds any file
        return !QDir(folder).entryList(kFileFilter).isEmpty();
    if (hasWildcard(name))
        return !QDir(folder).entryList({name}, kFileFilter).isEmpty();
    const QFileInfo fi(folder + QLatin1Char('/') + name);
    return fi.exists() && !fi.isDir();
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
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return -1;
    return QCursor::pos().x();
}

int32_t CursorY()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return -1;
    return QCursor::pos().y();
}

QString FileNameOf(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString FolderOf(const QString &path)
{
    const qsizetype i = lastSeparator(path);
    return i < 0 ? QString(QLatin1String("")) : path.left(i);
}

QString AddBackslash(const QString &path)
{
    if (path.endsWith(u'\\') || path.endsWith(u'/'))
        return path;
    const bool backslashes = path.contains(u'\\') && !path.contains(u'/');
    return path + (backslashes ? QLatin1Char('\\') : QLatin1Char('/'));
}

bool NotFlag(const QVariant &value)
{
    return !truthValue(value);
}

double RatioOf(double a, double b, double c)
{
    return a / (b * c);
}

QString ExtensionOf(const QString &fileName)
{
    const qsizetype i = fileName.lastIndexOf(u'.');
    return i < 0 ? QString(QLatin1String("")) : fileName.mid(i + 1);
}

int16_t CountOf(const QString &text, const QString &pattern)
{
    if (pattern.isEmpty())
        return 0;
    int count = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(pattern, from, Qt::CaseSensitive)) >= 0) {
        if (count < std::numeric_limits<int16_t>::max())
            ++count;
        ++from;
    }
    return int16_t(count);
}

bool KillFileSafe(const QString &path)
{
    QString folder, name;
    splitPath(path.trimmed(), &folder, &name);
    if (name.isEmpty())
        return false;
    if (!hasWildcard(name)) {
        const QFileInfo fi(folder + QLatin1Char('/') + name);
        if (fi.isDir())
            return false;
        return QFile::remove(fi.filePath());
    }
    const QDir dir(folder);
    const QStringList matches = dir.entryList({name}, kFileFilter);
    if (matches.isEmpty())
        return false;
    bool ok = true;
    for (const QString &m : matches)
        ok = QFile::remove(dir.filePath(m)) && ok;
    return ok;
}

QString BoolToStr(const QVariant &value)
{
    return truthValue(value) ? QStringLiteral("1") : QStringLiteral("0");
}

bool StrToBool(const QString &text)
{
    return text == QLatin1String("1");
}

QString FileTitleOf(const QString &path)
{
    if (path.isEmpty())
        return QString(QLatin1String(""));
    const QString name = lastSeparator(path) >= 0 ? FileNameOf(path) : path;
    if (!name.contains(u'.'))
        return name;
    return name.left(name.size() - ExtensionOf(name).size() - 1);
}

} // namespace pobos
