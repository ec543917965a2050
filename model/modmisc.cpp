/*
 * Reads and writes per-user values through rf::UserSettings under one fixed section, and expands
 * two-character escapes in template text.
 */
#include "model/modmisc.h"

#include "platform/user_settings.h"

namespace modMisc {

QString GetMainSetting(const QString &key, const QString &def)
{
    return rf::UserSettings::get(QStringLiteral("Main"), key, def);
}

void SaveMainSetting(const QString &key, const QString &value)
{
    rf::UserSettings::set(QStringLiteral("Main"), key, value);
}

QString UnescapeText(const QString &text)
{
    // Works on a copy; a slash before other characters stays.
    QString out = text;
    out.replace(QLatin1String("/+"), QLatin1String("\r\n"));
    out.replace(QLatin1String("/-"), QLatin1String("\t"));
    return out;
}

} // namespace modMisc
