// The screen surface on a page QImage: pixels of every verb, positions,
// property rules and the anti-aliasing setting.
#include "graphics/cont.h"

#include "model/settings.h"
#include "graphics/raster.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>

namespace {

// The byte order is the reverse of QRgb, where red sits in bits 16 to 23, so expected pixels are
// built with qRgb and not compared with these constants.
constexpr int32_t kRed = 0x0000FF;  // red in the low byte
constexpr int32_t kBlue = 0xFF0000;
constexpr double kPi = std::numbers::pi;

// Bounding box of the pixels that differ from `bg`.
QRect Ink(const QImage &img, QRgb bg = qRgb(255, 255, 255))
{
    // Uniting a null rectangle with a pixel gives that pixel, so the box grows from the first hit
    // and stays null on an untouched page. Tests rely on that with isNull(). The mask drops the
    // alpha byte from the comparison.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (bg & 0xFFFFFF))
                r |= QRect(x, y, 1, 1);
    return r;
}

// Counts exact matches apart from alpha, so a pixel blended with its background by smoothing is
// not counted.
int CountColor(const QImage &img, QRgb c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF))
                ++n;
    return n;
}

// Detects smoothing of red ink on white: such a blend keeps red at 255 and puts green strictly
// between 0 (pure red) and 255 (white).
bool HasIntermediateColours(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) == 255 && qGreen(p) > 0 && qGreen(p) < 255)
                return true;
        }
    return false;
}

// Compares inclusive edges: QRect::right() and bottom() name the last pixel inside. Callers
// therefore build the wanted box from its two corner pixels, and the tolerance applies to each
// edge separately.
void ExpectRectNear(const QRect &got, const QRect &want, int tol = 1)
{
    EXPECT_NEAR(got.left(), want.left(), tol);
    EXPECT_NEAR(got.top(), want.top(), tol);
    EXPECT_NEAR(got.right(), want.right(), tol);
    EXPECT_NEAR(got.bottom(), want.bottom(), tol);
}

// A page with the program folder (where the settings file lives) in a
// temporary folder, so the "usegdip" setting is under the test's control.
class ContTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *old = std::getenv("RAMIFLOXIA_PROGRAM_DIR");
        // Copied at once, because the pointer from getenv may go stale when setenv changes the
        // variable below. It is also saved before the assertion, since TearDown still runs if
        // SetUp fails there.
        m_oldDir = old ? QByteArray(old) : QByteArray();
        ASSERT_TRUE(m_dir.isValid());
        setenv("RAMIFLOXIA_PROGRAM_DIR", m_dir.path().toLocal8Bit().constData(), 1);
        // At 15 twips a pixel this page measures 3000 x 2400 twips. Line, circle and text
        // positions in the tests are in twips, while the checks read pixels.
        page = QImage(200, 160, QImage::Format_RGB32);
        page.fill(Qt::white);
    }
    // Restores the variable while the temporary folder still exists; the folder goes later, when
    // the fixture's members are destroyed.
    void TearDown() override
    {
        if (m_oldDir.isEmpty())
            unsetenv("RAMIFLOXIA_PROGRAM_DIR");
        else
            setenv("RAMIFLOXIA_PROGRAM_DIR", m_oldDir.constData(), 1);
    }

    // Surfaces keep a pointer to this object, so a test may refill it or assign a new image to it
    // while a surface is in use.
    QImage page;

private:
    // Each test gets a new fixture and so an empty folder, which keeps a setting stored by one
    // test from reaching the next.
    QTemporaryDir m_dir;
    QByteArray m_oldDir;
};

TEST_F(ContTest, AntiAliasingFollowsTheSetting)
{
    {
        rf::clsCont c(&page);  // no settings file at all
        EXPECT_FALSE(c.UseGDIP());
    }
    const struct { const char *value; bool on; } cases[] = {{"0", false}, {"1", true}, {"", false}, {"yes", true}};
    for (const auto &k : cases) {
        SS(QStringLiteral("advanced"), QStringLiteral("usegdip"), QString::fromLatin1(k.value));
        // A new surface is built for each stored value, so the check covers what a surface picks
        // up at construction. Of the four values, the empty one counts as off like "0", and "yes"
        // counts as on like "1".
        rf::clsCont c(&page);
        EXPECT_EQ(c.UseGDIP(), k.on) << k.value;
    }
}

TEST_F(ContTest, PlainLineBoxAndFilledBox)
{
    rf::clsCont c(&page);
    // In pixels this runs from (150 / 15, 300 / 15) = (10, 20) to (1500 / 15, 20) = (100, 20). The
    // current position checked below stays in twips and is the line's end point.
    c.DLine(150, 300, 1500, 300, kRed);
    ExpectRectNear(Ink(page), QRect(QPoint(10, 20), QPoint(100, 20)));
    EXPECT_EQ(page.pixel(50, 20), qRgb(255, 0, 0));  // red from the low byte
    EXPECT_FLOAT_EQ(c.CurrentX(), 1500);
    EXPECT_FLOAT_EQ(c.CurrentY(), 300);

    page.fill(Qt::white);
    c.DLine(150, 150, 1500, 750, kRed, QStringLiteral("B"));
    ExpectRectNear(Ink(page), QRect(QPoint(10, 10), QPoint(100, 50)));
    EXPECT_EQ(page.pixel(50, 30), qRgb(255, 255, 255));  // an outline only
    EXPECT_EQ(page.pixel(10, 30), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(100, 30), qRgb(255, 0, 0));

    page.fill(Qt::white);
    c.setFillStyle(1);  // plays no part in "BF"
    // The corners come in reverse order, lower right first. The filled box must be the same as for
    // the usual order, and the current position must end at the second point given, (150, 150),
    // not at the lower right corner.
    c.DLine(1500, 750, 150, 150, kBlue, QStringLiteral("BF"));
    ExpectRectNear(Ink(page), QRect(QPoint(10, 10), QPoint(100, 50)));
    EXPECT_EQ(page.pixel(50, 30), qRgb(0, 0, 255));
    EXPECT_FLOAT_EQ(c.CurrentX(), 150);
    EXPECT_FLOAT_EQ(c.CurrentY(), 150);
}

TEST_F(ContTest, UnknownLineStyleDrawsNothing)
{
    rf::clsCont c(&page);
    // Marker values that no corner of the box shares, so any move of the current position by a
    // rejected style would show. The styles tried differ from "B" and "BF" by case, letter or a
    // leading space, so matching is exact.
    c.setCurrentX(7);
    c.setCurrentY(9);
    for (const char *style : {"bf", "b", "X", " B"}) {
        c.DLine(150, 150, 1500, 750, kRed, QString::fromLatin1(style));
        EXPECT_TRUE(Ink(page).isNull()) << style;
        EXPECT_FLOAT_EQ(c.CurrentX(), 7);
        EXPECT_FLOAT_EQ(c.CurrentY(), 9);
    }
}

TEST_F(ContTest, DrawWidthIgnoresZeroAndLess)
{
    rf::clsCont c(&page);
    // A width other than 1 is set first, so that a rejected value is seen to keep the previous
    // width and not fall back to a thin pen.
    c.setDrawWidth(5);
    c.setDrawWidth(0);
    EXPECT_EQ(c.DrawWidth(), 5);
    c.setDrawWidth(-3);
    EXPECT_EQ(c.DrawWidth(), 5);
    c.DLine(300, 1200, 2400, 1200, kRed);
    // A horizontal line 5 pixels thick.
    const QRect ink = Ink(page);
    EXPECT_NEAR(ink.height(), 5, 1);
}

TEST_F(ContTest, DashedPenAndSolidSmoothLine)
{
    {
        rf::clsCont c(&page);
        c.setDrawStyle(rf::kDrawDash);
        // 2985 / 15 = 199, so the line crosses the whole page width. A solid pen would paint about
        // 200 pixels; a count between 100 and 190 shows dashes with gaps.
        c.DLine(0, 300, 2985, 300, kRed);
        const int red = CountColor(page, qRgb(255, 0, 0));
        EXPECT_GT(red, 100);
        EXPECT_LT(red, 190);  // gaps
    }
    page.fill(Qt::white);
    {
        SS(QStringLiteral("advanced"), QStringLiteral("usegdip"), QStringLiteral("1"));
        rf::clsCont c(&page);
        ASSERT_TRUE(c.UseGDIP());
        // The same dash style is set again, but with smoothing on it must have no effect. The loop
        // accepts any colour but white, since smoothed pixels need not be pure red, and it leaves
        // out the two end columns.
        c.setDrawStyle(rf::kDrawDash);
        c.DLine(0, 300, 2985, 300, kRed);
        // Solid: every pixel of the row is painted.
        for (int x = 1; x < 199; ++x)
            ASSERT_NE(page.pixel(x, 20), qRgb(255, 255, 255)) << x;
    }
}

TEST_F(ContTest, SmoothLineEndsWherePlainOneDoes)
{
    SS(QStringLiteral("advanced"), QStringLiteral("usegdip"), QStringLiteral("1"));
    rf::clsCont c(&page);
    c.DLine(0, 0, 1500, 750, kRed);
    EXPECT_FLOAT_EQ(c.CurrentX(), 1500);
    EXPECT_FLOAT_EQ(c.CurrentY(), 750);
    // The end point is the centre of pixel (100, 50).
    EXPECT_LT(qGreen(page.pixel(100, 50)), 160);
    // Three pixels past the end nothing may be painted, which bounds how far the smoothed line can
    // overshoot.
    EXPECT_EQ(page.pixel(103, 50), qRgb(255, 255, 255));
    EXPECT_TRUE(HasIntermediateColours(page));

    // Boxes are never smoothed.
    page.fill(Qt::white);
    c.DLine(150, 150, 1500, 750, kRed, QStringLiteral("B"));
    EXPECT_FALSE(HasIntermediateColours(page));
    // Without the setting a line has no intermediate colours.
    page.fill(Qt::white);
    // Switches smoothing off on the live surface, although the stored setting is still "1".
    c.setUseGDIP(false);
    c.DLine(0, 0, 1500, 750, kRed);
    EXPECT_FALSE(HasIntermediateColours(page));
}

TEST_F(ContTest, CircleEllipseAndFill)
{
    // The ratio is height to width, and the radius is the longer half axis. With 1500 twips = 100
    // pixels, 0.5 gives 200 x 100 and 2.0 gives 100 x 200; no ratio is the same as 1.0.
    const struct { std::optional<double> rel; int w; int h; } cases[] = {
        {std::nullopt, 200, 200}, {0.5, 200, 100}, {2.0, 100, 200}, {1.0, 200, 200}};
    for (const auto &k : cases) {
        // The fixture's page is 160 pixels high, too small for a circle 200 pixels across, so each
        // case gets its own image with the centre at 1950 / 15 = 130.
        QImage img(260, 260, QImage::Format_RGB32);
        img.fill(Qt::white);
        rf::clsCont c(&img);
        c.DCircle(1950, 1950, 1500, kRed, std::nullopt, std::nullopt, k.rel);
        const QRect ink = Ink(img);
        EXPECT_NEAR(ink.width(), k.w, 2) << (k.rel ? *k.rel : 0);
        EXPECT_NEAR(ink.height(), k.h, 2) << (k.rel ? *k.rel : 0);
        EXPECT_NEAR(ink.center().x(), 130, 1);
        EXPECT_NEAR(ink.center().y(), 130, 1);
        EXPECT_EQ(img.pixel(130, 130), qRgb(255, 255, 255));  // FillStyle 1: open
    }
    rf::clsCont c(&page);
    c.setFillStyle(0);
    c.setFillColor(kBlue);
    // Centre (100, 80), radius 600 / 15 = 40 pixels, so the top of the outline is at y = 40. It
    // must keep the line colour and not be covered by the fill.
    c.DCircle(1500, 1200, 600, kRed);
    EXPECT_EQ(page.pixel(100, 80), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(100, 40), qRgb(255, 0, 0));  // outline at the top
}

TEST_F(ContTest, ArcRunsCounterClockwiseAndIsNeverFilled)
{
    rf::clsCont c(&page);
    // A solid fill is chosen on purpose: the blue counts below would be above 0 if an arc were
    // filled.
    c.setFillStyle(0);
    c.setFillColor(kBlue);
    // From 3 o'clock to 12 o'clock: the upper right quarter only.
    c.DCircle(1500, 1200, 900, kRed, 0.0, kPi / 2);
    const QRect ink = Ink(page);
    // Centre (100, 80) and radius 900 / 15 = 60 pixels: the quarter spans x from 100 to 160 and y
    // from 20 to 80.
    ExpectRectNear(ink, QRect(QPoint(100, 20), QPoint(160, 80)));
    EXPECT_EQ(CountColor(page, qRgb(0, 0, 255)), 0);

    // From 12 o'clock round to 3 o'clock: three quarters, open at upper right.
    page.fill(Qt::white);
    // The end angle is below the start angle, so the arc runs on through 9 and 6 o'clock to reach
    // 0.
    c.DCircle(1500, 1200, 900, kRed, kPi / 2, 0.0);
    ExpectRectNear(Ink(page), QRect(QPoint(40, 20), QPoint(160, 140)));
    // At 45 degrees the offset is 60 x 0.707 = 42 pixels, which gives (100 + 42, 80 - 42).
    EXPECT_EQ(page.pixel(142, 38), qRgb(255, 255, 255));  // on the circle, inside the gap
    EXPECT_EQ(CountColor(page, qRgb(0, 0, 255)), 0);
}

TEST_F(ContTest, NegativeAngleDrawsARadiusLine)
{
    rf::clsCont c(&page);
    // Arc from 12 o'clock to 9 o'clock, with a radius line to its start.
    c.DCircle(1500, 1200, 900, kRed, -kPi / 2, kPi);
    EXPECT_EQ(page.pixel(100, 50), qRgb(255, 0, 0));   // on the radius to the top
    EXPECT_EQ(page.pixel(70, 80), qRgb(255, 255, 255)); // no radius to the left end
    page.fill(Qt::white);
    // Now the end angle carries the sign, so the radius line moves from the top to the left.
    c.DCircle(1500, 1200, 900, kRed, kPi / 2, -kPi);
    EXPECT_EQ(page.pixel(70, 80), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(100, 50), qRgb(255, 255, 255));
}

// A five-pointed star drawn in one stroke crosses itself: its centre is
// covered twice and stays unfilled.
std::vector<int32_t> Star()
{
    // A flat list of x, y pairs in pixels, not twips; the ink box expected below uses the same
    // numbers.
    return {100, 10, 153, 150, 14, 63, 186, 63, 47, 150};
}

TEST_F(ContTest, SelfCrossingPolygonLeavesTheCentreEmpty)
{
    for (const bool smooth : {false, true}) {
        page.fill(Qt::white);
        rf::clsCont c(&page);
        c.setUseGDIP(smooth);
        std::vector<int32_t> pts = Star();
        c.DPolygon(pts, 5, kBlue);
        EXPECT_EQ(pts, Star());  // the page surface keeps the caller's points
        EXPECT_EQ(page.pixel(100, 90), qRgb(255, 255, 255)) << smooth;  // centre
        EXPECT_EQ(page.pixel(100, 30), qRgb(0, 0, 255)) << smooth;      // top point
        EXPECT_EQ(page.pixel(40, 66), qRgb(0, 0, 255)) << smooth;       // left point
        ExpectRectNear(Ink(page), QRect(QPoint(14, 10), QPoint(186, 150)), 2);
        EXPECT_EQ(HasIntermediateColours(page), false);
    }
}

TEST_F(ContTest, PolygonUsesOnlyTheFirstPointsAndTheRawBytes)
{
    rf::clsCont c(&page);
    // The fifth point lies far outside the square. If the count of 4 were ignored, the ink would
    // reach towards (150, 150).
    std::vector<int32_t> pts = {10, 10, 60, 10, 60, 60, 10, 60, 150, 150};
    c.DPolygon(pts, 4, 0x00FF00);
    // The fill leaves out the right and bottom edges, so a square from 10 to 60 ends at pixel 59.
    ExpectRectNear(Ink(page), QRect(QPoint(10, 10), QPoint(59, 59)));
    // A count above the points the array holds is limited to them.
    page.fill(Qt::white);
    std::vector<int32_t> tri = {10, 10, 60, 10, 10, 60};
    c.DPolygon(tri, 50, kRed);
    EXPECT_EQ(page.pixel(20, 20), qRgb(255, 0, 0));
}

TEST_F(ContTest, PrintAdvancesOneLine)
{
    rf::clsCont c(&page);
    c.setFontName(QStringLiteral("DejaVu Sans"));
    c.setFontSize(12);
    const float lh = c.TextHeight(QStringLiteral("Hello"));
    EXPECT_GT(lh, 12 * 20 * 0.9);  // 12 points are 16 pixels = 240 twips
    EXPECT_LT(lh, 12 * 20 * 1.4);
    c.setCurrentX(150);
    c.setCurrentY(150);
    c.DPrint(QStringLiteral("Hello"));
    // Printing returns to the left edge of the page, not to the 150 where the text began, so a
    // caller that prints several lines must set CurrentX before each one.
    EXPECT_FLOAT_EQ(c.CurrentX(), 0);
    EXPECT_FLOAT_EQ(c.CurrentY(), 150 + lh);
    const QRect ink = Ink(page);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), 10);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.bottom(), 10 + lh / 15 + 1);
    EXPECT_NEAR(ink.right(), 10 + c.TextWidth(QStringLiteral("Hello")) / 15, 3);

    // An empty text only moves down one line.
    page.fill(Qt::white);
    c.DPrint(QString());
    EXPECT_TRUE(Ink(page).isNull());
    EXPECT_FLOAT_EQ(c.CurrentY(), 150 + 2 * lh);
}

TEST_F(ContTest, TextMeasuresInTwips)
{
    rf::clsCont c(&page);
    c.setFontName(QStringLiteral("DejaVu Sans"));
    c.setFontSize(10);
    const float one = c.TextHeight(QStringLiteral("A"));
    EXPECT_FLOAT_EQ(c.TextHeight(QStringLiteral("A\r\nB")), 2 * one);
    EXPECT_FLOAT_EQ(c.TextHeight(QString()), one);
    // The width of a text with several lines is that of its widest line.
    EXPECT_FLOAT_EQ(c.TextWidth(QStringLiteral("AB\r\nABCD")), c.TextWidth(QStringLiteral("ABCD")));
    EXPECT_FLOAT_EQ(c.TextWidth(QString()), 0);
    const float w10 = c.TextWidth(QStringLiteral("Nuevo cuadro"));
    c.setFontSize(20);
    EXPECT_NEAR(c.TextWidth(QStringLiteral("Nuevo cuadro")) / w10, 2.0, 0.15);
    // The page's own resolution does not change the size of a point.
    QImage other(200, 160, QImage::Format_RGB32);
    // 3780 dots a metre is 96 dots an inch. The tolerance of 30 twips below amounts to 2 pixels.
    other.setDotsPerMeterX(3780);
    other.setDotsPerMeterY(3780);
    rf::clsCont d(&other);
    d.setFontName(QStringLiteral("DejaVu Sans"));
    d.setFontSize(20);
    EXPECT_NEAR(d.TextWidth(QStringLiteral("Nuevo cuadro")), c.TextWidth(QStringLiteral("Nuevo cuadro")), 30);
}

TEST_F(ContTest, OpaqueTextFillsItsBackground)
{
    // On a blue page both the black letters and a white text background can be told from the page.
    // No back colour is set here, so the white counted at the end is the surface's default.
    page.fill(qRgb(0, 0, 255));
    rf::clsCont c(&page);
    c.setFontName(QStringLiteral("DejaVu Sans"));
    c.setFontSize(12);
    c.setForeColor(0);
    c.DPrint(QStringLiteral("Hi"));
    EXPECT_EQ(CountColor(page, qRgb(255, 255, 255)), 0);  // transparent by default
    c.setFontTransparent(false);
    c.setCurrentX(0);
    c.DPrint(QStringLiteral("Hi"));
    EXPECT_GT(CountColor(page, qRgb(255, 255, 255)), 20);
}

TEST_F(ContTest, ScaleSizeAndTarget)
{
    rf::clsCont c(&page);
    EXPECT_FLOAT_EQ(c.ScaleWidth(), 3000);
    EXPECT_FLOAT_EQ(c.ScaleHeight(), 2400);
    EXPECT_EQ(c.ClassName(), QStringLiteral("clsCont"));
    EXPECT_EQ(c.hdc(), &page);
    EXPECT_EQ(c.DestObject(), &page);
    {
        rf::SurfacePainter p(c);
        p->fillRect(0, 0, 3, 3, Qt::black);
    }
    EXPECT_EQ(page.pixel(1, 1), qRgb(0, 0, 0));
    // The page can grow between calls.
    page = QImage(400, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    EXPECT_FLOAT_EQ(c.ScaleWidth(), 6000);
    c.DLine(5250, 4050, 5550, 4050, kRed);
    EXPECT_EQ(page.pixel(360, 270), qRgb(255, 0, 0));
}

TEST_F(ContTest, NoPageRaises)
{
    rf::clsCont c(&page);
    c.Release();
    EXPECT_FALSE(c.UseGDIP());
    EXPECT_THROW(c.DLine(0, 0, 100, 100, kRed), rf::SurfaceError);
    // Here the pointer is valid but the image is null. Building the surface is allowed; drawing
    // and measuring are what raise the error.
    QImage none;
    rf::clsCont d(&none);
    EXPECT_THROW(d.DCircle(0, 0, 100, kRed), rf::SurfaceError);
    EXPECT_THROW(d.TextWidth(QStringLiteral("A")), rf::SurfaceError);
}

// One page drawn with every verb, written beside the build for a look.
TEST_F(ContTest, AllVerbsPicture)
{
    QImage img(640, 440, QImage::Format_RGB32);
    img.fill(Qt::white);
    rf::clsCont c(&img);
    c.setFontName(QStringLiteral("DejaVu Sans"));
    c.setFontSize(10);
    c.setForeColor(0);
    // Sets both coordinates each time, because DPrint moves them.
    const auto label = [&](float x, float y, const char *t) {
        c.setCurrentX(x);
        c.setCurrentY(y);
        c.DPrint(QString::fromLatin1(t));
    };
    // Row 1: lines in the five dash styles and three widths.
    for (int s = 0; s <= 4; ++s) {
        c.setDrawStyle(s);
        c.DLine(300, 450 + s * 225, 2700, 450 + s * 225, 0x000000);
    }
    c.setDrawStyle(0);
    for (int w = 1; w <= 3; ++w) {
        c.setDrawWidth(w * 2);
        c.DLine(3000, 450 + w * 300, 5400, 300 + w * 300, 0x0000C0);
    }
    c.setDrawWidth(1);
    label(300, 60, "DLine: styles 0-4");
    label(3000, 60, "DLine widths 2, 4, 6");
    // Boxes.
    c.DLine(6000, 450, 7800, 1500, 0x008000, QStringLiteral("B"));
    c.DLine(8100, 450, 9300, 1500, 0xC08000, QStringLiteral("BF"));
    label(6000, 60, "\"B\" and \"BF\"");
    // Circles, ellipses, arcs, pies.
    c.DCircle(1200, 3000, 750, 0x000000);
    c.setFillStyle(0);
    c.setFillColor(0x80C0FF);
    c.DCircle(3000, 3000, 900, 0x0000FF, std::nullopt, std::nullopt, 0.5);
    c.DCircle(4500, 3000, 900, 0x0000FF, std::nullopt, std::nullopt, 2.0);
    c.DCircle(6300, 3000, 750, 0xFF0000, 0.0, kPi / 2);
    // Both angles carry the minus sign, so both ends get a radius line and the shape closes to a
    // pie from 45 to 315 degrees, open to the right.
    c.DCircle(8100, 3000, 750, 0xFF0000, -kPi / 4, -7 * kPi / 4);
    c.setFillStyle(1);
    label(300, 1950, "DCircle: circle, ellipses 0.5 / 2 (filled), arc 0-pi/2, pie");
    // Polygons: plain and smooth.
    std::vector<int32_t> star = {100, 290, 153, 430, 14, 343, 186, 343, 47, 430};
    c.DPolygon(star, 5, 0x00A000);
    std::vector<int32_t> star2 = star;
    // Even indices hold the x values, so the copy moves 200 pixels to the right and keeps its
    // height.
    for (size_t i = 0; i < star2.size(); i += 2)
        star2[i] += 200;
    // Smoothing stays on for the second star and the thick line, then is switched off so that the
    // rest is drawn plain.
    c.setUseGDIP(true);
    c.DPolygon(star2, 5, 0x00A000);
    c.setDrawWidth(3);
    c.DLine(6000, 6450, 9300, 5250, 0x000080);
    c.setDrawWidth(1);
    c.setUseGDIP(false);
    label(300, 4050, "DPolygon even-odd: plain, smooth; smooth line");
    // Text.
    c.setFontSize(14);
    c.setFontBold(true);
    label(6000, 4050, "Bold 14");
    c.setFontBold(false);
    c.setFontItalic(true);
    c.setFontUnderline(true);
    label(6000, 4500, "Italic underline");
    c.setFontItalic(false);
    c.setFontUnderline(false);
    c.setFontStrikethru(true);
    // The back colour shows behind text only with transparency off. 0x00FFFF has the red and green
    // bytes set, hence yellow.
    c.setFontTransparent(false);
    c.setBackColor(0x00FFFF);
    label(6000, 4950, "Strikethru on yellow");
    QTemporaryDir shots;
    const QString out = shots.filePath(QStringLiteral("all_verbs.png"));
    ASSERT_TRUE(img.save(out));
    EXPECT_FALSE(Ink(img).isNull());
}

} // namespace
