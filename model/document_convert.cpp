/*
 * Turns a QVariant into a plain typed value or reports failure, with VarToDouble at the centre.
 * The integer and float conversions narrow its result, and VarToBool falls back on it once its own
 * cases are ruled out. VarToText and VarToBytes do not pass through a number. Nothing is kept
 * between calls, so their order does not matter.
 */
#include "model/document_convert.h"

#include "platform/rounding.h"

#include <QLocale>
#include <QMetaType>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace rf {

namespace {

// Text that spells a number: blanks around it allowed, C-locale digits.
std::optional<double> ParseNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

template <typename T>
std::optional<T> ToIntegral(const QVariant &v)
{
    const auto d = VarToDouble(v);
    if (!d) return std::nullopt;
    const double r = std::nearbyint(*d);
    // The range is tested after rounding: for quint8, 255.4 becomes 255 and passes, while 255.5
    // becomes 256 and fails. The test must precede the cast, which is undefined for a value the
    // type cannot hold.
    if (!(r >= double(std::numeric_limits<T>::min()) && r <= double(std::numeric_limits<T>::max())))
        return std::nullopt;
    return static_cast<T>(r);
}

}  // namespace

bool VarIsEmpty(const QVariant &v)
{
    // Blank text is not empty in this sense: VarToDouble sends it to ParseNumber, which fails.
    return !v.isValid() || v.isNull();
}

bool VarIsNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

std::optional<double> VarToDouble(const QVariant &v)
{
    // Tested before emptiness, so a null variant of byte array type fails instead of giving 0.
    if (v.typeId() == QMetaType::QByteArray) return std::nullopt;
    if (VarIsEmpty(v)) return 0.0;
    // True counts as -1, so VarToInt16 gives -1 for it and VarToByte, whose range starts at 0,
    // fails.
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    if (VarIsNumber(v)) {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        return d;
    }
    if (v.typeId() == QMetaType::QString) return ParseNumber(v.toString());
    return std::nullopt;
}

std::optional<float> VarToFloat(const QVariant &v)
{
    const auto d = VarToDouble(v);
    if (!d) return std::nullopt;
    // A finite double such as 1e300 is beyond float and fails here, before the narrowing cast.
    if (std::fabs(*d) > double(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(*d);
}

std::optional<qint16> VarToInt16(const QVariant &v) { return ToIntegral<qint16>(v); }
std::optional<qint32> VarToInt32(const QVariant &v) { return ToIntegral<qint32>(v); }
std::optional<quint8> VarToByte(const QVariant &v) { return ToIntegral<quint8>(v); }

std::optional<bool> VarToBool(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray) return std::nullopt;
    if (VarIsEmpty(v)) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    }
    // Other text must spell a number: "2" gives true, "0" false, and "yes" fails.
    const auto d = VarToDouble(v);
    if (!d) return std::nullopt;
    return *d != 0.0;
}

std::optional<QString> VarToText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray) return std::nullopt;
    if (VarIsEmpty(v)) return QString();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (v.typeId() == QMetaType::Float)
            return QString::number(v.toFloat(), 'g', std::numeric_limits<float>::max_digits10 - 1);
        // Fifteen significant digits hide binary rounding noise: the double sum 0.1 + 0.2 is
        // written "0.3".
        return QString::number(d, 'g', std::numeric_limits<double>::max_digits10 - 2);
    }
    if (VarIsNumber(v)) return v.toString();
    if (v.typeId() == QMetaType::QString) return v.toString();
    if (v.canConvert<QString>()) return v.toString();
    return std::nullopt;
}

std::optional<QByteArray> VarToBytes(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return std::nullopt;
}

double LeadingNumber(const QString &text)
{
    // The exponent counts only when it has digits, so "2e" reads as 2 and "2e3x" as 2000.
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return 0;
    bool ok = false;
    const double d = QLocale::c().toDouble(m.captured(1), &ok);
    // A number too large for a double, such as "1e999", gives 0.
    return ok && std::isfinite(d) ? d : 0;
}

}  // namespace rf
