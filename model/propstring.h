#pragma once
// Property strings: small sets of named values kept in one line of text,
// "key=value;" pairs one after another (menu tags of plug-ins, plug-in
// commands, recent-file entries, the arrows line of old text documents and
// the box dump text). There is no escaping: a value ends at the first ";".
//
// Also here: the box dump text (DumpBox/UnDumpBox of the main window) over a
// plain struct of the dumped box properties, and the text <-> number rules
// those texts use (seven significant digits for singles, halves-to-even
// rounding for integers).
#include <QString>
#include <QtGlobal>

#include <optional>

namespace rf::prop {

// `list` followed by key, "=", value and ";". Nothing is checked or escaped.
QString PonerPropiedad(const QString &list, const QString &key, const QString &value);

// The value of `key` in `list`: the text after "key=" up to the next ";".
// A key matches only where a pair starts (at the start of the text or right
// after a ";"; spaces and a "$" marker before the key are passed over, as in
// the arrows line of old text documents "$arrows=1;...") and only when "="
// follows it, so a key that also occurs inside another key or inside a value
// ("thumb" inside a path) is not read from there. Upper and lower case differ. The
// first matching pair wins. A blank list or an absent key gives "".
// A matching pair whose value has no closing ";" gives "" and sets *ok to
// false (the text is malformed); *ok is true otherwise.
QString LeerPropiedad(const QString &list, const QString &key, bool *ok = nullptr);

// ---- Numbers in property texts --------------------------------------------

// A single as decimal text with at most seven significant digits: a whole
// number without a decimal point, a fraction with the decimal separator of
// the default QLocale, exponent form ("1.234568E+07", "1E-05") outside
// 1E-04 .. 9999999.
QString SingleToText(float value);
// A double the same way with at most fifteen significant digits.
QString DoubleToText(double value);

// Text that spells a number: optional spaces, sign, digits with one decimal
// separator (the locale's or "."), optional exponent; no group separators.
// Anything else (empty text, words, inf/nan) gives nothing.
std::optional<double> TextToNumber(const QString &text);
// The number rounded halves to even and checked against the range.
std::optional<qint16> TextToInt16(const QString &text);
std::optional<qint32> TextToInt32(const QString &text);
std::optional<float> TextToSingle(const QString &text);
// "True"/"False" (any case) or a number (non-zero is true).
std::optional<bool> TextToBool(const QString &text);
// "True" or "False".
QString BoolToText(bool value);

// ---- Box dump text ---------------------------------------------------------

// The box properties a dump carries. The owner of the box fills it from the
// box, and after ApplyDumpText writes it back.
struct BoxDump
{
    bool autoSize = false;
    float width = 0;  // twips
    float height = 0;
    float left = 0;
    float top = 0;
    qint32 backColor = 0;
    qint32 foreColor = 0;
    QString caption;
    QString fontName;  // face name of the box's font
    float fontSize = 0;  // points; the dump holds it rounded halves to even
    bool fontBold = false;
    bool fontItalic = false;
    bool fontUnderline = false;
    bool fontStrikethru = false;
    qint16 alignment = 0;
    QString tag;
    qint16 backStyle = 0;
    float margin = 0;  // twips
    bool transparent = false;
};

// The character that stands for "=" in a dump text, and the one for ";".
inline constexpr char16_t kDumpEquals = 0x00DE;
inline constexpr char16_t kDumpSemicolon = 0x00DD;

// The 19 pairs autosize, width, height, left, top, color, forecolor, caption,
// font, fontsize, fontbold, fontitalic, fontunderline, fontstrikethru,
// alignment, tag, backstyle, margin, transparent, in this order, with every
// "=" of the whole text turned into U+00DE and every ";" into U+00DD.
QString DumpText(const BoxDump &box);

// Turns U+00DE and U+00DD back into "=" and ";", then applies the pairs to
// `box` in the order above. Stops at the first key that is missing, malformed
// or does not convert: the fields before it stay applied, the rest keep their
// values, and the result is false with the reason in *error. When every key
// applied and `opt` is 99 the box also moves 240 twips right and down.
bool ApplyDumpText(const QString &dumpInfo, BoxDump &box, int opt, QString *error = nullptr);

}  // namespace rf::prop
