// The member set shared by every surface, its colour and text helpers, and
// the recording surface the tests of the drawing routines use.
#include "graphics/surface.h"

#include "graphics/cont.h"
#include "graphics/raster.h"
#include "tests/support/recording_surface.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <numbers>
#include <optional>
#include <vector>

namespace {

using rf::test::RecordingSurface;

// Checks the helpers that turn colour numbers, text, pen settings and circle ratios into Qt terms,
// then the recording surface, then a solid fill compared pixel by pixel with the painter.
// DrawSample takes the surface by its base type, so its calls reach the recording surface as they
// would any other and come back as strings in call order. The recording tests then cover the state
// it keeps, its made-up text metric, forced failures and painting on a canvas. The last test draws
// on a real picture instead and builds the picture it expects from a mask.
TEST(SurfaceColours, RedIsTheLowByte)
{
    EXPECT_EQ(rf::OleColorToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(rf::OleColorToQColor(0x00FF00), QColor(0, 255, 0));
    EXPECT_EQ(rf::OleColorToQColor(0xFF0000), QColor(0, 0, 255));
    // Three different bytes show the order: 0x56 is the low byte and so red, 0x34 is green and
    // 0x12 is blue.
    EXPECT_EQ(rf::OleColorToQColor(0x123456), QColor(0x56, 0x34, 0x12));
}

TEST(SurfaceColours, SystemColoursAreTranslated)
{
    // The high bit marks a system colour and the low bits hold its index. The expected value comes
    // from TranslateColor, so the test assumes no fixed palette.
    for (int index : {5, 8, 15, 16}) {
        const int32_t sys = int32_t(0x80000000u | uint32_t(index));
        uint32_t rgb = 0;
        ASSERT_TRUE(rf::TranslateColor(sys, rgb));
        EXPECT_EQ(rf::OleColorToQColor(sys),
                  QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)))
            << index;
    }
    // A value that names no colour draws black.
    EXPECT_EQ(rf::OleColorToQColor(0x40000000), QColor(0, 0, 0));
}

TEST(SurfaceText, LinesEndAtEveryKindOfBreak)
{
    using rf::surface_paint::SplitLines;
    // Empty text is one empty line rather than none.
    EXPECT_EQ(SplitLines(QString()), QStringList({""}));
    EXPECT_EQ(SplitLines(QStringLiteral("a\r\nb")), QStringList({"a", "b"}));
    EXPECT_EQ(SplitLines(QStringLiteral("a\rb\nc")), QStringList({"a", "b", "c"}));
    // Only \r followed by \n counts as one break. In the order \n\r they are two, so two empty
    // lines follow the "a".
    EXPECT_EQ(SplitLines(QStringLiteral("a\n\r")), QStringList({"a", "", ""}));
    // A break at the very end still opens a last, empty line.
    EXPECT_EQ(SplitLines(QStringLiteral("a\r\n")), QStringList({"a", ""}));
}

TEST(SurfacePen, DashStyles)
{
    using rf::surface_paint::MakePen;
    EXPECT_EQ(MakePen(Qt::red, 1, 0).style(), Qt::SolidLine);
    // Styles 1 to 4 carry a dash pattern of their own instead of one of Qt's named dash styles.
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(MakePen(Qt::red, 1, s).style(), Qt::CustomDashLine) << s;
    EXPECT_EQ(MakePen(Qt::red, 1, 5).style(), Qt::NoPen);
    // A width of 0 is raised to 1; Qt would otherwise take it as a cosmetic pen.
    EXPECT_EQ(MakePen(Qt::red, 0, 0).width(), 1);
    EXPECT_EQ(MakePen(Qt::red, 4, 0).width(), 4);
}

// The radius passed in is the longer one. A ratio up to 1 shortens ry, 100 * 0.5 = 50, and a ratio
// above 1 leaves ry alone and shortens rx, 100 / 2 = 50. Without a ratio both stay equal.
TEST(SurfaceRadii, RatioPicksTheLongerRadius)
{
    double rx = 0, ry = 0;
    rf::surface_paint::Radii(100, std::nullopt, rx, ry);
    EXPECT_EQ(rx, 100);
    EXPECT_EQ(ry, 100);
    rf::surface_paint::Radii(100, 0.5, rx, ry);
    EXPECT_EQ(rx, 100);
    EXPECT_EQ(ry, 50);
    rf::surface_paint::Radii(100, 2.0, rx, ry);
    EXPECT_EQ(rx, 50);
    EXPECT_EQ(ry, 100);
}

// A routine written against the member set, as the renderer's are.
void DrawSample(rf::clsSurface &Disp)
{
    // The width is put back at the end. A new recording surface starts at 1, which is why the last
    // recorded call is "DrawWidth = 1".
    const int old = Disp.DrawWidth();
    Disp.setDrawWidth(1);
    Disp.DLine(0, 0, 1500, 750, 0xFF);
    // Starts where the line before ended. The recorded start of 1500, 750 therefore proves that
    // DLine moved the current position.
    Disp.DLine(Disp.CurrentX(), Disp.CurrentY(), 3000, 750, 0xFF, QStringLiteral("BF"));
    Disp.setFillStyle(0);
    Disp.setFillColor(0x00FF00);
    Disp.DCircle(100, 200, 300, int32_t(0x80000010u));
    // A start angle of 0.0 is a given argument, unlike nullopt, and must show up in the record as
    // 0.
    Disp.DCircle(100, 200, 300, 0, 0.0, std::numbers::pi / 2);
    Disp.DCircle(100, 200, 300, 0, std::nullopt, std::nullopt, 0.5);
    Disp.DCircle(100, 200, 300, 0, 1.0, 2.0, 0.25);
    std::vector<int32_t> pts = {0, 0, 10, 0, 10, 10};
    // The count is in points, not in values: six numbers make three x, y pairs.
    Disp.DPolygon(pts, 3, 0xFF0000);
    Disp.setFillStyle(1);
    Disp.setDrawWidth(old);
}

TEST(RecordingSurface, RecordsCallsExactly)
{
    RecordingSurface s;
    DrawSample(s);
    // Optional arguments left out at the end of a DCircle are dropped, while those left out before
    // a given one stay as blanks, as in "&H0, , , 0.5". DLine's flags are written even when empty.
    const QStringList expected = {
        "DrawWidth = 1",
        "DLine(0, 0, 1500, 750, &HFF, \"\")",
        "DLine(1500, 750, 3000, 750, &HFF, \"BF\")",
        "FillStyle = 0",
        "FillColor = &HFF00",
        "DCircle(100, 200, 300, &H80000010)",
        "DCircle(100, 200, 300, &H0, 0, 1.570796)",
        "DCircle(100, 200, 300, &H0, , , 0.5)",
        "DCircle(100, 200, 300, &H0, 1, 2, 0.25)",
        "DPolygon([0 0 10 0 10 10], 3, &HFF0000)",
        "FillStyle = 1",
        "DrawWidth = 1",
    };
    EXPECT_EQ(s.CallStrings(), expected);
    EXPECT_EQ(s.CallStrings(QStringLiteral("FillStyle")), QStringList({"FillStyle = 0", "FillStyle = 1"}));
    // DrawSample also reads DrawWidth, CurrentX and CurrentY. Twelve entries mean that these reads
    // leave no record.
    ASSERT_EQ(s.Calls().size(), size_t(12));
    EXPECT_EQ(s.Calls()[1], (rf::test::SurfaceCall{"DLine", {"0", "0", "1500", "750", "&HFF", "\"\""}, false}));
    s.ClearCalls();
    EXPECT_TRUE(s.Calls().empty());
}

TEST(RecordingSurface, KeepsTheMemberRules)
{
    RecordingSurface s;
    s.setDrawWidth(4);
    // Widths of zero or less are ignored, so the 4 set before them stays.
    s.setDrawWidth(0);
    s.setDrawWidth(-3);
    EXPECT_EQ(s.DrawWidth(), 4);
    s.setCurrentX(5);
    s.DLine(0, 0, 10, 20, 0, QStringLiteral("bf"));  // draws nothing, keeps the position
    EXPECT_FLOAT_EQ(s.CurrentX(), 5);
    // The flags are case-sensitive: an upper-case "B" is obeyed and moves the position to the end
    // point, 10, 20.
    s.DLine(0, 0, 10, 20, 0, QStringLiteral("B"));
    EXPECT_FLOAT_EQ(s.CurrentX(), 10);
    EXPECT_FLOAT_EQ(s.CurrentY(), 20);
    // Neither property was written here, so these are the starting values: fill style 1 and
    // transparent text.
    EXPECT_EQ(s.FillStyle(), 1);
    EXPECT_TRUE(s.FontTransparent());
}

TEST(RecordingSurface, FixedWidthMetric)
{
    RecordingSurface s;
    s.setFontSize(12);
    EXPECT_FLOAT_EQ(s.TextWidth(QStringLiteral("ABCD")), 4 * 120);
    // The widest line counts: three characters in "ABC" against two in "AB".
    EXPECT_FLOAT_EQ(s.TextWidth(QStringLiteral("AB\r\nABC")), 3 * 120);
    EXPECT_FLOAT_EQ(s.TextHeight(QStringLiteral("A")), 240);
    EXPECT_FLOAT_EQ(s.TextHeight(QStringLiteral("A\nB")), 480);
    EXPECT_FLOAT_EQ(s.TextHeight(QString()), 240);
    // The new metric gives 2 * 60 = 120 for the width of "AB" and 180 for its height, which fits 5
    // and 15 times the font size of 12.
    s.setFakeMetric(5, 15);
    EXPECT_FLOAT_EQ(s.TextWidth(QStringLiteral("AB")), 120);
    EXPECT_FLOAT_EQ(s.TextHeight(QStringLiteral("AB")), 180);

    s.setCurrentX(300);
    s.setCurrentY(100);
    // Printing ends the line: x returns to 0 and y grows by one line height, 100 + 180 = 280.
    // Empty text still takes a line, 280 + 180 = 460.
    s.DPrint(QStringLiteral("Hello"));
    EXPECT_FLOAT_EQ(s.CurrentX(), 0);
    EXPECT_FLOAT_EQ(s.CurrentY(), 280);
    s.DPrint(QString());
    EXPECT_FLOAT_EQ(s.CurrentY(), 460);

    // The measurements made above left no record, because recording them is off until it is
    // switched on.
    EXPECT_TRUE(s.CallStrings(QStringLiteral("TextWidth")).isEmpty());
    s.setRecordMeasurements(true);
    s.TextWidth(QStringLiteral("x"));
    EXPECT_EQ(s.CallStrings(QStringLiteral("TextWidth")), QStringList({"TextWidth(\"x\")"}));
}

TEST(RecordingSurface, TextPropertiesAndFailures)
{
    RecordingSurface s(QStringLiteral("clsCont"));
    EXPECT_EQ(s.ClassName(), QStringLiteral("clsCont"));
    s.setFontName(QStringLiteral("Arial"));
    s.setFontBold(true);
    s.setFontItalic(false);
    s.setFontUnderline(true);
    s.setFontStrikethru(false);
    s.setForeColor(0x8000000F);
    s.setFontTransparent(false);
    // The system colour is recorded as it was written, not translated.
    EXPECT_EQ(s.CallStrings(), QStringList({"FontName = \"Arial\"", "FontBold = True", "FontItalic = False",
                                            "FontUnderline = True", "FontStrikethru = False",
                                            "ForeColor = &H8000000F", "FontTransparent = False"}));
    EXPECT_EQ(s.FontName(), QStringLiteral("Arial"));
    EXPECT_TRUE(s.FontBold());

    // From here on the named member throws, which lets a test follow a routine through a failing
    // surface.
    s.FailOn(QStringLiteral("DLine"));
    EXPECT_THROW(s.DLine(0, 0, 1, 1, 0), rf::SurfaceError);

    RecordingSurface scratch(QStringLiteral("clsTDraw"));
    // Makes the surface refuse its text members while the drawing ones go on working, the way the
    // real scratch surface behaves.
    scratch.setCarriesText(false);
    EXPECT_THROW(scratch.setFontSize(10), rf::SurfaceError);
    EXPECT_THROW(scratch.TextHeight(QStringLiteral("X")), rf::SurfaceError);
    EXPECT_NO_THROW(scratch.DLine(0, 0, 1, 1, 0));
}

TEST(RecordingSurface, PainterOnTheCanvas)
{
    RecordingSurface s;
    // There is no canvas until one is set, and a painter cannot be opened without it.
    EXPECT_EQ(s.hdc(), nullptr);
    EXPECT_THROW(rf::SurfacePainter p(s), rf::SurfaceError);
    QImage canvas(4, 4, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    s.setCanvas(canvas);
    {
        // The inner braces end the painter before the pixels are read.
        rf::SurfacePainter p(s);
        p->fillRect(0, 0, 2, 2, Qt::black);
    }
    EXPECT_EQ(s.Canvas().pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(s.Canvas().pixel(3, 3), qRgb(255, 255, 255));
}

TEST(RecordingSurface, Formatting)
{
    EXPECT_EQ(RecordingSurface::Num(1500), "1500");
    EXPECT_EQ(RecordingSurface::Num(0.5), "0.5");
    // Negative zero loses its sign, so equal coordinates give equal strings.
    EXPECT_EQ(RecordingSurface::Num(-0.0), "0");
    EXPECT_EQ(RecordingSurface::Num(1.0 / 3), "0.3333333");
    EXPECT_EQ(RecordingSurface::Color(0), "&H0");
    // The value is negative as an int32_t, yet it is written from its bits and without a minus
    // sign.
    EXPECT_EQ(RecordingSurface::Color(int32_t(0x80000012u)), "&H80000012");
    EXPECT_EQ(RecordingSurface::Text(QStringLiteral("a b")), "\"a b\"");
}

} // namespace

// A figure of boxes and ellipses filled straight into the picture gets the
// pixels the painter gives the same figure over black, white where it
// paints anything: for the shapes the boxes are drawn with, an ellipse
// taller than the bands its pixels are worked out in, thin and touching
// ellipses, and an empty box.
TEST(SolidFigure, FillsThePixelsThePainterPaints)
{
    struct Figure
    {
        const char *name;
        std::vector<QRect> boxes, ellipses;
    };
    // A rounded box as the box shapes make it: two boxes and four corners.
    const auto rounded = [](int x, int y, int w, int h, int r) {
        // The two boxes form a cross and the circles fill its corners. For 40, 30, 61, 47 with r =
        // 10 the boxes are 41 x 47 at 50, 30 and 61 x 27 at 40, 40, and the last circle lies in
        // the 20 x 20 square at 81, 57. The parts overlap, so the figure is their union.
        return Figure{"rounded",
                      {QRect(x + r, y, w - 2 * r, h), QRect(x, y + r, w, h - 2 * r)},
                      {QRect(x, y, 2 * r, 2 * r), QRect(x + w - 2 * r, y, 2 * r, 2 * r),
                       QRect(x, y + h - 2 * r, 2 * r, 2 * r), QRect(x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r)}};
    };
    const std::vector<Figure> figures = {
        rounded(7, 9, 1003, 801, 133),
        rounded(40, 30, 61, 47, 10),
        {"tall ellipse", {}, {QRect(5, 3, 997, 1091)}},
        {"thin ellipses", {QRect(300, 300, 0, 40)}, {QRect(20, 20, 3, 900), QRect(22, 500, 700, 2), QRect(24, 20, 9, 9)}},
    };
    for (const Figure &f : figures) {
        QImage got(1024, 1100, QImage::Format_RGB32);
        // A background unlike both the fill and black, so that a stray write outside the figure
        // shows as well.
        got.fill(qRgb(10, 200, 30));
        QImage want = got.copy();
        rf::clsCont s(&got);
        // 0x406080 has red in its low byte, hence the qRgb(0x80, 0x60, 0x40) written to the
        // expected picture below.
        ASSERT_TRUE(s.FillSolidFigure(f.boxes, f.ellipses, 0x406080)) << f.name;
        // The figure painted over black, as one picture.
        QImage mask(want.size(), QImage::Format_RGB32);
        mask.fill(Qt::black);
        {
            QPainter p(&mask);
            for (const QRect &r : f.boxes)
                p.fillRect(r, Qt::white);
            for (const QRect &r : f.ellipses)
                rf::surface_paint::Circle(p, r, std::nullopt, std::nullopt, rf::surface_paint::MakePen(Qt::white, 1, 0), QBrush(Qt::white));
        }
        qint64 painted = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                if (qRed(mask.pixel(x, y)) != 0) {
                    want.setPixel(x, y, qRgb(0x80, 0x60, 0x40));
                    ++painted;
                }
        // With an empty mask the expected picture would be plain background, and a fill that did
        // nothing would pass.
        EXPECT_GT(painted, 0) << f.name;
        EXPECT_TRUE(got == want) << f.name;
    }
}
