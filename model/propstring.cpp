/*
 * Builds and reads one-line lists of "key=value;" pairs and carries a box's properties through
 * such a list. FormatSignificant makes the text of floating-point values, and TextToNumber is the
 * one number parser under the integer, single and bool readers. DumpText appends the pairs and
 * then swaps the separator characters; ApplyDumpText swaps them back and hands the text to a
 * DumpReader, which finds keys with the same FindPair that LeerPropiedad uses. Nothing is kept
 * between calls: a DumpReader, with its text and last failure, lives for one ApplyDumpText.
 */
#include "model/propstring.h"

#include "platform/rounding.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace rf::prop {

namespace {

// Absent and Unterminated are kept apart because LeerPropiedad takes a missing key as a normal
// answer and an unclosed value as malformed, while DumpReader words a different failure for each.
enum class Lookup { Found, Absent, Unterminated };

// Finds the first pair whose key is `key`; *value gets its value.
Lookup FindPair(const QString &list, const QString &key, QString *value)
{
    const qsizetype n = list.size();
    qsizetype start = 0;
    // After a closing ";" at the end of the text start equals n: the key test then fails its
    // bounds check, and the search for the next ";" ends the loop.
    while (start <= n) {
        // The key may follow spaces or a "$" marker (old text documents start
        // their arrows line with one).
        for (qsizetype k = start;; ++k) {
            // The test eq < n below guards list.at(eq). For "$arrows=1;" and the key "arrows", k =
            // 0 fails and "$" is passed over; k = 1 puts eq at 7, on the "=", and the value "1"
            // ends before the ";" at 9.
            const qsizetype eq = k + key.size();
            if (eq < n && list.at(eq) == u'=' && QStringView(list).mid(k, key.size()) == key) {
                const qsizetype end = list.indexOf(u';', eq + 1);
                if (end < 0)
                    return Lookup::Unterminated;
                *value = list.mid(eq + 1, end - eq - 1);
                return Lookup::Found;
            }
            if (k >= n || (list.at(k) != u' ' && list.at(k) != u'$'))
                break;
        }
        const qsizetype next = list.indexOf(u';', start);
        if (next < 0)
            break;
        start = next + 1;
    }
    return Lookup::Absent;
}

// Formats like "%.<digits>G" but without "-0", with the locale's separator.
QString FormatSignificant(double value, int digits)
{
    if (value == 0)
        return QStringLiteral("0");
    // Seven or fifteen digits with sign, point, leading zeros and exponent fit well within 64
    // characters, so the error code of the result is not looked at.
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    QString text = QString::fromLatin1(buffer, res.ptr - buffer).toUpper();
    const QString point = QLocale().decimalPoint();
    // to_chars ignores the locale and writes no group separators, so the only "." there can be is
    // the decimal point.
    if (point != QLatin1String("."))
        text.replace(u'.', point);
    return text;
}

}  // namespace

QString PonerPropiedad(const QString &list, const QString &key, const QString &value)
{
    // An earlier pair with the same key is not replaced, and reading takes the first: after adding
    // a=1 and then a=2, "a" still reads "1".
    return list + key + u'=' + value + u';';
}

QString LeerPropiedad(const QString &list, const QString &key, bool *ok)
{
    if (ok)
        *ok = true;
    if (list.trimmed().isEmpty())
        return {};
    QString value;
    switch (FindPair(list, key, &value)) {
    case Lookup::Found:
        return value;
    case Lookup::Unterminated:
        if (ok)
            *ok = false;
        return {};
    // An absent key and a pair with an empty value ("k=;") look the same to the caller: empty text
    // with *ok true.
    case Lookup::Absent:
        break;
    }
    return {};
}

QString SingleToText(float value)
{
    // Widening to double is exact, so it exposes the float's binary tail; seven digits hide it
    // again: 0.1f gives 0.1, not 0.100000001490116.
    return FormatSignificant(static_cast<double>(value), 7);
}

QString DoubleToText(double value)
{
    return FormatSignificant(value, 15);
}

std::optional<double> TextToNumber(const QString &text)
{
    const QString t = text.trimmed();
    const QString point = QLocale().decimalPoint();
    // The number is rebuilt here in plain form with "." as separator, so that the C locale can
    // parse it. Under a comma locale " -1,5e3 " becomes "-1.5e3" and gives -1500.
    QByteArray ascii;
    ascii.reserve(t.size());
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t.at(i) == u'+' || t.at(i) == u'-'))
        ascii.append(char(t.at(i++).unicode()));
    int digits = 0;
    bool seenPoint = false;
    // Only the first separator is taken; a second one ends the digits. So "1.234,5" stops at the
    // comma and is refused below instead of being read as a grouped number.
    while (i < n) {
        const QChar c = t.at(i);
        if (c >= u'0' && c <= u'9') {
            ascii.append(char(c.unicode()));
            ++digits;
            ++i;
        } else if (!seenPoint && (c == u'.' || QStringView(t).mid(i).startsWith(point))) {
            ascii.append('.');
            seenPoint = true;
            i += (c == u'.') ? 1 : point.size();
        } else {
            break;
        }
    }
    // A sign or separator alone is no number, while ".5" has its one digit and passes.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (t.at(i) == u'e' || t.at(i) == u'E')) {
        ascii.append('e');
        ++i;
        if (i < n && (t.at(i) == u'+' || t.at(i) == u'-'))
            ascii.append(char(t.at(i++).unicode()));
        int expDigits = 0;
        while (i < n && t.at(i) >= u'0' && t.at(i) <= u'9') {
            ascii.append(char(t.at(i++).unicode()));
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    // Leftover characters refuse the whole text: "12 px" does not give 12.
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(QLatin1String(ascii), &ok);
    // Catches numbers too large for a double, such as "1e999".
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint16> TextToInt16(const QString &text)
{
    const auto v = TextToNumber(text);
    if (!v)
        return std::nullopt;
    // Rounding comes before the range check, so 32767.4 passes as 32767 while 32767.5 rounds to
    // 32768 and is refused.
    const double r = RoundHalfEven(*v);
    if (r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(r);
}

std::optional<qint32> TextToInt32(const QString &text)
{
    const auto v = TextToNumber(text);
    if (!v)
        return std::nullopt;
    const double r = RoundHalfEven(*v);
    // Both limits are exact as doubles, so the comparison is exact; it must precede the cast,
    // which is undefined for values out of range.
    if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(r);
}

std::optional<float> TextToSingle(const QString &text)
{
    const auto v = TextToNumber(text);
    // Checked while still a double, because converting a value beyond the float range is
    // undefined.
    if (!v || std::fabs(*v) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<bool> TextToBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Only text that is neither word gets here: "-1" and "0.5" are true, "0" is false, and empty
    // text gives nothing.
    const auto v = TextToNumber(t);
    if (!v)
        return std::nullopt;
    return *v != 0;
}

QString BoolToText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString DumpText(const BoxDump &box)
{
    QString s;
    s = PonerPropiedad(s, QStringLiteral("autosize"), BoolToText(box.autoSize));
    s = PonerPropiedad(s, QStringLiteral("width"), SingleToText(box.width));
    s = PonerPropiedad(s, QStringLiteral("height"), SingleToText(box.height));
    s = PonerPropiedad(s, QStringLiteral("left"), SingleToText(box.left));
    s = PonerPropiedad(s, QStringLiteral("top"), SingleToText(box.top));
    s = PonerPropiedad(s, QStringLiteral("color"), QString::number(box.backColor));
    s = PonerPropiedad(s, QStringLiteral("forecolor"), QString::number(box.foreColor));
    s = PonerPropiedad(s, QStringLiteral("caption"), box.caption);
    s = PonerPropiedad(s, QStringLiteral("font"), box.fontName);
    s = PonerPropiedad(s, QStringLiteral("fontsize"), QString::number(CInt(box.fontSize)));
    s = PonerPropiedad(s, QStringLiteral("fontbold"), BoolToText(box.fontBold));
    s = PonerPropiedad(s, QStringLiteral("fontitalic"), BoolToText(box.fontItalic));
    s = PonerPropiedad(s, QStringLiteral("fontunderline"), BoolToText(box.fontUnderline));
    s = PonerPropiedad(s, QStringLiteral("fontstrikethru"), BoolToText(box.fontStrikethru));
    s = PonerPropiedad(s, QStringLiteral("alignment"), QString::number(box.alignment));
    s = PonerPropiedad(s, QStringLiteral("tag"), box.tag);
    s = PonerPropiedad(s, QStringLiteral("backstyle"), QString::number(box.backStyle));
    s = PonerPropiedad(s, QStringLiteral("margin"), SingleToText(box.margin));
    s = PonerPropiedad(s, QStringLiteral("transparent"), BoolToText(box.transparent));
    // Swapping once at the end covers the separators and the same characters inside captions, font
    // names and tags alike. The first pair then reads "autosize", U+00DE, "True", U+00DD.
    s.replace(u'=', QChar(kDumpEquals));
    s.replace(u';', QChar(kDumpSemicolon));
    return s;
}

namespace {

// Reads the values of a box dump by key; `failure` says why the last read
// that failed did: its key is absent, its value has no end or does not
// convert.
class DumpReader
{
public:
    explicit DumpReader(QString text) : text_(std::move(text)) {}

    // Meaningful only after a read has returned false; a later successful read does not clear it.
    const QString &failure() const { return failure_; }

    bool Text(const char *key, QString &field)
    {
        QString v;
        if (!Value(key, &v))
            return false;
        field = v;
        return true;
    }
    bool Bool(const char *key, bool &field) { return Converted(key, field, TextToBool); }
    bool Single(const char *key, float &field) { return Converted(key, field, TextToSingle); }
    // A width or height: below zero it is no size a box can have.
    bool Size(const char *key, float &field)
    {
        // Read into a local first, so that a negative size leaves the box's own value untouched.
        float v = 0;
        if (!Single(key, v))
            return false;
        if (!(v >= 0)) {
            failure_ = QStringLiteral("The value \"%1\" of \"%2\" in the box dump is no size.")
                           .arg(SingleToText(v), QLatin1String(key));
            return false;
        }
        field = v;
        return true;
    }
    bool Int32(const char *key, qint32 &field) { return Converted(key, field, TextToInt32); }
    bool Int16(const char *key, qint16 &field) { return Converted(key, field, TextToInt16); }
    // The font size is kept as a number with a fraction, written and read
    // as a whole one.
    bool FontSize(const char *key, float &field)
    {
        // Goes through the 16-bit rules: "10.5" is rounded to 10, and a size beyond 32767 fails as
        // not converting.
        qint16 size = 0;
        if (!Int16(key, size))
            return false;
        field = size;
        return true;
    }

private:
    bool Value(const char *key, QString *value)
    {
        const QString k = QLatin1String(key);
        switch (FindPair(text_, k, value)) {
        case Lookup::Found:
            return true;
        case Lookup::Absent:
            failure_ = QStringLiteral("The box dump has no value for \"%1\".").arg(k);
            return false;
        case Lookup::Unterminated:
            failure_ = QStringLiteral("The value of \"%1\" in the box dump has no closing \";\".").arg(k);
            return false;
        }
        return false;
    }

    // Shared path of the typed reads: find the text, convert it, and store it only when both
    // worked. The converter returns an optional of the field's type, whose empty state becomes the
    // failure text.
    template <typename T, typename Convert>
    bool Converted(const char *key, T &field, Convert convert)
    {
        QString v;
        if (!Value(key, &v))
            return false;
        const auto converted = convert(v);
        if (!converted) {
            failure_ = QStringLiteral("The value \"%1\" of \"%2\" in the box dump does not convert.")
                           .arg(v, QLatin1String(key));
            return false;
        }
        field = *converted;
        return true;
    }

    QString text_;
    QString failure_;
};

}  // namespace

bool ApplyDumpText(const QString &dumpInfo, BoxDump &box, int opt, QString *error)
{
    QString text = dumpInfo;
    // Text that already holds plain "=" and ";" passes unchanged, so an ordinary property list is
    // read as well.
    text.replace(QChar(kDumpEquals), u'=');
    text.replace(QChar(kDumpSemicolon), u';');

    DumpReader read(std::move(text));
    // Each read searches from the start of the text, so the pairs may stand in any order and
    // unknown keys are passed over. The && chain fixes the order of writing: if "left" fails,
    // autosize, width and height are already changed, and later keys are not tried.
    const bool applied = read.Bool("autosize", box.autoSize)
        && read.Size("width", box.width)
        && read.Size("height", box.height)
        && read.Single("left", box.left)
        && read.Single("top", box.top)
        && read.Int32("color", box.backColor)
        && read.Int32("forecolor", box.foreColor)
        && read.Text("caption", box.caption)
        && read.Text("font", box.fontName)
        && read.FontSize("fontsize", box.fontSize)
        && read.Bool("fontbold", box.fontBold)
        && read.Bool("fontitalic", box.fontItalic)
        && read.Bool("fontunderline", box.fontUnderline)
        && read.Bool("fontstrikethru", box.fontStrikethru)
        && read.Int16("alignment", box.alignment)
        && read.Text("tag", box.tag)
        && read.Int16("backstyle", box.backStyle)
        && read.Single("margin", box.margin)
        && read.Bool("transparent", box.transparent);
    if (!applied) {
        if (error)
            *error = read.failure();
        return false;
    }
    // Added to the position just read from the dump, not to the box's former one: a dumped left of
    // 100 gives 340 however often the same dump is applied.
    if (opt == 99) {
        box.left += 240;
        box.top += 240;
    }
    return true;
}

}  // namespace rf::prop
