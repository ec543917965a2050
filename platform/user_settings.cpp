#include "platform/user_settings.h"

#include "platform/ini_file.h"
#include "platform/whole_file.h"

#include <QLibraryInfo>
#include <QLockFile>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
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
//
// The settings file goes through the check of every writer: a regular file,
// or a link to one (followed, as Qt's writer follows it), is read and
// written; anything else in its place (a device, a FIFO, a socket, a folder,
// a link that leads nowhere) is never opened, neither read (a FIFO would
// hold the start) nor replaced. The run then keeps its values in memory,
// starting from none, and RefusedFile() names the file. A file read only as
// a fallback that is not regular is not read either.
struct Store
{
    std::mutex lock;
    std::unique_ptr<QSettings> settings;
    QStringList files;
    QList<FileStamp> stamps;
    // The settings file when it was left alone: the values of the run, by
    // section and key as first set, live here instead.
    QString refused;
    QMap<QString, QMap<QString, QString>> memory;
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
// the organization's file and the system's files beneath it. Worked out as
// Qt works them out (the user's config folder, and the system's settings
// folder), without making a QSettings for them: making one reads its files.
QStringList FilesRead()
{
    const QString org = QLatin1String(UserSettings::kOrganization);
    const QString app = QLatin1String(UserSettings::kApplication);
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/');
    const QString system = QLibraryInfo::path(QLibraryInfo::SettingsPath) + QLatin1Char('/');
    return {user + org + QLatin1Char('/') + app + QStringLiteral(".ini"), user + org + QStringLiteral(".ini"),
            system + org + QLatin1Char('/') + app + QStringLiteral(".ini"), system + org + QStringLiteral(".ini")};
}

// Leaves the settings file alone for the rest of the run: the values read
// so far are kept in memory.
void Refuse(Store &s, const QString &file)
{
    s.refused = file;
    if (!s.settings)
        return;
    for (const QString &section : s.settings->childGroups()) {
        s.settings->beginGroup(section);
        for (const QString &key : s.settings->childKeys())
            s.memory[section][key] = s.settings->value(key).toString();
        s.settings->endGroup();
    }
    s.settings.reset();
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
// Null when the settings file is left alone (the values are in s.memory).
QSettings *Current()
{
    Store &s = Shared();
    if (!s.refused.isEmpty())
        return nullptr;
    if (!s.settings) {
        QStringList files = FilesRead();
        if (CheckWriteTarget(files.first()) == WriteTarget::NotRegular) {
            Refuse(s, files.first());
            return nullptr;
        }
        const bool fallbacksRegular = std::all_of(files.begin() + 1, files.end(), [](const QString &f) {
            return CheckWriteTarget(f) != WriteTarget::NotRegular;
        });
        if (fallbacksRegular) {
            s.settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                     QLatin1String(UserSettings::kOrganization),
                                                     QLatin1String(UserSettings::kApplication));
        } else {
            // Only the own file, without the fallbacks.
            s.settings = std::make_unique<QSettings>(files.first(), QSettings::IniFormat);
            files = files.mid(0, 1);
        }
        s.files = files;
        s.stamps = StampsOf(s.files);
        // Anything changed between the reading and the stamps is read now.
        s.settings->sync();
        return s.settings.get();
    }
    QList<FileStamp> now = StampsOf(s.files);
    if (now != s.stamps) {
        // What took a file's place since is looked at before it is read:
        // the own file is then left alone, a fallback no longer read.
        if (CheckWriteTarget(s.files.first()) == WriteTarget::NotRegular) {
            Refuse(s, s.files.first());
            return nullptr;
        }
        if (std::any_of(s.files.begin() + 1, s.files.end(),
                        [](const QString &f) { return CheckWriteTarget(f) == WriteTarget::NotRegular; })) {
            s.settings = std::make_unique<QSettings>(s.files.first(), QSettings::IniFormat);
            s.files = s.files.mid(0, 1);
            now = StampsOf(s.files);
        }
        s.stamps = std::move(now);
        s.settings->sync();
    }
    return s.settings.get();
}

// The stored spelling of a name among `names`, or `name` itself.
QString stored(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return name;
}

// A section of the values kept in memory, found without regard to case.
QMap<QString, QString> *MemorySection(Store &s, const QString &section, bool make)
{
    const QString sec = stored(s.memory.keys(), section);
    if (!make && !s.memory.contains(sec))
        return nullptr;
    return &s.memory[sec];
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
    QSettings *s = Current();
    if (!s) {
        const QMap<QString, QString> *sec = MemorySection(Shared(), section, false);
        if (!sec)
            return def;
        const auto it = sec->constFind(stored(sec->keys(), key));
        return it == sec->constEnd() ? def : *it;
    }
    const QVariant v = s->value(storedPath(*s, section, key));
    return v.isValid() ? v.toString() : def;
}

void UserSettings::set(const QString &section, const QString &key, const QString &value)
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    QSettings *s = Current();
    if (!s) {
        QMap<QString, QString> *sec = MemorySection(Shared(), section, true);
        (*sec)[stored(sec->keys(), key)] = value;
        return;
    }
    const QString path = storedPath(*s, section, key);
    // The file, just brought up to date, already holds this value: writing
    // it again (with its lock and its flush to disk) would change nothing.
    const QVariant old = s->value(path);
    if (old.typeId() == QMetaType::QString && old.toString() == value)
        return;
    s->setValue(path, value);
    s->sync();
}

void UserSettings::remove(const QString &section, const QString &key)
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    QSettings *s = Current();
    if (!s) {
        if (QMap<QString, QString> *sec = MemorySection(Shared(), section, false))
            sec->remove(stored(sec->keys(), key));
        return;
    }
    s->remove(storedPath(*s, section, key));
    s->sync();
}

bool UserSettings::contains(const QString &section, const QString &key)
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    QSettings *s = Current();
    if (!s) {
        const QMap<QString, QString> *sec = MemorySection(Shared(), section, false);
        return sec && sec->contains(stored(sec->keys(), key));
    }
    return s->contains(storedPath(*s, section, key));
}

QStringList UserSettings::keys(const QString &section)
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    QSettings *s = Current();
    if (!s) {
        const QMap<QString, QString> *sec = MemorySection(Shared(), section, false);
        return sec ? sec->keys() : QStringList();
    }
    s->beginGroup(stored(s->childGroups(), section));
    const QStringList keys = s->childKeys();
    s->endGroup();
    return keys;
}

QString UserSettings::fileName()
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    const QSettings *s = Current();
    return s ? s->fileName() : Shared().refused;
}

void UserSettings::RemoveLeftoverTemporaries()
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    const QSettings *s = Current();
    if (!s)
        return;
    QLockFile lock(s->fileName() + QStringLiteral(".lock"));
    if (lock.tryLock(0))
        rf::RemoveLeftoverTemporaries(s->fileName());
}

QString UserSettings::RefusedFile()
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    Current();
    return Shared().refused;
}

} // namespace rf
