#include "platform/user_settings.h"

#include "platform/ini_file.h"

#include <QSettings>

#include <memory>
#include <mutex>

namespace rf {
namespace {

// One store for the process. A QSettings made afresh for each call reads
// the whole file again whenever it is too big for Qt's small cache of
// settings files; the one kept here re-reads it only when it changed on
// disk (sync() compares its size and time first), so a value another
// process sets is still seen at the next call. QSettings is not to be
// shared between threads without a lock.
//
// sync() looks at each file the settings are read from (this user's file
// of the application and of the organization, and the system's two, read as
// fallbacks) and turns their times into dates on every call. The stamps of
// those files (FileStamp: inode, size, times to the nanosecond) are kept
// instead, taken before each sync(): sync() runs when one of them changed,
// which it does whenever Qt's own look (size and time) would read a file
// again; with none changed, sync() would have nothing to read or write (every
// change made here is synced at once).
struct Store
{
    std::mutex lock;
    std::unique_ptr<QSettings> settings;
    QStringList files;
    QList<FileStamp> stamps;
};

QList<FileStamp> StampsOf(const QStringList &files)
{
    QList<FileStamp> out;
    out.reserve(files.size());
    for (const QString &f : files)
        out.append(StampOf(f));
    return out;
}

// The files a QSettings of the application reads, its own first: Qt reads
// the organization's file and the system's files beneath it.
QStringList FilesRead(const QSettings &own)
{
    const QString org = QLatin1String(UserSettings::kOrganization);
    const QString app = QLatin1String(UserSettings::kApplication);
    return {own.fileName(), QSettings(QSettings::IniFormat, QSettings::UserScope, org).fileName(),
            QSettings(QSettings::IniFormat, QSettings::SystemScope, org, app).fileName(),
            QSettings(QSettings::IniFormat, QSettings::SystemScope, org).fileName()};
}

// Kept to the very end of the process: destroyed among the other statics
// at exit it could outlive Qt's own record of settings files. Every change
// is written at once, so there is nothing left to write then.
Store &Shared()
{
    static Store *s = new Store;
    return *s;
}

// The shared settings, brought up to date with the file, for the caller
// that holds Shared().lock.
QSettings &Current()
{
    Store &s = Shared();
    if (!s.settings) {
        s.settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                 QLatin1String(UserSettings::kOrganization),
                                                 QLatin1String(UserSettings::kApplication));
        s.files = FilesRead(*s.settings);
        s.stamps = StampsOf(s.files);
        // Anything changed between the reading and the stamps is read now.
        s.settings->sync();
        return *s.settings;
    }
    QList<FileStamp> now = StampsOf(s.files);
    if (now != s.stamps) {
        s.stamps = std::move(now);
        s.settings->sync();
    }
    return *s.settings;
}

// The stored spelling of a name among `names`, or `name` itself.
QString stored(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return name;
}

// "Section/Key" as stored, matching both names without regard to case.
QString storedPath(QSettings &s, const QString &section, const QString &key)
{
    const QString sec = stored(s.childGroups(), section);
    s.beginGroup(sec);
    const QString k = stored(s.childKeys(), key);
    s.endGroup();
    return sec + QLatin1Char('/') + k;
}

} // namespace

QString UserSettings::get(const QString &section, const QString &key, const QString &def)
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    QSettings &s = Current();
    const QVariant v = s.value(storedPath(s, section, key));
    return v.isValid() ? v.toString() : def;
}

void UserSettings::set(const QString &section, const QString &key, const QString &value)
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    QSettings &s = Current();
    const QString path = storedPath(s, section, key);
    // The file, just brought up to date, already holds this value: writing
    // it again (with its lock and its flush to disk) would change nothing.
    const QVariant old = s.value(path);
    if (old.typeId() == QMetaType::QString && old.toString() == value)
        return;
    s.setValue(path, value);
    s.sync();
}

void UserSettings::remove(const QString &section, const QString &key)
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    QSettings &s = Current();
    s.remove(storedPath(s, section, key));
    s.sync();
}

bool UserSettings::contains(const QString &section, const QString &key)
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    QSettings &s = Current();
    return s.contains(storedPath(s, section, key));
}

QStringList UserSettings::keys(const QString &section)
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    QSettings &s = Current();
    s.beginGroup(stored(s.childGroups(), section));
    const QStringList keys = s.childKeys();
    s.endGroup();
    return keys;
}

QString UserSettings::fileName()
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    return Current().fileName();
}

} // namespace rf
