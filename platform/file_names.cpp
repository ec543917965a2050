/*
 * Takes file paths apart and tests or deletes the files they name, accepting both slash and
 * backslash as separators. The text helpers work on the string alone and keep its separators as
 * written. The two functions that touch the disk trim the path, turn backslashes into slashes and
 * split it into folder and name, where the name may be a pattern.
 */
#include "platform/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace pobos {
namespace {

qsizetype lastSeparator(const QString &path)
{
    // With no separator both searches give -1, so FileNameOf takes the text from 0, the whole
    // path.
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
    // A bare name is looked up in the current directory; for "/a" the folder must stay "/", not
    // become empty.
    if (i < 0) {
        *folder = QStringLiteral(".");
        *name = p;
    } else {
        *folder = i == 0 ? QStringLiteral("/") : p.left(i);
        *name = p.mid(i + 1);
    }
}

// Without QDir::CaseSensitive, patterns ignore case: "*.TXT" also finds "a.txt".
constexpr QDir::Filters kFileFilter = QDir::Files | QDir::Hidden | QDir::System;

} // namespace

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
    // Follows the path's own style: "C:\data" gets a backslash; mixed separators, none, or an
    // empty path get "/".
    const bool backslashes = path.contains(u'\\') && !path.contains(u'/');
    return path + (backslashes ? QLatin1Char('\\') : QLatin1Char('/'));
}

QString ExtensionOf(const QString &fileName)
{
    const qsizetype i = fileName.lastIndexOf(u'.');
    return i < 0 ? QString(QLatin1String("")) : fileName.mid(i + 1);
}

QString FileTitleOf(const QString &path)
{
    if (path.isEmpty())
        return QString(QLatin1String(""));
    const QString name = lastSeparator(path) >= 0 ? FileNameOf(path) : path;
    if (!name.contains(u'.'))
        return name;
    // Only the last extension goes: "a.tar.gz" has 8 characters, 8 - 2 - 1 leaves "a.tar".
    return name.left(name.size() - ExtensionOf(name).size() - 1);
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
    // The removal stands before "&& ok" so that one failure does not stop the remaining files from
    // being deleted.
    for (const QString &m : matches)
        ok = QFile::remove(dir.filePath(m)) && ok;
    return ok;
}

} // namespace pobos
