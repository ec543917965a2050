#pragma once
// Shared helper routines: common dialogs, platform queries, path splitting,
// file checks, truth-value texts and the banded gradient painter.
//
// Paths: every routine accepts both "\" and "/" as the folder separator.
// Folder queries on this platform:
//   WindowsFolder(): the system installation prefix (e.g. "/usr");
//   SystemFolder():  the system's shared-library folder
//                    (e.g. "/usr/lib/x86_64-linux-gnu");
//   TempFolder():    the system temporary folder with a trailing "/".
// Truth values are true/false here; NotFlag and BoolToStr take the stored
// numbers (-1 true, 0 false) as well.
#include <QString>
#include <QVariant>

#include <cstdint>

class QImage;
class QPainter;
class QSize;

namespace pobos {

// Paints 64 horizontal bands from row `topRow` down to the bottom of a target
// of `size` pixels, from `topColor` to one step short of `bottomColor`
// (colours with red in the low byte).
void PintarDegradado(QPainter &painter, const QSize &size, uint32_t topColor,
                     uint32_t bottomColor, int topRow);
void PintarDegradado(QImage &target, uint32_t topColor, uint32_t bottomColor, int topRow);


bool IsWinNT();
QString CurrentUserName();
QString CurrentComputerName();
bool FileExists(const QString &path);
QString WindowsFolder();
QString SystemFolder();
QString TempFolder();
// Screen position of the mouse pointer in pixels; -1 when it cannot be read.
int32_t CursorX();
int32_t CursorY();

QString FileNameOf(const QString &path);
// The part before the last separator; "" when there is none.
QString FolderOf(const QString &path);
// Appends a separator unless the path ends in one: "\" when the path uses
// "\" and no "/", otherwise "/" ("" gives "/").
QString AddBackslash(const QString &path);
bool NotFlag(const QVariant &value);
// a / (b * c); b or c 0 gives an infinite or NaN result (no error is raised).
double RatioOf(double a, double b, double c);
QString ExtensionOf(const QString &fileName);
// Overlapping occurrences count ("aaa" holds "aa" twice); case-sensitive.
int16_t CountOf(const QString &text, const QString &pattern);
// Deletes the file(s) (wildcards * and ? allowed in the name); true when no
// error occurred (a name that matches nothing is an error).
bool KillFileSafe(const QString &path);
QString BoolToStr(const QVariant &value);
bool StrToBool(const QString &text);
QString FileTitleOf(const QString &path);

} // namespace pobos
