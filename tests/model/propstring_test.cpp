// Property strings ("key=value;" pairs), the numbers written in them and the
// box dump text.
#include "model/propstring.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

using namespace rf::prop;

namespace {

// Turns the dump's stand-in characters back into "=" and ";" for reading.
QString Plain(QString dump)
{
    dump.replace(QChar(kDumpEquals), u'=');
    dump.replace(QChar(kDumpSemicolon), u';');
    return dump;
}

// Restores the default locale when a test changes it.
class LocaleGuard
{
public:
    // The current default is copied in the initialiser, before the body replaces it; the other
    // order would save the new locale.
    explicit LocaleGuard(const QLocale &l) : saved_(QLocale()) { QLocale::setDefault(l); }
    // Runs on every way out of a test, also when a failed ASSERT returns early, so later tests do
    // not inherit the locale.
    ~LocaleGuard() { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

// Neighbouring font flags alternate between true and false, so a swap of two shows up. The height
// has a fraction that a float holds exactly, while the font size has one that the dump rounds
// away.
BoxDump SampleBox()
{
    BoxDump b;
    b.autoSize = false;
    b.width = 1800;
    b.height = 600.5f;
    b.left = 120;
    b.top = 2400;
    b.backColor = 16777215;
    b.foreColor = 255;
    b.caption = QStringLiteral("Total");
    b.fontName = QStringLiteral("DejaVu Sans");
    b.fontSize = 9.75f;
    b.fontBold = true;
    b.fontItalic = false;
    b.fontUnderline = true;
    b.fontStrikethru = false;
    b.alignment = 2;
    b.tag = QStringLiteral("C_@docs@a.bmp");
    b.backStyle = 1;
    b.margin = 60;
    b.transparent = true;
    return b;
}

}  // namespace

TEST(PonerPropiedad, AppendsOnePairWithoutEscaping)
{
    EXPECT_EQ(PonerPropiedad(QString(), "path", "C:\\a.qzm"), "path=C:\\a.qzm;");
    EXPECT_EQ(PonerPropiedad("path=C:\\a.qzm;", "thumb", ""), "path=C:\\a.qzm;thumb=;");
    // The value goes in raw, so it does not survive reading: the value of "a" ends at the first
    // ";", which leaves "x=y".
    EXPECT_EQ(PonerPropiedad("", "a", "x=y;z"), "a=x=y;z;");
}

TEST(LeerPropiedad, ReadsValuesByTheReadingRule)
{
    struct Case
    {
        const char *list;
        const char *key;
        const char *value;
        bool ok;
    };
    // ok turns false only when the key is found and its value has no closing ";". A missing key
    // gives empty text with ok true, so the two results together cannot tell it from an empty
    // value. A "$" at the start of a stored key may be left out of the key asked for.
    const Case cases[] = {
        {"path=C:\\a.qzm;", "path", "C:\\a.qzm", true},
        {"path=C:\\a.qzm;thumb=;", "thumb", "", true},
        {"   ", "path", "", true},
        {"", "path", "", true},
        {"thumb=;", "thumb", "", true},
        {"a=x=y;", "a", "x=y", true},
        {"Top=5;", "top", "", true},  // case differs: not found
        {"a=1;a=2;", "a", "1", true},  // the first pair wins
        {"a=1;b=2", "b", "", false},  // last value not closed
        {"a=1;b=", "b", "", false},
        {"path=x; thumb=y;", "thumb", "y", true},  // spaces before a key
        {"=v;", "", "v", true},
        {"ab=1;", "a", "", true},  // "a" is only the start of another key
        {"a;b=2;", "b", "2", true},  // a stray piece without "=" is skipped
        {"$arrows=1;height=240;width=0.25;color=255;", "arrows", "1", true},
        {"$arrows=1;height=240;width=0.25;color=255;", "color", "255", true},
        {"$arrows=1;", "$arrows", "1", true},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected result, so a call that never sets it fails the
        // check below.
        bool ok = !c.ok;
        EXPECT_EQ(LeerPropiedad(c.list, c.key, &ok), QString::fromUtf8(c.value))
            << "list '" << c.list << "' key '" << c.key << "'";
        EXPECT_EQ(ok, c.ok) << "list '" << c.list << "' key '" << c.key << "'";
    }
}

// A key is matched only where a pair starts: a key that also occurs inside an
// earlier key or inside a value is not read from there.
TEST(LeerPropiedad, IgnoresKeysInsideOtherKeysAndValues)
{
    struct Case
    {
        const char *list;
        const char *key;
        const char *value;
    };
    // A pair starts at the beginning of the list or after a ";", with spaces skipped there. A
    // space inside a value starts nothing, so "caption=x font=y;" is one pair whose value is "x
    // font=y", and "font" is not found.
    const Case cases[] = {
        {"ontop=1;top=20;", "top", "20"},
        {"xa=5;a=7;", "a", "7"},
        {"path=C:\\thumb=old\\a.qzm;thumb=C:\\t.bmp;", "thumb", "C:\\t.bmp"},
        {"thumb=C:\\path=x.bmp;path=C:\\a.qzm;", "path", "C:\\a.qzm"},
        {"caption=Change font;font=Arial;", "font", "Arial"},
        {"caption=x font=y;", "font", ""},
        {"topx=1;top=2;", "top", "2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LeerPropiedad(c.list, c.key), QString::fromUtf8(c.value)) << c.list << " / " << c.key;
}

TEST(PropertyStringNumbers, SinglesHaveSevenSignificantDigits)
{
    LocaleGuard guard(QLocale::c());
    struct Case
    {
        float value;
        const char *text;
    };
    // Seven digits before the point still fit plainly, as in 1234567; an eighth brings rounding
    // and an exponent. On the small side 0.0001 stays plain and 0.00001 does not. Negative zero
    // loses its sign.
    const Case cases[] = {
        {120.f, "120"},
        {-120.5f, "-120.5"},
        {9.75f, "9.75"},
        {0.1f, "0.1"},
        {1.f / 3.f, "0.3333333"},
        {1234567.f, "1234567"},
        {12345678.f, "1.234568E+07"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {-0.f, "0"},
        {0.f, "0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SingleToText(c.value), c.text);
        const auto back = TextToSingle(SingleToText(c.value));
        ASSERT_TRUE(back.has_value()) << c.text;
        // Texts are compared, not floats, because seven digits can lose value: 12345678 is written
        // as 1.234568E+07 and comes back as 12345680.
        EXPECT_EQ(SingleToText(*back), c.text);
    }
    EXPECT_EQ(DoubleToText(0.1), "0.1");
    // Thirteen digits, more than the seven of a single, come through without rounding or an
    // exponent.
    EXPECT_EQ(DoubleToText(123456789012.5), "123456789012.5");
}

TEST(PropertyStringNumbers, UseTheLocaleDecimalSeparatorAndReadBoth)
{
    LocaleGuard guard(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(SingleToText(9.75f), "9,75");
    EXPECT_EQ(SingleToText(12345678.f), "1,234568E+07");
    // Reading takes the comma of the locale and the point alike, so a text written under a point
    // locale can still be read here.
    EXPECT_EQ(TextToSingle("9,75"), 9.75f);
    EXPECT_EQ(TextToSingle("9.75"), 9.75f);
    EXPECT_FALSE(TextToSingle("1.000,5").has_value());  // no group separators
}

TEST(PropertyStringNumbers, TextConversions)
{
    LocaleGuard guard(QLocale::c());
    // Spaces around the number are ignored, and digits before the point may be absent.
    EXPECT_EQ(TextToNumber(" 12 "), 12.0);
    EXPECT_EQ(TextToNumber("-.5"), -0.5);
    EXPECT_EQ(TextToNumber("1E-05"), 1e-5);
    EXPECT_EQ(TextToNumber("+3e2"), 300.0);
    // A number must use up the whole text and be finite: "1x" has a rest, "1e" lacks its exponent
    // digits, and 1e999 is beyond the range of a double.
    for (const char *bad : {"", " ", "abc", "1x", "1e", "--1", ".", "inf", "nan", "1.2.3", "1e999"})
        EXPECT_FALSE(TextToNumber(bad).has_value()) << bad;

    EXPECT_EQ(TextToInt16("2.5"), 2);  // halves to even
    EXPECT_EQ(TextToInt16("3.5"), 4);
    EXPECT_EQ(TextToInt16("-2.5"), -2);
    EXPECT_EQ(TextToInt16("32767"), 32767);
    // One past either end of the 16-bit range is refused, not wrapped or clamped.
    EXPECT_FALSE(TextToInt16("32768").has_value());
    EXPECT_FALSE(TextToInt16("-32769").has_value());
    EXPECT_EQ(TextToInt32("16777215"), 16777215);
    EXPECT_EQ(TextToInt32("-2147483648"), std::numeric_limits<qint32>::min());
    EXPECT_FALSE(TextToInt32("2147483648").has_value());
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38.
    EXPECT_FALSE(TextToSingle("1e39").has_value());

    // The words are accepted with or without a capital; the dump writes them with one. Any number
    // other than 0 in these checks counts as true, while an unknown word gives no value instead of
    // false.
    EXPECT_EQ(TextToBool("True"), true);
    EXPECT_EQ(TextToBool("false"), false);
    EXPECT_EQ(TextToBool("-1"), true);
    EXPECT_EQ(TextToBool("0"), false);
    EXPECT_EQ(TextToBool("2"), true);
    EXPECT_FALSE(TextToBool("yes").has_value());
}

TEST(BoxDump, WritesTheNineteenPairsInOrder)
{
    LocaleGuard guard(QLocale::c());
    const QString dump = DumpText(SampleBox());
    EXPECT_FALSE(dump.contains(u'='));
    EXPECT_FALSE(dump.contains(u';'));
    const QString expected = QStringLiteral(
        "autosize\u00DEFalse\u00DDwidth\u00DE1800\u00DDheight\u00DE600.5\u00DDleft\u00DE120\u00DD"
        "top\u00DE2400\u00DDcolor\u00DE16777215\u00DDforecolor\u00DE255\u00DDcaption\u00DETotal\u00DD"
        "font\u00DEDejaVu Sans\u00DDfontsize\u00DE10\u00DDfontbold\u00DETrue\u00DD"
        "fontitalic\u00DEFalse\u00DDfontunderline\u00DETrue\u00DDfontstrikethru\u00DEFalse\u00DD"
        "alignment\u00DE2\u00DDtag\u00DEC_@docs@a.bmp\u00DDbackstyle\u00DE1\u00DD"
        "margin\u00DE60\u00DDtransparent\u00DETrue\u00DD");
    EXPECT_EQ(dump, expected);
    EXPECT_EQ(LeerPropiedad(Plain(dump), "caption"), "Total");
    EXPECT_TRUE(Plain(dump).contains("caption=Total;"));
    EXPECT_TRUE(Plain(dump).contains("left=120;"));
}

TEST(BoxDump, FontSizeIsRoundedHalvesToEven)
{
    // 8.5 and 9.5 lie halfway and go to the even neighbours 8 and 10; rounding halves up would
    // give 9 for the first.
    const struct
    {
        float size;
        const char *text;
    } cases[] = {{9.75f, "10"}, {8.5f, "8"}, {9.5f, "10"}, {12.f, "12"}, {7.25f, "7"}};
    for (const auto &c : cases) {
        BoxDump b = SampleBox();
        b.fontSize = c.size;
        EXPECT_EQ(LeerPropiedad(Plain(DumpText(b)), "fontsize"), c.text) << c.size;
    }
}

TEST(BoxDump, ApplyingCopiesEveryDumpedProperty)
{
    const BoxDump source = SampleBox();
    BoxDump target;  // every field different from the source
    target.autoSize = true;
    target.caption = QStringLiteral("other");
    target.fontSize = 20;
    QString error;
    // An ASSERT, since comparing fields after a failed apply would only bury the reported error
    // under further failures.
    ASSERT_TRUE(ApplyDumpText(DumpText(source), target, 0, &error)) << error.toStdString();
    EXPECT_EQ(target.autoSize, source.autoSize);
    EXPECT_EQ(target.width, source.width);
    EXPECT_EQ(target.height, source.height);
    EXPECT_EQ(target.left, source.left);
    EXPECT_EQ(target.top, source.top);
    EXPECT_EQ(target.backColor, source.backColor);
    EXPECT_EQ(target.foreColor, source.foreColor);
    EXPECT_EQ(target.caption, source.caption);
    EXPECT_EQ(target.fontName, source.fontName);
    EXPECT_EQ(target.fontSize, 10.f);  // stored as a whole number
    EXPECT_EQ(target.fontBold, source.fontBold);
    EXPECT_EQ(target.fontItalic, source.fontItalic);
    EXPECT_EQ(target.fontUnderline, source.fontUnderline);
    EXPECT_EQ(target.fontStrikethru, source.fontStrikethru);
    EXPECT_EQ(target.alignment, source.alignment);
    EXPECT_EQ(target.tag, source.tag);
    EXPECT_EQ(target.backStyle, source.backStyle);
    EXPECT_EQ(target.margin, source.margin);
    EXPECT_EQ(target.transparent, source.transparent);
}

TEST(BoxDump, OptionNinetyNineMovesTheBox)
{
    const BoxDump source = SampleBox();
    for (int opt : {0, 1, 99}) {
        BoxDump target;
        ASSERT_TRUE(ApplyDumpText(DumpText(source), target, opt));
        // Option 99 adds 240 to the position read from the dump: 120 + 240 = 360 across and 2400 +
        // 240 = 2640 down. The other two options keep the dumped position.
        EXPECT_EQ(target.left, opt == 99 ? 360.f : 120.f) << opt;
        EXPECT_EQ(target.top, opt == 99 ? 2640.f : 2400.f) << opt;
    }
}

TEST(BoxDump, CaptionsWithSeparatorsAndKeyWords)
{
    struct Case
    {
        QString caption;
        QString back;
    };
    const Case cases[] = {
        {QStringLiteral("a=b"), QStringLiteral("a=b")},
        {QStringLiteral("a;b"), QStringLiteral("a")},  // no escaping: cut at ";"
        {QStringLiteral("a\u00DEb\u00DDc"), QStringLiteral("a=b")},
        {QStringLiteral("x\u00DEy"), QStringLiteral("x=y")},
        {QStringLiteral("Change font"), QStringLiteral("Change font")},
        {QStringLiteral("width top left tag"), QStringLiteral("width top left tag")},
        {QStringLiteral("line 1\r\nline 2"), QStringLiteral("line 1\r\nline 2")},
    };
    for (const Case &c : cases) {
        BoxDump source = SampleBox();
        source.caption = c.caption;
        BoxDump target;
        QString error;
        ASSERT_TRUE(ApplyDumpText(DumpText(source), target, 0, &error)) << error.toStdString();
        EXPECT_EQ(target.caption, c.back) << c.caption.toStdString();
        // The font and the tag follow the caption in the dump, so they show that an odd caption
        // does not upset the pairs behind it.
        EXPECT_EQ(target.fontName, source.fontName) << c.caption.toStdString();
        EXPECT_EQ(target.tag, source.tag) << c.caption.toStdString();
    }
}

TEST(BoxDump, RoundTripsUnderADecimalComma)
{
    LocaleGuard guard(QLocale(QLocale::German, QLocale::Germany));
    BoxDump source = SampleBox();
    // 1234.5 and 0.25 are exact as floats, so the checks after the round trip can ask for
    // equality. The thousands get no separator, which reading would refuse.
    source.width = 1234.5f;
    source.margin = 0.25f;
    EXPECT_EQ(LeerPropiedad(Plain(DumpText(source)), "width"), "1234,5");
    BoxDump target;
    ASSERT_TRUE(ApplyDumpText(DumpText(source), target, 0));
    EXPECT_EQ(target.width, 1234.5f);
    EXPECT_EQ(target.margin, 0.25f);
}

// A failure stops at its key: the keys before it stay applied, the rest keep
// their values.
TEST(BoxDump, StopsAtTheFirstBadKey)
{
    const QString good = Plain(DumpText(SampleBox()));
    struct Case
    {
        QString dump;
        const char *failingKey;
    };
    QString noFontSize = good;
    // The text to remove holds the rounded size, 10, not the 9.75 of the sample. remove() does
    // nothing when its text is not found, so a change in the dump format would leave this case
    // without its error.
    noFontSize.remove("fontsize=10;");
    QString unclosed = good;
    unclosed.chop(1);  // "transparent=True" without ";"
    // Each replace works on a copy, as good is shared by the cases. "color=16777215;" matches
    // once: "forecolor=" contains the same key text, but its value is 255. 99999999999 is too
    // large for 32 bits, and 40000 lies above 32767, the 16-bit limit.
    const Case cases[] = {
        {QString(good).replace("width=1800;", "width=wide;"), "width"},
        {QString(good).replace("color=16777215;", "color=99999999999;"), "color"},
        {noFontSize, "fontsize"},
        {QString(good).replace("fontsize=10;", "fontsize=40000;"), "fontsize"},
        {QString(good).replace("fontbold=True;", "fontbold=maybe;"), "fontbold"},
        {unclosed, "transparent"},
        {QString(), "autosize"},
    };
    for (const Case &c : cases) {
        BoxDump target;
        // The caption marks how far the apply got: it comes after width and color in the dump, but
        // before the font size and the font flags.
        target.caption = QStringLiteral("before");
        target.transparent = false;
        QString error;
        EXPECT_FALSE(ApplyDumpText(c.dump, target, 99, &error)) << c.failingKey;
        EXPECT_TRUE(error.contains(QLatin1String(c.failingKey))) << error.toStdString();
        const QString key = QLatin1String(c.failingKey);
        if (key == "width" || key == "autosize") {
            EXPECT_EQ(target.caption, "before");
        } else {
            // For the later keys, width and left were already stored when the apply stopped.
            // Option 99 is passed, yet left stays at 120 and not 360, so the move waits until
            // every key has been read.
            EXPECT_EQ(target.width, 1800.f) << c.failingKey;
            EXPECT_EQ(target.left, 120.f) << c.failingKey;  // no 240 move after a failure
        }
        if (key == "fontsize" || key == "fontbold") {
            EXPECT_EQ(target.caption, "Total");
        }
        if (key == "color") {
            EXPECT_EQ(target.caption, "before");
        }
        // transparent is the last pair, so no failing case may reach it, and its own unclosed
        // value must not be stored either, though the text "True" is readable.
        EXPECT_FALSE(target.transparent) << c.failingKey;
    }
}
