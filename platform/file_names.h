#pragma once
// Path splitting and file checks. Every routine accepts both "\" and "/" as
// the folder separator.
#include <QString>

namespace pobos {

QString FileNameOf(const QString &path);
// The part before the last separator; "" when there is none.
QString FolderOf(const QString &path);
// Appends a separator unless the path ends in one: "\" when the path uses
// "\" and no "/", otherwise "/" ("" gives "/").
QString AddBackslash(const QString &path);
QString ExtensionOf(const QString &fileName);
QString FileTitleOf(const QString &path);
// True when the file is there; a name may hold the wildcards * and ?, and a
// folder path ending in a separator is true when the folder holds any file.
bool FileExists(const QString &path);
// Deletes the file(s) (wildcards * and ? allowed in the name); true when no
// error occurred (a name that matches nothing is an error).
bool KillFileSafe(const QString &path);

} // namespace pobos
