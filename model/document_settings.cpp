/*
 * Looks up one stored flag through GS, keeping the caller's value when the trimmed text is neither
 * digit.
 */
#include "model/document_settings.h"

#include "model/settings.h"

namespace rf::docset {

bool ImageTransparentDefault(bool held)
{
    const QString t = ::GS(QStringLiteral("misc"), QStringLiteral("imgtransparent"), QString()).toString().trimmed();
    if (t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("0"))
        return false;
    return held;
}

}  // namespace rf::docset
