// Caption fitting over the fixed-width fake surface: at FontSize s every
// character is 10 s twips wide and a line 20 s twips high.
#include "graphics/fittext.h"

#include "model/document.h"
#include "graphics/cont.h"
#include "tests/support/recording_surface.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <numbers>

using rf::modTextFit::CountString;
using rf::modTextFit::FitText;
using rf::modTextFit::LayoutText;
using rf::modTextFit::MapTextAlign;
using rf::modTextFit::WrapText;
using rf::test::RecordingSurface;

namespace {

struct WrapCase
{
    const char *text;
    QStringList lines;
};

// Size 10 and an area 400 twips wide: exactly four characters a line.
TEST(FitTextWrap, FourCharactersALine)
{
    const WrapCase cases[] = {
        {"ABCDEFGHIJ", {"ABCD", "EFGH", "IJ"}},          // long word cut where it overflows
        {"AB CD", {"AB", "CD"}},                         // the whole word moves on
        {"ab-cd", {"ab-", "cd"}},                        // a hyphen that fits ends its line
        {"abcd-ef", {"abcd", "-ef"}},                    // a hyphen that does not fit starts one
        {"ab\r\ncd", {"ab", "cd"}},                      // CR LF counts once
        {"ab\rcd", {"ab", "cd"}},                        // lone CR
        {"ab\ncd", {"ab", "cd"}},                        // lone LF
        {"ab\r\n", {"ab", ""}},                          // a final break leaves an empty line
        {"ABCD    E", {"ABCD", "E"}},                    // spaces never overflow
        {"A B", {"A B"}},
        {"AB CD EF GH", {"AB", "CD", "EF", "GH"}},
        {"A B CD", {"A B", "CD"}},
        {"", {""}},
        {"\n\n", {"", "", ""}},
    };
    for (const WrapCase &c : cases) {
        RecordingSurface s;
        s.setFontSize(10);
        EXPECT_EQ(WrapText(s, QString::fromLatin1(c.text), 400), c.lines) << c.text;
    }
}

TEST(FitTextWrap, BreakPointLineKeepsItsSpacesUntilPrinted)
{
    RecordingSurface s;
    s.setFontSize(10);
    // "AB " gets the break point; "C" still fits on it.
    EXPECT_EQ(WrapText(s, QStringLiteral("AB C"), 400), QStringList({"AB C"}));
    // The line is trimmed only when a word overflows it.
    EXPECT_EQ(WrapText(s, QStringLiteral("AB  "), 400), QStringList({"AB  "}));
}

TEST(FitTextHelpers, CountString)
{
    EXPECT_EQ(CountString(QStringLiteral("aaa"), QStringLiteral("aa")), 2);  // overlapping matches
    EXPECT_EQ(CountString(QStringLiteral("a\r\nb\r\n"), QStringLiteral("\r\n")), 2);
    EXPECT_EQ(CountString(QStringLiteral("a\nb\rc"), QStringLiteral("\r\n")), 0);
    EXPECT_EQ(CountString(QStringLiteral("Abc"), QStringLiteral("a")), 0);  // exact comparison
    EXPECT_EQ(CountString(QString(), QStringLiteral("x")), 0);
    EXPECT_EQ(CountString(QStringLiteral("abc"), QString()), 0);
}

TEST(FitTextHelpers, MapTextAlign)
{
    const int cases[][2] = {{1, 2}, {2, 1}, {0, 0}, {3, 0}, {-1, 0}, {7, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(MapTextAlign(c[0]), c[1]) << c[0];
}

TEST(FitTextHelpers, GetShapeTextRect)
{
    using rf::modAdvSh::GetShapeTextRect;
    using R = rf::modAdvSh::ShapeTextRect;
    EXPECT_EQ(GetShapeTextRect(2, 2000, 1000, 120), (R{500, 250, 1000, 500}));
    EXPECT_EQ(GetShapeTextRect(3, 2000, 1000, 120), (R{500, 250, 1000, 500}));
    EXPECT_EQ(GetShapeTextRect(1, 2000, 1000, 120), (R{60, 60, 1880, 880}));
    EXPECT_EQ(GetShapeTextRect(0, 2000, 1000, 120), (R{0, 0, 2000, 1000}));
    EXPECT_EQ(GetShapeTextRect(4, 2000, 1000, 120), (R{0, 0, 0, 0}));
    EXPECT_EQ(GetShapeTextRect(-1, 2000, 1000, 120), (R{0, 0, 0, 0}));
    // The radius is not limited to the box.
    EXPECT_EQ(GetShapeTextRect(1, 100, 100, 300), (R{150, 150, -200, -200}));
}

TEST(FitTextHelpers, GetShapeTextRectOfADocumentBox)
{
    rf::Document doc;
    doc.RadioRRR = 120;
    rf::BoxData &b = doc.MutableBox(0);
    b.Shape = 1;
    b.Width = 2000;
    b.Height = 1000;
    EXPECT_EQ(rf::modAdvSh::GetShapeTextRect(doc, 0), (rf::modAdvSh::ShapeTextRect{60, 60, 1880, 880}));
    b.Shape = 2;
    EXPECT_EQ(rf::modAdvSh::GetShapeTextRect(doc, 0), (rf::modAdvSh::ShapeTextRect{500, 250, 1000, 500}));
    EXPECT_THROW(rf::modAdvSh::GetShapeTextRect(doc, 1), std::out_of_range);
}

TEST(FitTextHelpers, QuarterPiUsesTheShortConstant)
{
    EXPECT_EQ(rf::modAdvSh::QuarterPi(), 3.141592 / 4);
    EXPECT_NE(rf::modAdvSh::QuarterPi(), std::numbers::pi / 4);
    EXPECT_NEAR(rf::modAdvSh::QuarterPi(), 0.785398, 1e-7);
}

// The whole call sequence of one fit: the search tries 6..11 (11 fails the
// estimate (1100 / 400) x 220 = 605 >= 600), the exact fit takes 10, and the
// three lines are printed from the top of the area.
TEST(FitTextRun, FullCallSequence)
{
    RecordingSurface s;
    ASSERT_TRUE(FitText(s, QStringLiteral("ABCDEFGHIJ"), 0, 1000, 2000, 0, 400, 600, -1));
    const QStringList expected = {
        "FontTransparent = True",
        "FontSize = 6", "FontSize = 7", "FontSize = 8", "FontSize = 9", "FontSize = 10",
        "FontSize = 11",
        "FontSize = 10",
        "CurrentY = 2000",
        "CurrentX = 1000", "DPrint(\"ABCD\")",
        "CurrentX = 1000", "DPrint(\"EFGH\")",
        "CurrentX = 1000", "DPrint(\"IJ\")",
    };
    EXPECT_EQ(s.CallStrings(), expected);
    EXPECT_FLOAT_EQ(s.CurrentY(), 2000 + 3 * 200);
}

struct PlaceCase
{
    int align;
    QStringList writes;  // CurrentX writes, one per line
};

TEST(FitTextRun, PlacementByAlignmentCode)
{
    // Area at (100, 50), margin 30, width 460: aw = 400; size 10 fits.
    const PlaceCase cases[] = {
        {0, {"CurrentX = 130", "CurrentX = 130"}},
        {1, {"CurrentX = 130", "CurrentX = 230"}},  // "IJ" is 200 wide: (400 - 200) / 2
        {2, {"CurrentX = 130", "CurrentX = 330"}},  // right: ends at x + margin + aw
    };
    for (const PlaceCase &c : cases) {
        RecordingSurface s;
        ASSERT_TRUE(FitText(s, QStringLiteral("ABCD IJ"), c.align, 100, 50, 30, 460, 460, 10));
        EXPECT_EQ(s.CallStrings("CurrentX"), c.writes) << c.align;
        EXPECT_EQ(s.CallStrings("CurrentY"), QStringList({"CurrentY = 80"}));
        EXPECT_EQ(s.CallStrings("DPrint"), QStringList({"DPrint(\"ABCD\")", "DPrint(\"IJ\")"}));
    }
}

TEST(FitTextRun, LinesArePrintedWithoutOuterSpaces)
{
    RecordingSurface s;
    ASSERT_TRUE(FitText(s, QStringLiteral("  AB  "), 2, 0, 0, 0, 400, 400, 10));
    EXPECT_EQ(s.CallStrings("DPrint"), QStringList({"DPrint(\"AB\")"}));
    EXPECT_EQ(s.CallStrings("CurrentX"), QStringList({"CurrentX = 200"}));
}

TEST(FitTextRun, SearchStopsAt288)
{
    RecordingSurface s;
    ASSERT_TRUE(FitText(s, QStringLiteral("A"), 0, 0, 0, 0, 1e6f, 1e6f, -1));
    const QStringList sizes = s.CallStrings("FontSize");
    ASSERT_EQ(sizes.size(), 288 - 6 + 1 + 1);  // 6..288, then the exact fit
    EXPECT_EQ(sizes.at(sizes.size() - 2), "FontSize = 288");
    EXPECT_EQ(sizes.last(), "FontSize = 288");
}

TEST(FitTextRun, FixedSizeTooLargeIsLowered)
{
    RecordingSurface s;
    ASSERT_TRUE(FitText(s, QStringLiteral("ABCDEFGHIJ"), 0, 0, 0, 0, 400, 600, 12));
    // 12: 3 chars a line, 4 lines x 240 > 600; 11: 3 chars, 4 x 220 > 600;
    // 10: 4 chars, 3 x 200 = 600 fits.
    QStringList sizes = s.CallStrings("FontSize");
    EXPECT_EQ(sizes.mid(sizes.size() - 3), QStringList({"FontSize = 12", "FontSize = 11", "FontSize = 10"}));
    EXPECT_FLOAT_EQ(s.FontSize(), 10);
}

TEST(FitTextRun, FixedSmallSizeIsKept)
{
    RecordingSurface s;
    ASSERT_TRUE(FitText(s, QStringLiteral("AB"), 0, 0, 0, 0, 400, 600, 7));
    EXPECT_EQ(s.CallStrings("FontSize").last(), "FontSize = 7");
}

TEST(FitTextRun, LineBreakCountInEstimate)
{
    using rf::modTextFit::SearchSize;
    RecordingSurface s;
    // CR LF adds a line: (20 s / 1000 + 1) x 20 s < 1000 holds up to s = 30.
    const QString crlf = QStringLiteral("ab\r\ncd");
    EXPECT_EQ(SearchSize(s, crlf, 1000, 1000, CountString(crlf, QStringLiteral("\r\n"))), 30);
    // A lone LF adds none: (20 s / 1000) x 20 s < 1000 holds up to s = 49.
    const QString lf = QStringLiteral("ab\ncd");
    EXPECT_EQ(SearchSize(s, lf, 1000, 1000, CountString(lf, QStringLiteral("\r\n"))), 49);
    // The exact fit then shrinks both to two lines of 20 s <= 1000.
    EXPECT_EQ(LayoutText(s, crlf, 0, 1000, 1000, -1).size, 25);
    EXPECT_EQ(LayoutText(s, lf, 0, 1000, 1000, -1).size, 25);
}

// With a start size given, the layout is the one the whole search followed
// by the exact fit gives, and leaves the surface at the same size, though
// the search stops after 6 points.
TEST(FitTextRun, FixedSizeLayoutIsThatOfTheWholeSearch)
{
    using rf::modTextFit::ExactFit;
    using rf::modTextFit::SearchSize;
    struct Case
    {
        const char *text;
        float width, height;
        int fontSize;
    } cases[] = {
        {"ABCDEFGHIJ", 400, 600, 12}, {"ABCDEFGHIJ", 400, 600, 9}, {"AB CD-EF GH", 500, 900, 30},
        {"ABCDEFGHIJ", 100, 100, 50}, {"ab\r\ncd", 1000, 1000, 40}, {"A", 1e6f, 1e6f, 300},
        {"ABCD IJ", 460, 460, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        RecordingSurface whole;
        rf::modTextFit::FitLayout expected;
        if (SearchSize(whole, text, c.width, c.height, CountString(text, QStringLiteral("\r\n"))) != 0)
            expected = ExactFit(whole, text, c.width, c.height, c.fontSize);
        RecordingSurface s;
        const rf::modTextFit::FitLayout got = LayoutText(s, text, 0, c.width, c.height, c.fontSize);
        EXPECT_EQ(got.ok, expected.ok);
        EXPECT_EQ(got.size, expected.size);
        EXPECT_EQ(got.lines, expected.lines);
        EXPECT_FLOAT_EQ(s.FontSize(), whole.FontSize());
        EXPECT_EQ(s.CallStrings("FontSize").first(), "FontSize = 6");
    }
}

// A page surface measures a text as often as it likes with the same result,
// however many other texts and sizes it measured in between.
TEST(FitTextRun, PageTextWidthsStayTheSame)
{
    QImage page(100, 100, QImage::Format_RGB32);
    rf::clsCont cont(&page);
    cont.setFontName(QStringLiteral("DejaVu Sans"));
    cont.setFontSize(9);
    const QStringList texts = {QStringLiteral("Cuadro"), QStringLiteral("Cuadro 1"), QStringLiteral("W"),
                               QStringLiteral("Nuevo cuadro"), QString()};
    std::vector<float> first;
    for (const QString &t : texts)
        first.push_back(cont.TextWidth(t));
    EXPECT_GT(first.at(1), first.at(0));
    for (int i = 0; i < 5000; ++i) {
        cont.setFontSize(float(6 + i % 3));
        cont.TextWidth(QStringLiteral("Cuadro %1").arg(i));
    }
    cont.setFontSize(9);
    for (size_t i = 0; i < size_t(texts.size()); ++i)
        EXPECT_EQ(cont.TextWidth(texts.at(qsizetype(i))), first.at(i)) << texts.at(qsizetype(i)).toStdString();
    // Another size measures anew.
    cont.setFontSize(18);
    EXPECT_GT(cont.TextWidth(texts.at(0)), first.at(0));
}

struct FailCase
{
    const char *name;
    QString text;
    float margin, width, height;
    int fontSize;
};

TEST(FitTextRun, FailuresPrintNothing)
{
    const FailCase cases[] = {
        {"empty text", QString(), 0, 400, 400, -1},
        {"margin twice the height", QStringLiteral("AB"), 200, 1000, 400, -1},
        {"margin twice the width", QStringLiteral("AB"), 200, 400, 1000, -1},
        {"margins larger than the area", QStringLiteral("AB"), 300, 400, 1000, -1},
        {"6 points fail the estimate", QStringLiteral("ABCDEFGHIJ"), 0, 100, 100, -1},
        {"fixed 50 where 6 fails", QStringLiteral("ABCDEFGHIJ"), 0, 100, 100, 50},
        {"size would fall below 1", QStringLiteral("a\n\n\n\n\n\n\n\n\n"), 0, 10000, 150, -1},
        {"fixed size 0", QStringLiteral("AB"), 0, 400, 400, 0},
    };
    for (const FailCase &c : cases) {
        RecordingSurface s;
        EXPECT_FALSE(FitText(s, c.text, 0, 0, 0, c.margin, c.width, c.height, c.fontSize)) << c.name;
        EXPECT_TRUE(s.CallStrings("DPrint").isEmpty()) << c.name;
        EXPECT_TRUE(s.CallStrings("CurrentY").isEmpty()) << c.name;
    }
}

TEST(FitTextRun, SurfaceErrorsGiveFalse)
{
    RecordingSurface failing;
    failing.FailOn(QStringLiteral("TextHeight"));
    EXPECT_FALSE(FitText(failing, QStringLiteral("AB"), 0, 0, 0, 0, 400, 400, -1));

    RecordingSurface noText;  // like the scratch surface
    noText.setCarriesText(false);
    EXPECT_FALSE(FitText(noText, QStringLiteral("AB"), 0, 0, 0, 0, 400, 400, -1));

    // A failure once printing has started.
    RecordingSurface midway;
    midway.FailOn(QStringLiteral("CurrentY"));
    EXPECT_FALSE(FitText(midway, QStringLiteral("AB"), 0, 0, 0, 0, 400, 400, -1));
    EXPECT_TRUE(midway.CallStrings("DPrint").isEmpty());
}

TEST(FitTextRun, BoxLayoutOptions)
{
    // A box lays out an empty caption as one empty line, and counts no line
    // breaks in the estimate.
    rf::modTextFit::FitOptions box;
    box.countLineBreaks = false;
    box.emptyFails = false;
    RecordingSurface s;
    const auto empty = LayoutText(s, QString(), 0, 400, 400, -1, box);
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(empty.lines, QStringList({""}));
    // Height exactly twice the margin fails, even for an empty caption.
    EXPECT_FALSE(LayoutText(s, QString(), 200, 1000, 400, -1, box).ok);
}

// On a real page: the caption lands inside its area.
TEST(FitTextRun, PrintsInsideTheAreaOnThePage)
{
    QImage page(300, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    rf::clsCont cont(&page);
    cont.setFontName(QStringLiteral("DejaVu Sans"));
    cont.setForeColor(0);
    // Area 60,45 .. 60+2400, 45+1500 twips = pixels 4,3 .. 164,103.
    ASSERT_TRUE(FitText(cont, QStringLiteral("Nuevo cuadro con texto largo"), 1, 60, 45, 60, 2400, 1500, -1));
    int inked = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                ++inked;
                EXPECT_GE(x, 4);
                EXPECT_LE(x, 165);
                EXPECT_GE(y, 3);
                EXPECT_LE(y, 104);
            }
    EXPECT_GT(inked, 50);
    EXPECT_TRUE(cont.FontTransparent());
    EXPECT_GE(cont.FontSize(), 6);
}

} // namespace
