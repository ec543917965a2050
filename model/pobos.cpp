/*
 * Turns truth values into "1" or "0" and back, counts substrings and computes a quotient; NotFlag
 * and BoolToStr share one truth test.
 */
#include "model/pobos.h"

#include <limits>

namespace pobos {
namespace {

bool truthValue(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    // Other types are judged by their text: -1 and " -1.0 " are true, 1 and "true" are false.
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && d == -1;
}

} // namespace

bool NotFlag(const QVariant &value)
{
    return !truthValue(value);
}

double RatioOf(double a, double b, double c)
{
    return a / (b * c);
}

int16_t CountOf(const QString &text, const QString &pattern)
{
    if (pattern.isEmpty())
        return 0;
    int count = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(pattern, from, Qt::CaseSensitive)) >= 0) {
        // Stops at 32767 so that the cast below cannot wrap.
        if (count < std::numeric_limits<int16_t>::max())
            ++count;
        ++from;
    }
    return int16_t(count);
}

QString BoolToStr(const QVariant &value)
{
    return truthValue(value) ? QStringLiteral("1") : QStringLiteral("0");
}

bool StrToBool(const QString &text)
{
    return text == QLatin1String("1");
}

} // namespace pobos
