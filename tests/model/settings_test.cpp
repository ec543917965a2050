// Settings file access (GS, SS, cini) and the hexadecimal custom colour table.
#include "model/common_color.h"
#include "model/document.h"
#include "model/settings.h"
#include "platform/ini_file.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "tests/support/settings_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using SettingsTest = ProgramFolderTest;

// A missing key and an empty value are not told apart: both give the caller's default. The first
// lookup runs before this test has written a settings file of its own.
TEST_F(SettingsTest, GSGivesTheDefaultForAbsentOrEmptyValues)
{
    const QVariant absent = GS(QStringLiteral("advanced"), QStringLiteral("fontspercol"), QStringLiteral("20"));
    EXPECT_EQ(absent, QVariant(QStringLiteral("20")));
    // The second value is a pair of quotes with blanks around it. Blanks and quotes have to come
    // off before the test for emptiness, or the lookup would give the two quote characters instead
    // of 1.
    putIni("[advanced]\nfontspercol=\nfontpreview=  \"\"  \n");
    EXPECT_EQ(GS(QStringLiteral("advanced"), QStringLiteral("fontspercol"), QStringLiteral("20")), QVariant("20"));
    EXPECT_EQ(GS(QStringLiteral("advanced"), QStringLiteral("fontpreview"), QStringLiteral("1")), QVariant("1"));
    // The stored names differ from the ones asked for in case alone, so getting 35 rather than the
    // default 20 shows that case is ignored for section and key.
    putIni("[Advanced]\nFontsPerCol=35\n");
    EXPECT_EQ(GS(QStringLiteral("advanced"), QStringLiteral("fontspercol"), QStringLiteral("20")), QVariant("35"));
    // The default comes back as it was given, of whatever type; a value as text.
    EXPECT_EQ(GS(QStringLiteral("x"), QStringLiteral("y"), 7).metaType().id(), QMetaType::Int);
    // The type is checked apart from the value because a QVariant holding 7 as another numeric
    // type would compare equal here.
    EXPECT_EQ(GS(QStringLiteral("x"), QStringLiteral("y"), 7), QVariant(7));
    // An invalid default stays invalid, which lets a caller tell an absent key from any stored
    // text.
    EXPECT_FALSE(GS(QStringLiteral("x"), QStringLiteral("y"), QVariant()).isValid());
    // The default is an int but the stored 35 comes back as text, so the type of the result
    // depends on the file and callers have to convert it.
    EXPECT_EQ(GS(QStringLiteral("advanced"), QStringLiteral("fontspercol"), 20).metaType().id(), QMetaType::QString);
    // With no default given, an absent key yields a valid QVariant holding an empty text, unlike
    // the invalid one above.
    EXPECT_EQ(GS(QStringLiteral("misc"), QStringLiteral("magnetic")), QVariant(QString()));
}

TEST_F(SettingsTest, SSWritesTextThatGSReadsBack)
{
    SS(QStringLiteral("toolbars"), QStringLiteral("ft:loaded"), QStringLiteral("1"));
    SS(QStringLiteral("toolbars"), QStringLiteral("ft:row"), 2);
    // True is stored as -1, so code that reads such a key back must not compare it with 1.
    SS(QStringLiteral("toolbars"), QStringLiteral("ft:docked"), true);
    SS(QStringLiteral("misc"), QStringLiteral("ratio"), 1.5);
    SS(QStringLiteral("misc"), QStringLiteral("whole"), 3.0);
    // The raw bytes are read instead of asking GS, to pin the layout: keys in the order they were
    // written, no blanks around the equals sign, no empty line between sections, and 3.0 without a
    // decimal point.
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[toolbars]\nft:loaded=1\nft:row=2\nft:docked=-1\n"
                                      "[misc]\nratio=1.5\nwhole=3\n"));
    EXPECT_EQ(GS(QStringLiteral("TOOLBARS"), QStringLiteral("FT:ROW"), QStringLiteral("0")), QVariant("2"));
    EXPECT_EQ(SettingsFilePath(), iniPath());
}

TEST_F(SettingsTest, BothSpellingsOfTheFileNameAreOneFile)
{
    // Other readers spell the file "Ramifloxia.ini".
    putIni("[Main]\nLanguage=English.ini\n", QStringLiteral("Ramifloxia.ini"));
    EXPECT_EQ(GS(QStringLiteral("Main"), QStringLiteral("Language"), QString()), QVariant("English.ini"));
    // The write has to land in the file that exists. Where file names are case-sensitive, writing
    // to the lower-case name would leave two files, and the listing below would show both.
    SS(QStringLiteral("Main"), QStringLiteral("Language"), QStringLiteral("español.ini"));
    EXPECT_EQ(QDir(programDir.path()).entryList(QDir::Files), QStringList{"Ramifloxia.ini"});
    // cini takes the full path of the file, so this reads the value without GS choosing the file,
    // and shows that the ñ survives writing and reading.
    EXPECT_EQ(cini().Leer(QStringLiteral("main"), QStringLiteral("language"),
                          programDir.filePath(QStringLiteral("Ramifloxia.ini"))),
              QStringLiteral("español.ini"));
}

TEST_F(SettingsTest, ReadOnlyProgramFolderKeepsSettingsPerUser)
{
    // A folder that does not exist stands for one that cannot be written.
    qputenv("RAMIFLOXIA_PROGRAM_DIR", programDir.filePath(QStringLiteral("not-there")).toLocal8Bit());
    const QString expected = rf::Paths::configFolder() + QStringLiteral("/ramifloxia.ini");
    // A file left by an earlier run would let the exists check pass without SS having written
    // anything. The removal at the end keeps this value from later tests.
    QFile::remove(expected);
    SS(QStringLiteral("toolbars"), QStringLiteral("al:row"), 1);
    EXPECT_TRUE(QFile::exists(expected));
    EXPECT_EQ(GS(QStringLiteral("toolbars"), QStringLiteral("al:row"), QStringLiteral("0")), QVariant("1"));
    QFile::remove(expected);
}

TEST_F(SettingsTest, CiniReadsAndWritesAnyFile)
{
    const QString other = programDir.filePath(QStringLiteral("plugin.qzp"));
    cini().Grabar(other, QStringLiteral("Plugin"), QStringLiteral("Name"), QStringLiteral("  padded  "));
    EXPECT_EQ(cini().Leer(QStringLiteral("plugin"), QStringLiteral("name"), other), QStringLiteral("padded"));
    EXPECT_EQ(cini().Leer(QStringLiteral("plugin"), QStringLiteral("missing"), other), QString());
    // A missing file gives the same empty text as a missing key, so the caller cannot tell the two
    // apart.
    EXPECT_EQ(cini().Leer(QStringLiteral("plugin"), QStringLiteral("name"), programDir.filePath(QStringLiteral("none.ini"))),
              QString());
    // A long value (the old 254-character cut is gone).
    const QString longValue = RepeatText(QStringLiteral("abc"), 100);
    cini().Grabar(other, QStringLiteral("Plugin"), QStringLiteral("Long"), longValue);
    EXPECT_EQ(cini().Leer(QStringLiteral("Plugin"), QStringLiteral("Long"), other), longValue);
    // A file that cannot be written is left alone, silently.
    cini().Grabar(programDir.filePath(QStringLiteral("no/folder.ini")), QStringLiteral("a"), QStringLiteral("b"), 1);
    EXPECT_FALSE(QFile::exists(programDir.filePath(QStringLiteral("no/folder.ini"))));
}

TEST_F(SettingsTest, ANewDocumentsDefaultsReadTheFileOnceAsEachLookupWould)
{
    // What the settings file holds (and under which name), against the
    // lookup of each key in turn through the program's settings.
    struct Case
    {
        // A null name means that no settings file is written for the case.
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"ramifloxia.ini",
         "[defaults]\ndefcaption=Hola\ndeffont=Courier\ndeffontsize=14\ndeftrans=1\ndefalign=2\n"
         "defwidth=2000\ndefheight=700.5\ndeftop=300\ndefleft=400\n"
         "[paperlimits]\ndrawpaperlimits=1\npaperwidth=11906\npaperheight=16838\n"},
        {"RAMIFLOXIA.INI", "[Defaults]\nDefCaption=  \"Otro\"  \ndeffontsize=x\ndefwidth=\n"},
        {"ramifloxia.ini", "[defaults]\ndefcaption=\ndeffont=   \n[paperlimits]\npaperwidth=\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "none");
        // Two of the names differ in case alone, so without this clearing the file of one case
        // could lie beside that of the next and be read in its place.
        for (const QString &f : QDir(programDir.path()).entryList(QDir::Files))
            QFile::remove(programDir.filePath(f));
        if (c.name)
            putIni(c.bytes, QString::fromLatin1(c.name));
        rf::Document once, each;
        // Both documents go through the same two calls in the same order. One uses the forms
        // without arguments, the other is handed the program's settings for each call.
        once.ResetDefault();
        once.RecuperarINI();
        each.ResetDefault(rf::Document::ProgramSettings());
        each.RecuperarINI(rf::Document::ProgramSettings());
        // The two ways are only required to agree. What a font size of "x" or an empty width turns
        // into is not fixed by this test.
        const rf::BoxData &a = once.Box(0), &b = each.Box(0);
        EXPECT_EQ(a.Caption, b.Caption);
        EXPECT_EQ(a.FontName, b.FontName);
        EXPECT_EQ(a.FontSize, b.FontSize);
        EXPECT_EQ(a.TRANSPARENT, b.TRANSPARENT);
        EXPECT_EQ(a.Alignment, b.Alignment);
        EXPECT_EQ(a.Width, b.Width);
        EXPECT_EQ(a.Height, b.Height);
        EXPECT_EQ(a.Top, b.Top);
        EXPECT_EQ(a.Left, b.Left);
        EXPECT_EQ(once.dibujarlimites, each.dibujarlimites);
        EXPECT_EQ(once.AnchoPapel, each.AnchoPapel);
        EXPECT_EQ(once.AltoPapel, each.AltoPapel);
    }
    // The file is read anew at the next reset: a change is seen.
    putIni("[defaults]\ndefcaption=Primero\n");
    // The same document is reset twice, so defaults remembered inside it from the first reset
    // would show up as the old caption.
    rf::Document doc;
    doc.ResetDefault();
    EXPECT_EQ(doc.Box(0).Caption, QStringLiteral("Primero"));
    SS(QStringLiteral("defaults"), QStringLiteral("defcaption"), QStringLiteral("Segundo texto"));
    doc.ResetDefault();
    EXPECT_EQ(doc.Box(0).Caption, QStringLiteral("Segundo texto"));
}

TEST(SettingText, NumbersTruthValuesAndTexts)
{
    // Whole doubles lose their decimal point, large ones take an upper-case exponent with its
    // sign, text keeps its outer blanks, and an invalid value becomes empty text.
    struct Case { QVariant value; const char *text; } cases[] = {
        {QVariant(12), "12"}, {QVariant(-3), "-3"}, {QVariant(true), "-1"}, {QVariant(false), "0"},
        {QVariant(1.5), "1.5"}, {QVariant(3.0), "3"}, {QVariant(1e20), "1E+20"},
        {QVariant(QStringLiteral(" as is ")), " as is "}, {QVariant(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingText(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(HexCoding, ZHex)
{
    // The second number is the exact width of the result: short values get zeros on the left, long
    // ones keep their last digits. So 0x12345 at width 2 gives 45. Negative values count as 32
    // bits and are then padded with zeros, not with F: -2 at width 10 gives 00FFFFFFFE.
    struct Case { int32_t value; int16_t zeros; const char *hex; } cases[] = {
        {254, 4, "00FE"}, {10, 4, "000A"}, {0, 4, "0000"}, {0, 1, "0"}, {255, 2, "FF"},
        {0x12345, 2, "45"}, {-1, 4, "FFFF"}, {-1, 8, "FFFFFFFF"}, {-2, 10, "00FFFFFFFE"},
        {0xABCDEF, 8, "00ABCDEF"}, {5, 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZHex(c.value, c.zeros), QString::fromLatin1(c.hex)) << c.value << "," << c.zeros;
}

TEST(HexCoding, HtoUAndUtoH)
{
    // The table is a global shared by HtoU and UtoH, so the test starts from an empty one and
    // leaves it empty.
    common::CustomColors.clear();
    HtoU(QStringLiteral("00FF0001"));
    // Each group of four digits fills one byte, and the table is padded to 64 bytes: two groups
    // here, then 62 zeros.
    ASSERT_EQ(common::CustomColors.size(), 64);
    // The elements are plain char, which may be signed; without the cast 255 could read as -1.
    EXPECT_EQ(uint8_t(common::CustomColors[0]), 255);
    EXPECT_EQ(uint8_t(common::CustomColors[1]), 1);
    EXPECT_EQ(common::CustomColors.mid(2), QByteArray(62, '\0'));
    EXPECT_EQ(UtoH(), QStringLiteral("00FF0001") + RepeatText(QStringLiteral("0000"), 62));

    struct Case { const char *hex; QByteArray first; } cases[] = {
        {"00fe", QByteArray("\xFE")},           // lower case digits
        {"XX7F", QByteArray("\x7F")},           // the first two characters do not matter
        {"00Fz", QByteArray("\x0F")},           // leading digits only
        {"00zz", QByteArray("\x00", 1)},        // no digit: 0
        {"00FE00F", QByteArray("\xFE\x00", 2)}, // an incomplete group gives nothing
    };
    for (const Case &c : cases) {
        // The table is not cleared between cases, so each call has to overwrite what the last one
        // left: "00zz" must put 0 over the 0x0F of the case before it.
        HtoU(QString::fromLatin1(c.hex));
        EXPECT_EQ(common::CustomColors.left(c.first.size()), c.first) << c.hex;
    }
    // More than 64 groups: the rest is ignored.
    HtoU(RepeatText(QStringLiteral("0011"), 64) + QStringLiteral("00FF"));
    // Storing the 65th group would either lengthen the table or put 0xFF over one of the 0x11
    // bytes.
    EXPECT_EQ(common::CustomColors, QByteArray(64, '\x11'));
    // Empty text empties the table.
    HtoU(QString());
    EXPECT_TRUE(common::CustomColors.isEmpty());
    EXPECT_EQ(UtoH(), QString());
}

} // namespace

// ---- the settings delivered with the program ----

namespace {

// Reads the file from the source tree. A file that cannot be opened gives empty bytes, so a caller
// has to check for that before comparing.
QByteArray DeliveredBytes()
{
    QFile f(QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/resources/ramifloxia.default.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A new installation starts with the delivered settings: the numeric keys
// the settings dialog needs, recovery on, a wheel step of a few text lines.
TEST_F(SettingsTest, FirstStartCopiesTheDeliveredSettings)
{
    const QByteArray delivered = DeliveredBytes();
    ASSERT_FALSE(delivered.isEmpty());
    putIni(delivered, QStringLiteral("ramifloxia.default.ini"));
    EXPECT_EQ(DeliveredSettingsPath(), programDir.filePath(QStringLiteral("ramifloxia.default.ini")));
    ASSERT_TRUE(InstalarAjustesIniciales());
    QFile made(iniPath());
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    // The copy is byte for byte, so comments, order and line ends of the delivered file are kept.
    EXPECT_EQ(made.readAll(), delivered);
    for (const char *key : {"saveallinone", "usewincolorpicker", "recoveraftercrash", "magnetic"}) {
        // An absent key comes back as empty text, on which toInt fails, so this catches missing
        // keys as well as values that are not numbers.
        bool ok = false;
        GS(QStringLiteral("misc"), QString::fromLatin1(key)).toString().toInt(&ok);
        EXPECT_TRUE(ok) << key;
    }
    EXPECT_EQ(GS(QStringLiteral("misc"), QStringLiteral("recoveraftercrash")), QVariant("1"));
    EXPECT_EQ(GS(QStringLiteral("mousewheel"), QStringLiteral("direction")), QVariant("0"));
    const int step = GS(QStringLiteral("mousewheel"), QStringLiteral("desp")).toString().toInt();
    EXPECT_GE(step, 30);
    EXPECT_LE(step, 60);
    // A paper size to show in the settings window (A4 in pixels), its lines
    // not drawn until the user asks for them.
    EXPECT_EQ(LeerAjuste(QStringLiteral("paperlimits"), QStringLiteral("paperwidth")), QStringLiteral("794"));
    // At 96 dots per inch, 297 mm / 25.4 * 96 is about 1122.5, stored as 1123; the width of 210 mm
    // gives about 793.7, stored as 794.
    EXPECT_EQ(LeerAjuste(QStringLiteral("paperlimits"), QStringLiteral("paperheight")), QStringLiteral("1123"));
    EXPECT_EQ(LeerAjuste(QStringLiteral("paperlimits"), QStringLiteral("drawpaperlimits")), QStringLiteral("0"));
    // Once there, it is the user's: a second start leaves it alone.
    SS(QStringLiteral("mousewheel"), QStringLiteral("desp"), 7);
    EXPECT_FALSE(InstalarAjustesIniciales());
    // 7 lies outside the range of 30 to 60 checked above, so it can only be the user's value and
    // not a fresh copy.
    EXPECT_EQ(GS(QStringLiteral("mousewheel"), QStringLiteral("desp")), QVariant("7"));
}

// A settings file of the user's, under either spelling, is never replaced;
// without the delivered file nothing is made.
TEST_F(SettingsTest, ExistingSettingsAreNeverReplaced)
{
    // The delivered file is put in place so that the existing settings are the only reason for the
    // refusal.
    putIni(DeliveredBytes(), QStringLiteral("ramifloxia.default.ini"));
    putIni("[Main]\nLanguage=English.ini\n", QStringLiteral("Ramifloxia.ini"));
    EXPECT_FALSE(InstalarAjustesIniciales());
    QFile f(programDir.filePath(QStringLiteral("Ramifloxia.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Main]\nLanguage=English.ini\n"));
    // No second file may appear under the lower-case spelling beside the user's own.
    EXPECT_FALSE(QFile::exists(iniPath()));

    // With both files gone, the next refusal comes from having nothing to copy. The result is
    // false in either case, so it does not tell the caller which one applied.
    ASSERT_TRUE(f.remove());
    ASSERT_TRUE(QFile::remove(programDir.filePath(QStringLiteral("ramifloxia.default.ini"))));
    EXPECT_FALSE(InstalarAjustesIniciales());
    EXPECT_FALSE(QFile::exists(iniPath()));
}
