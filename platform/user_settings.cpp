#include "platform/user_settings.h"

#include <QSettings>

namespace rf {
namespace {

QSettings store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope,
                     QLatin1String(UserSettings::kOrganization),
                     QLatin1String(UserSettings::kApplication));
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
    QSettings s = store();
    const QVariant v = s.value(storedPath(s, section, key));
    return v.isValid() ? v.toString() : def;
}

void UserSettings::set(const QString &section, const QString &key, const QString &value)
{
    QSettings s = store();
    s.setValue(storedPath(s, section, key), value);
    s.sync();
}

void UserSettings::remove(const QString &section, const QString &key)
{
    QSettings s = store();
    s.remove(storedPath(s, section, key));
    s.sync();
}

bool UserSettings::contains(const QString &section, const QString &key)
{
    QSettings s = store();
    return s.contains(storedPath(s, section, key));
}

QStringList UserSettings::keys(const QString &section)
{
    QSettings s = store();
    s.beginGroup(stored(s.childGroups(), section));
    return s.childKeys();
}

QString UserSettings::fileName()
{
    return store().fileName();
}

} // namespace rf
