// Private-profile rules of rf::IniFile.
#include "platform/cp1252.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using rf::IniFile;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("test.ini")) const { return dir.filePath(name); }

    void put(const QByteArray &bytes, const QString &name = QStringLiteral("test.ini")) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes(const QString &name = QStringLiteral("test.ini")) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(IniFileTest, ReadRules)
{
    put("; comment=not a key\r\n"
        "top=before any section\r\n"
        "[Main]\r\n"
        "Plain=value\r\n"
        "  Spaced  =   padded value   \r\n"
        "dq=\"quoted\"\r\n"
        "sq='single'\r\n"
        "inner=a \"b\" c\r\n"
        "half=\"open\r\n"
        "mixed=\"x'\r\n"
        "twice=\"\"both\"\"\r\n"
        "quotedspaces=\"  kept  \"\r\n"
        "empty=\r\n"
        "blank=    \r\n"
        "emptyquotes=\"\"\r\n"
        "eq=a=b\r\n"
        "dup=first\r\n"
        "dup=second\r\n"
        "tabbed=\tx\t\r\n"
        "[ other ]\r\n"
        "plain=other section\r\n"
        "[MAIN]\r\n"
        "late=in a second section of the same name\r\n");

    struct Case { const char *section, *key, *expected; } cases[] = {
        {"Main", "Plain", "value"},
        {"main", "PLAIN", "value"},          // case-insensitive section and key
        {"Main", "spaced", "padded value"},  // key and value trimmed
        {"Main", "dq", "quoted"},
        {"Main", "sq", "single"},
        {"Main", "inner", "a \"b\" c"},
        {"Main", "half", "\"open"},          // no closing quote: kept
        {"Main", "mixed", "\"x'"},           // quotes must match
        {"Main", "twice", "\"both\""},       // only one pair is removed
        {"Main", "quotedspaces", "  kept  "},
        {"Main", "empty", "DEF"},            // empty reads the default
        {"Main", "blank", "DEF"},
        {"Main", "emptyquotes", "DEF"},
        {"Main", "eq", "a=b"},
        {"Main", "dup", "first"},
        {"Main", "tabbed", "x"},
        {"Main", "missing", "DEF"},
        {"Main", "top", "DEF"},              // lines before the first section belong to none
        {"Main", "; comment", "DEF"},
        {"Other", "plain", "other section"}, // section name trimmed
        {"Main", "late", "DEF"},             // the first section of a name is used
        {"Nowhere", "plain", "DEF"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IniFile::read(path(), QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                QStringLiteral("DEF")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    EXPECT_EQ(IniFile::read(path(QStringLiteral("absent.ini")), QStringLiteral("Main"),
                            QStringLiteral("Plain"), QStringLiteral("DEF")),
              QStringLiteral("DEF"));
    EXPECT_TRUE(IniFile::read(path(), QStringLiteral("Main"), QStringLiteral("missing")).isNull());
}

TEST_F(IniFileTest, SectionsAndKeysListed)
{
    put("[A]\nx=1\nY=2\nx=3\n[b]\n[a]\nz=4\n");
    EXPECT_EQ(IniFile::sections(path()), (QStringList{"A", "b"}));
    EXPECT_EQ(IniFile::keys(path(), QStringLiteral("a")), (QStringList{"x", "Y"}));
    EXPECT_TRUE(IniFile::keys(path(), QStringLiteral("none")).isEmpty());
}

// Contents parsed once in memory answer as the file lookups do.
TEST_F(IniFileTest, ContentsInMemoryAnswerAsTheFile)
{
    const QByteArray text = "\xEF\xBB\xBF[A]\r\nx = \"1\" \r\nY=\r\nx=3\r[b]\n[a]\nz=4\n; c\n[ c ]\nk=v";
    put(text);
    const rf::IniContents ini(text);
    EXPECT_EQ(ini.sections(), IniFile::sections(path()));
    for (const QString &s : {QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("none")}) {
        EXPECT_EQ(ini.keys(s), IniFile::keys(path(), s)) << s.toStdString();
        for (const QString &k : {QStringLiteral("x"), QStringLiteral("Y"), QStringLiteral("z"), QStringLiteral("k"), QString()})
            EXPECT_EQ(ini.read(s, k, QStringLiteral("d")), IniFile::read(path(), s, k, QStringLiteral("d")))
                << s.toStdString() << "/" << k.toStdString();
    }
    EXPECT_EQ(ini.read(QStringLiteral("a"), QStringLiteral("X")), QStringLiteral("1"));
}

// A file's contents taken at once answer as the file did at that moment,
// whatever happens to it later; a file that is not there has no sections.
TEST_F(IniFileTest, ContentsOfAFileAnswerAsTheFileAtThatMoment)
{
    put("[A]\r\nx=1\r\n", QStringLiteral("Mixed.INI"));
    const rf::IniContents ini = IniFile::contents(path(QStringLiteral("mixed.ini")));
    EXPECT_EQ(ini.read(QStringLiteral("a"), QStringLiteral("X")), QStringLiteral("1"));
    EXPECT_EQ(ini.sections(), QStringList{QStringLiteral("A")});
    // Written anew (through the letter case it was found by).
    ASSERT_TRUE(IniFile::write(path(QStringLiteral("MIXED.ini")), QStringLiteral("A"), QStringLiteral("x"),
                               QStringLiteral("2")));
    EXPECT_EQ(ini.read(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(IniFile::contents(path(QStringLiteral("Mixed.INI"))).read(QStringLiteral("A"), QStringLiteral("x")),
              QStringLiteral("2"));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Mixed.INI"))));
    EXPECT_EQ(ini.read(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
    const rf::IniContents gone = IniFile::contents(path(QStringLiteral("Mixed.INI")));
    EXPECT_TRUE(gone.sections().isEmpty());
    EXPECT_EQ(gone.read(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
    // A folder in the file's place reads as no file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dir.ini")));
    EXPECT_TRUE(IniFile::contents(path(QStringLiteral("dir.ini"))).sections().isEmpty());
}

TEST_F(IniFileTest, LongValuesComeBackWhole)
{
    const QString value = QString(300, u'x') + QStringLiteral("/end");
    ASSERT_TRUE(IniFile::write(path(), QStringLiteral("s"), QStringLiteral("k"), value));
    EXPECT_EQ(IniFile::read(path(), QStringLiteral("s"), QStringLiteral("k")), value);
}

TEST_F(IniFileTest, WriteCreatesFileSectionAndKey)
{
    ASSERT_TRUE(IniFile::write(path(), QStringLiteral("Main"), QStringLiteral("Language"),
                               QStringLiteral("English.ini")));
    EXPECT_EQ(bytes(), QByteArray("[Main]\nLanguage=English.ini\n"));
    ASSERT_TRUE(IniFile::write(path(), QStringLiteral("main"), QStringLiteral("other"), QStringLiteral("1")));
    ASSERT_TRUE(IniFile::write(path(), QStringLiteral("misc"), QStringLiteral("magnetic"), QStringLiteral("1")));
    EXPECT_EQ(bytes(), QByteArray("[Main]\nLanguage=English.ini\nother=1\n[misc]\nmagnetic=1\n"));
}

TEST_F(IniFileTest, WriteKeepsEveryOtherLineByteForByte)
{
    // Mixed line ends, comments, odd spacing, blank lines, 8-bit text and a
    // last line without a line end.
    const QByteArray before =
        "; settings\r\n"
        "[Main]\r\n"
        "  Language =  espa\xF1ol.ini  \r\n"
        "Odd   =  spacing ; not a comment\n"
        "\r\n"
        "[toolbars]\r\n"
        "ft:row=0\r\n"
        "\r\n"
        "\r\n"
        "[paperlimits]\r\n"
        "paperwidth=800";
    put(before);

    // Changing one key rewrites that line only, keeping the key's spelling.
    ASSERT_TRUE(IniFile::write(path(), QStringLiteral("MAIN"), QStringLiteral("language"),
                               QStringLiteral("English.ini")));
    QByteArray expected = before;
    expected.replace("  Language =  espa\xF1ol.ini  ", "  Language =English.ini");
    EXPECT_EQ(bytes(), expected);

    // A new key goes after the last non-blank line of its section.
    ASSERT_TRUE(IniFile::write(path(), QStringLiteral("toolbars"), QStringLiteral("al:row"),
                               QStringLiteral("1")));
    expected.replace("ft:row=0\r\n", "ft:row=0\r\nal:row=1\r\n");
    EXPECT_EQ(bytes(), expected);

    // A key of the last section, whose last line has no line end.
    ASSERT_TRUE(IniFile::write(path(), QStringLiteral("paperlimits"), QStringLiteral("paperheight"),
                               QStringLiteral("600")));
    expected += "\r\npaperheight=600\r\n";
    EXPECT_EQ(bytes(), expected);

    // A new section is appended.
    ASSERT_TRUE(IniFile::write(path(), QStringLiteral("colordialog"), QStringLiteral("customcolors"),
                               QStringLiteral("00FE")));
    expected += "[colordialog]\r\ncustomcolors=00FE\r\n";
    EXPECT_EQ(bytes(), expected);

    EXPECT_EQ(IniFile::read(path(), QStringLiteral("main"), QStringLiteral("odd")),
              QStringLiteral("spacing ; not a comment"));
}

TEST_F(IniFileTest, TextIsWindows1252)
{
    const QString value = QStringLiteral("español – “€” œ");
    ASSERT_TRUE(IniFile::write(path(), QStringLiteral("Main"), QStringLiteral("k"), value));
    EXPECT_TRUE(bytes().contains(rf::toCp1252(value)));
    EXPECT_FALSE(bytes().contains("\xC3")); // no UTF-8
    EXPECT_EQ(IniFile::read(path(), QStringLiteral("Main"), QStringLiteral("k")), value);
    // Characters outside the code page cannot be stored.
    ASSERT_TRUE(IniFile::write(path(), QStringLiteral("Main"), QStringLiteral("k"), QStringLiteral("a\u4E2Db")));
    EXPECT_EQ(IniFile::read(path(), QStringLiteral("Main"), QStringLiteral("k")), QStringLiteral("a?b"));
}

TEST_F(IniFileTest, Utf8FileWithByteOrderMarkStaysUtf8)
{
    put("\xEF\xBB\xBF[Main]\nk=ñ\n");
    EXPECT_EQ(IniFile::read(path(), QStringLiteral("Main"), QStringLiteral("k")), QStringLiteral("ñ"));
    ASSERT_TRUE(IniFile::write(path(), QStringLiteral("Main"), QStringLiteral("j"), QStringLiteral("é")));
    EXPECT_EQ(bytes(), QByteArray("\xEF\xBB\xBF[Main]\nk=ñ\nj=é\n"));
}

TEST_F(IniFileTest, LinesComeDecodedAsTheLookupsReadThem)
{
    // Every kind of line end; blank lines and lines no lookup reads stay.
    put("[Main]\r\n; nota=x\n\ncaf\xE9 = \x80\rsin final");
    EXPECT_EQ(IniFile::lines(path()),
              (QStringList{QStringLiteral("[Main]"), QStringLiteral("; nota=x"), QString(),
                           QStringLiteral("café = €"), QStringLiteral("sin final")}));
    // After a UTF-8 byte-order mark: UTF-8, without the mark.
    put("\xEF\xBB\xBF[Main]\nk=\xC3\xB1\n", QStringLiteral("utf8.ini"));
    EXPECT_EQ(IniFile::lines(path(QStringLiteral("utf8.ini"))),
              (QStringList{QStringLiteral("[Main]"), QStringLiteral("k=ñ")}));
    // The letter case of the name does not matter here either.
    EXPECT_EQ(IniFile::lines(path(QStringLiteral("UTF8.INI"))).size(), 2);
    // Missing file, a folder, an empty file: no lines.
    EXPECT_TRUE(IniFile::lines(path(QStringLiteral("missing.ini"))).isEmpty());
    EXPECT_TRUE(IniFile::lines(dir.path()).isEmpty());
    put("", QStringLiteral("empty.ini"));
    EXPECT_TRUE(IniFile::lines(path(QStringLiteral("empty.ini"))).isEmpty());
    // A write is seen by the next call.
    ASSERT_TRUE(IniFile::write(path(), QStringLiteral("main"), QStringLiteral("CAFÉ"), QStringLiteral("1")));
    EXPECT_EQ(IniFile::lines(path()).at(3), QStringLiteral("café =1"));
}

TEST_F(IniFileTest, FileNameLetterCaseDoesNotMatter)
{
    // Looked for while missing, then made under another spelling: the
    // folder's names are not kept from before it changed.
    EXPECT_EQ(IniFile::read(path(QStringLiteral("ramifloxia.ini")), QStringLiteral("Main"), QStringLiteral("k"),
                            QStringLiteral("none")),
              QStringLiteral("none"));
    put("[Main]\nk=v\n", QStringLiteral("Ramifloxia.ini"));
    EXPECT_EQ(IniFile::read(path(QStringLiteral("ramifloxia.ini")), QStringLiteral("Main"), QStringLiteral("k")),
              QStringLiteral("v"));
    ASSERT_TRUE(IniFile::write(path(QStringLiteral("RAMIFLOXIA.INI")), QStringLiteral("Main"),
                               QStringLiteral("k"), QStringLiteral("w")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Ramifloxia.ini"});
    EXPECT_EQ(bytes(QStringLiteral("Ramifloxia.ini")), QByteArray("[Main]\nk=w\n"));
}

TEST_F(IniFileTest, FindAnswersAsResolveCaseAndReadWithOneLook)
{
    // What stands in the folder under the name looked for, and what find()
    // must give: the path resolveCase gives, a stamp only for a regular
    // file, and the value read() gives through that path.
    put("[Main]\nk=exact\n", QStringLiteral("exact.ini"));
    put("[Main]\nk=other case\n", QStringLiteral("Variant.INI"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    ASSERT_EQ(::symlink("nowhere.ini", QFile::encodeName(path(QStringLiteral("dangling.ini"))).constData()), 0);
    put("[Main]\nk=through link\n", QStringLiteral("target.ini"));
    ASSERT_EQ(::symlink("target.ini", QFile::encodeName(path(QStringLiteral("link.ini"))).constData()), 0);
    struct Case
    {
        const char *name;
        const char *found;
        bool stamped;
        const char *value;
    };
    const Case cases[] = {
        {"exact.ini", "exact.ini", true, "exact"},
        {"variant.ini", "Variant.INI", true, "other case"},
        {"missing.ini", "missing.ini", false, "def"},
        {"folder.ini", "folder.ini", false, "def"},
        {"FOLDER.ini", "folder.ini", false, "def"},
        {"dangling.ini", "dangling.ini", false, "def"},
        {"link.ini", "link.ini", true, "through link"},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        const rf::FoundFile f = IniFile::find(dir.path(), name);
        EXPECT_EQ(f.path, IniFile::resolveCase(path(name)));
        EXPECT_EQ(f.path, path(QString::fromUtf8(c.found)));
        EXPECT_EQ(f.stamp.valid, c.stamped);
        EXPECT_EQ(IniFile::read(f, QStringLiteral("Main"), QStringLiteral("k"), QStringLiteral("def")),
                  QString::fromUtf8(c.value));
        EXPECT_EQ(IniFile::read(path(name), QStringLiteral("Main"), QStringLiteral("k"), QStringLiteral("def")),
                  QString::fromUtf8(c.value));
        // A folder stamp handed in as just taken gives the same answer.
        const rf::FileStamp folder = rf::StampOfFolder(dir.path());
        ASSERT_TRUE(folder.valid);
        EXPECT_EQ(IniFile::find(dir.path(), name, &folder).path, f.path);
    }
    EXPECT_FALSE(rf::StampOfFolder(path(QStringLiteral("exact.ini"))).valid);
}

TEST_F(IniFileTest, FindSeesAFileMadeJustAfterItsFolderWasListed)
{
    // The folder's listing is kept while the folder's stamp holds; a file
    // made within the same tick of the clock can leave that stamp as it
    // was, so a file that exists under its own name is found by looking at
    // it, never by the kept listing.
    EXPECT_FALSE(IniFile::find(dir.path(), QStringLiteral("late.ini")).stamp.valid);
    put("[Main]\nk=1\n", QStringLiteral("late.ini"));
    const rf::FoundFile f = IniFile::find(dir.path(), QStringLiteral("late.ini"));
    EXPECT_TRUE(f.stamp.valid);
    EXPECT_EQ(IniFile::read(f, QStringLiteral("Main"), QStringLiteral("k")), QStringLiteral("1"));
    // Rewritten: the new stamp reads the new contents, not the kept ones.
    ASSERT_TRUE(IniFile::write(path(QStringLiteral("late.ini")), QStringLiteral("Main"), QStringLiteral("k"),
                               QStringLiteral("2")));
    EXPECT_EQ(IniFile::read(IniFile::find(dir.path(), QStringLiteral("late.ini")), QStringLiteral("Main"),
                            QStringLiteral("k")),
              QStringLiteral("2"));
    // A stamp of before the rewrite does not bring the old contents back.
    EXPECT_EQ(IniFile::read(f, QStringLiteral("Main"), QStringLiteral("k")), QStringLiteral("2"));
}

TEST_F(IniFileTest, WritesThatWouldDamageTheFileAreRefusedOrFlattened)
{
    put("[Main]\nk=v\n");
    EXPECT_FALSE(IniFile::write(path(), QStringLiteral("Main"), QStringLiteral("a=b"), QStringLiteral("1")));
    EXPECT_FALSE(IniFile::write(path(), QStringLiteral("Ma]in"), QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_FALSE(IniFile::write(path(), QStringLiteral("Main"), QStringLiteral("a\nb"), QStringLiteral("1")));
    EXPECT_FALSE(IniFile::write(path(), QStringLiteral(""), QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_EQ(bytes(), QByteArray("[Main]\nk=v\n"));
    // A value with line breaks cannot inject lines.
    ASSERT_TRUE(IniFile::write(path(), QStringLiteral("Main"), QStringLiteral("k"),
                               QStringLiteral("x\n[Evil]\r\nk=1")));
    EXPECT_EQ(IniFile::sections(path()), QStringList{"Main"});
    EXPECT_EQ(IniFile::read(path(), QStringLiteral("Main"), QStringLiteral("k")),
              QStringLiteral("x [Evil] k=1"));
}

TEST_F(IniFileTest, UnwritableFileIsLeftAlone)
{
    EXPECT_FALSE(IniFile::write(dir.filePath(QStringLiteral("no/such/folder.ini")), QStringLiteral("a"),
                                QStringLiteral("b"), QStringLiteral("c")));
    put("[Main]\nk=v\n");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool wrote = IniFile::write(path(), QStringLiteral("Main"), QStringLiteral("k"), QStringLiteral("w"));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    EXPECT_FALSE(wrote);
    EXPECT_EQ(bytes(), QByteArray("[Main]\nk=v\n"));
}

} // namespace
