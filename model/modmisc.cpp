#include "model/modmisc.h"

#include "platform/user_settings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QCursor>

namespace modMisc {

QString GetMainSetting(const QString &key, const QString &def)
{
    return rf::UserSettings::get(QStringLiteral("Main"), key, def);
}

void SaveMainSetting(const QString &key, const QString &value)
{
    rf::UserSettings::set(QStringLiteral("Main"), key, value);
}

int16_t GetPlatformId()
{
    return 2;
}

QString UnescapeText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("/+"), QLatin1String("\r\n"));
    out.replace(QLatin1String("/-"), QLatin1String("\t"));
    return out;
}



} // namespace modMisc

namespace {
int g_hourGlassDepth = 0;
}

void HourGlass(bool Activate)
{
    const bool gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (Activate) {
        if (g_hourGlassDepth++ == 0 && gui)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else if (g_hourGlassDepth > 0) {
        if (--g_hourGlassDepth == 0 && gui)
            QGuiApplication::restoreOverrideCursor();
    }
    // Let the new pointer show at once (pending events run here once).
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

int HourGlassDepth()
{
    return g_hourGlassDepth;
}
