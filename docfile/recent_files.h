#pragma once
// Recent files: the four documents last opened through the open dialog, kept
// in the settings file, section "recent", keys "0" (newest) to "3" (the
// menu items that show them are in app/recent_menu.h).
//
// Each value is a property string "path=<document>;thumb=<picture>;" where
// the picture is the document's preview cache file (a BMP) or empty. A path
// holding ";", "=" or a character the 8-bit settings file cannot keep is
// stored escaped: the value then starts with "esc=1;" and those characters
// and "%" of both paths are written as %XX (UTF-8 bytes). Values without
// "esc=1" are read exactly as written, so older entries still read.
#include <QList>
#include <QString>

namespace rf {

inline constexpr int kRecentCount = 4;
inline const char kRecentSection[] = "recent";

struct RecentFileEntry
{
    QString path;   // the document
    QString thumb;  // its preview picture, may be empty

    bool operator==(const RecentFileEntry &) const = default;
};

// The stored value of an entry (escaped only when it must be).
QString RecentEntryText(const RecentFileEntry &entry);
// An entry read back from a stored value (old unescaped values included).
RecentFileEntry ParseRecentEntry(const QString &value);

// The four entries of the settings file, newest first; a missing key gives
// an empty entry.
QList<RecentFileEntry> LeerRecientes();

// `NuevoReciente(Ruta, RutaMiniatura)`: puts the document at the top of the
// list and moves keys "0" to "2" down to "1" to "3" as they are stored; the
// oldest falls off. A path already listed is listed again. Writes the
// settings file. The caller refreshes the menu (ActualizarRecientes).
void NuevoReciente(const QString &Ruta, const QString &RutaMiniatura);

}  // namespace rf
