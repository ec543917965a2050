#pragma once
// Per-user settings of the application "Ramifloxia3": text values in
// sections such as "Main" and "PlugComm". Stored with QSettings in the user's config folder
// ($XDG_CONFIG_HOME/Ramifloxia/Ramifloxia3.ini). Like registry values, key
// and section names are matched without regard to case. Every call reads or
// writes through at once, so another window (or a plug-in) sees a value as
// soon as it is set.
//
// The file is checked as every written file is (CheckWriteTarget): a link
// to a regular file is followed; anything else is left as it is.
#include <QString>
#include <QStringList>

namespace rf {

class UserSettings
{
public:
    static constexpr const char *kOrganization = "Ramifloxia";
    static constexpr const char *kApplication = "Ramifloxia3";

    // Value of `key` in `section`, or `def` when the value is absent.
    static QString get(const QString &section, const QString &key, const QString &def = QString());
    static void set(const QString &section, const QString &key, const QString &value);
    // Removes one value (no effect when absent).
    static void remove(const QString &section, const QString &key);
    static bool contains(const QString &section, const QString &key);
    // Keys of one section, as stored.
    static QStringList keys(const QString &section);
    // Path of the backing file (for diagnostics and tests).
    static QString fileName();
    // The settings file when it is left alone in this run, else empty:
    // something other than a regular file (or a link to one) stands in its
    // place (a device, a FIFO, a folder, a link that leads nowhere). It is
    // then neither read nor written, and the run's values live in memory
    // only, starting from none (the window tells the user once).
    static QString RefusedFile();
    // Removes what a write of the settings file killed in the middle left
    // beside it (RemoveLeftoverTemporaries), while no other process writes
    // the file (Qt's writer holds the file's lock while it writes).
    static void RemoveLeftoverTemporaries();
};

} // namespace rf
