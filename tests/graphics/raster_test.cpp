/*
 * Checks colour, polygon and keyed-copy helpers against tables of cases and small in-memory
 * pictures. Colours go in with red in the low byte, and pixels come back through Px as Qt's
 * 0xRRGGBB, so a swapped red and blue shows up as a mismatch. Expected system colours are mostly
 * read from the application palette rather than written as constants, which lets the tests follow
 * the running theme. The two fixtures rebuild their pictures before each test, so drawing in one
 * test cannot affect another.
 */
#include "graphics/raster.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace rf;

namespace {

// The top byte is masked off because RGB32 pixels read back with 0xFF there, while the expected
// constants carry only the three colour bytes.
QRgb Px(const QImage &img, int x, int y) { return img.pixel(x, y) & 0x00FFFFFF; }

constexpr QRgb kQtRed = 0xFF0000;     // Qt's 0xRRGGBB
constexpr QRgb kQtWhite = 0xFFFFFF;

QImage White(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Converts a palette colour to the byte order the helpers use: QColor(255, 128, 0) becomes
// 0x0080FF, not 0xFF8000.
int32_t QtToOle(QColor c) { return RGBColor(c.red(), c.green(), c.blue()); }

} // namespace

TEST(TwipsToPixels, RoundsEachElementHalvesToEven)
{
    struct Case { double tpp; std::vector<int32_t> in, out; };
    // At 15 twips per pixel, 22 / 15 = 1.47 gives 1 and 23 / 15 = 1.53 gives 2. Negative values
    // round by the same rule, so -22 gives -1. The largest int32 gives 143165576.47 and must come
    // out as 143165576, without overflowing on the way.
    const Case cases[] = {
        {15, {1500, 750, 22, 23}, {100, 50, 1, 2}},
        {12, {18, 30, 6, -6, -18}, {2, 2, 0, 0, -2}},   // 1.5 -> 2, 2.5 -> 2, 0.5 -> 0, -1.5 -> -2
        {15, {-22, 7, 8, 0}, {-1, 0, 1, 0}},
        {15, {std::numeric_limits<int32_t>::max()}, {143165576}},
    };
    for (const Case &c : cases) {
        // The conversion overwrites its argument, so it works on a copy and the table keeps its
        // inputs.
        std::vector<int32_t> v = c.in;
        TwipsToPixels(v, c.tpp);
        EXPECT_EQ(v, c.out) << "twips per pixel " << c.tpp;
    }
    // Without a second argument the results are those of 15 twips per pixel: 1500 becomes 100 and
    // 23 becomes 2.
    std::vector<int32_t> dflt = {1500, 23};
    TwipsToPixels(dflt);
    EXPECT_EQ(dflt, (std::vector<int32_t>{100, 2}));
}

TEST(ArgbPacking, MakeARGBAndColorToARGB)
{
    // MakeARGB takes alpha first and blue last. ColorToARGB takes the colour first and then alpha,
    // and swaps red and blue on the way, since its input holds red in the low byte.
    EXPECT_EQ(MakeARGB(0, 0, 0, 255), 255u);
    EXPECT_EQ(MakeARGB(255, 0, 0, 0), 0xFF000000u);
    EXPECT_EQ(MakeARGB(0x12, 0x34, 0x56, 0x78), 0x12345678u);
    EXPECT_EQ(ColorToARGB(RGBColor(255, 128, 0), 255), 0xFFFF8000u);
    EXPECT_EQ(ColorToARGB(RGBColor(1, 2, 3), 0), 0x00010203u);
    // A system colour number is taken byte by byte, not translated.
    EXPECT_EQ(ColorToARGB(int32_t(0x8000000F), 255), 0xFF0F0000u);
}

TEST(ColourTranslation, PlainSystemAndInvalidValues)
{
    const QPalette pal = QGuiApplication::palette();
    struct Case { uint32_t in; bool ok; int64_t rgb; };
    // The top byte decides how a value is read. With 0x00 or 0x02 the low three bytes are the
    // colour itself; with 0x80 the rest is the number of a system element. That number is not cut
    // to its low byte: 0x80000105 is refused, although 0x80000005 is valid.
    const Case cases[] = {
        {0x00123456, true, 0x123456},
        {0x02ABCDEF, true, 0xABCDEF},
        {0x80000005, true, QtToOle(pal.color(QPalette::Active, QPalette::Base))},
        {0x8000000F, true, QtToOle(pal.color(QPalette::Active, QPalette::Button))},
        {0x80000012, true, QtToOle(pal.color(QPalette::Active, QPalette::ButtonText))},
        {0x80000001, true, 0xA56E3A},          // desktop: the stock default
        {0x8000001F, false, 0},                // no such system element
        {0x80000105, false, 0},
        {0x01000003, false, 0},                // palette index without a palette
        {0xFFFFFFFF, false, 0},
    };
    for (const Case &c : cases) {
        // The output starts with a recognisable value, so a write on the failure path would be
        // noticed below.
        uint32_t rgb = 0xDEADBEEF;
        EXPECT_EQ(TranslateColor(int32_t(c.in), rgb), c.ok) << std::hex << c.in;
        if (c.ok) {
            EXPECT_EQ(int64_t(rgb), c.rgb) << std::hex << c.in;
        } else {
            EXPECT_EQ(rgb, 0xDEADBEEFu) << "left unchanged on failure";
        }
    }
}

TEST(ColourArithmetic, SplitRGB)
{
    int16_t r = -1, g = -1, b = -1;
    SplitRGB(r, g, b, RGBColor(200, 100, 50));
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 100);
    EXPECT_EQ(b, 50);

    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    SplitRGB(r, g, b, int32_t(0x80000005));
    EXPECT_EQ(r, window.red());
    EXPECT_EQ(g, window.green());
    EXPECT_EQ(b, window.blue());

    // The outputs still hold the window colour from the call before. Unlike TranslateColor, which
    // leaves its output alone on failure, SplitRGB must overwrite all three with 0.
    SplitRGB(r, g, b, int32_t(0x80000063));   // fails to translate
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
}

TEST(ColourArithmetic, ClampRange)
{
    struct Case { float v, lo, hi, out; };
    // NaN compares false with everything, so its result depends on how the comparisons are
    // arranged; the lower bound is the required answer. Infinity is an ordinary value above the
    // range and gives the upper bound.
    const Case cases[] = {
        {5, 0, 100, 5}, {101, 0, 100, 100}, {-1, 0, 100, 0}, {0, 0, 100, 0}, {100, 0, 100, 100},
        {std::numeric_limits<float>::quiet_NaN(), 0, 100, 0},
        {std::numeric_limits<float>::infinity(), 0, 100, 100},
    };
    for (const Case &c : cases) EXPECT_EQ(ClampRange(c.v, c.lo, c.hi), c.out) << c.v;
}

TEST(ColourArithmetic, BlendColor)
{
    const int32_t black = 0;
    const int32_t c = RGBColor(200, 100, 50);
    struct Case { int32_t a, b; float p; int32_t out; };
    // The third value is the percentage of the second colour, limited to 0..100, with NaN counting
    // as 0. Blending 25 % of black into (200, 100, 50) leaves 150, 75 and 37.5, and each channel
    // is rounded on its own with halves going to even.
    const Case cases[] = {
        {black, c, 50, RGBColor(100, 50, 25)},
        {black, c, 150, c},
        {black, c, -10, black},
        {black, c, std::numeric_limits<float>::quiet_NaN(), black},
        {black, c, 100, c},
        {c, black, 25, RGBColor(150, 75, 38)},            // 37.5 -> 38
        {black, RGBColor(1, 3, 5), 50, RGBColor(0, 2, 2)}, // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2
        {RGBColor(10, 20, 30), RGBColor(20, 40, 60), 10, RGBColor(11, 22, 33)},
    };
    for (const Case &k : cases)
        EXPECT_EQ(BlendColor(k.a, k.b, k.p), k.out) << std::hex << k.a << " " << k.b << " " << k.p;

    // System colours are translated before blending.
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    // At 0 % the first colour comes back alone, so the result must be the translated window colour
    // and not the number 0x80000005.
    EXPECT_EQ(BlendColor(int32_t(0x80000005), black, 0), QtToOle(window));
}

class FillPolygonTest : public ::testing::Test
{
protected:
    QImage img = White(40, 40);
    const int32_t red = RGBColor(255, 0, 0);
};

TEST_F(FillPolygonTest, RectangleFillsItsInsideWithoutOutline)
{
    // Points are stored as x, y pairs, and the count passed to FillPolygon is in points: eight
    // values, four points.
    const std::vector<int32_t> pts = {10, 10, 30, 10, 30, 20, 10, 20};
    FillPolygon(img, pts, 4, red);
    int filled = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Edge pixels may fall either way, so a band around the border belongs to neither
            // test: columns 9, 10 and 29 to 31, and the matching rows, are not checked for colour.
            const bool inside = x >= 11 && x <= 28 && y >= 11 && y <= 18;
            const bool outside = x < 9 || x > 31 || y < 9 || y > 21;
            if (inside) {
                EXPECT_EQ(Px(img, x, y), kQtRed) << x << "," << y;
            }
            if (outside) {
                EXPECT_EQ(Px(img, x, y), kQtWhite) << x << "," << y;
            }
            // The total catches what the band lets through. An outline drawn as well would cover
            // 21 x 11 = 231 pixels, just outside the tolerance of 30 around 200.
            filled += Px(img, x, y) == kQtRed;
        }
    // 20 x 10 pixels, give or take one row or column of edge pixels.
    EXPECT_NEAR(filled, 200, 30);
}

TEST_F(FillPolygonTest, SelfCrossingStarLeavesItsCentreEmpty)
{
    // A pentagram: the centre pentagon is covered twice.
    const std::vector<int32_t> pts = {20, 2, 31, 36, 2, 14, 38, 14, 9, 36};
    FillPolygon(img, pts, 5, red);
    // The odd-even rule leaves areas covered twice unpainted; a winding fill would colour the
    // centre red.
    EXPECT_EQ(Px(img, 20, 20), kQtWhite) << "doubly covered centre";
    EXPECT_EQ(Px(img, 20, 8), kQtRed) << "top point";
    EXPECT_EQ(Px(img, 8, 15), kQtRed) << "left point";
    EXPECT_EQ(Px(img, 1, 1), kQtWhite);
}

TEST_F(FillPolygonTest, CountSelectsPointsAndIsBoundedByTheArray)
{
    // The first three points form a triangle whose long side runs from (39, 0) to (0, 39), so (5,
    // 5) is inside and (34, 34) is beyond it.
    const std::vector<int32_t> pts = {0, 0, 39, 0, 0, 39, 39, 39};
    FillPolygon(img, pts, 3, red);   // the upper-left triangle only
    EXPECT_EQ(Px(img, 5, 5), kQtRed);
    EXPECT_EQ(Px(img, 34, 34), kQtWhite);

    QImage a = White(40, 40), b = White(40, 40);
    FillPolygon(a, pts, 400, red);   // more than the array holds: all four
    FillPolygon(b, pts, 4, red);
    EXPECT_EQ(a, b);

    QImage c = White(40, 40);
    // Fewer than three points enclose nothing and must draw nothing. The five-value array below
    // holds only two whole points, so its count of 3 is cut to 2 and it is skipped as well.
    FillPolygon(c, pts, 2, red);
    FillPolygon(c, pts, -1, red);
    const std::vector<int32_t> odd = {0, 0, 39, 0, 0};   // a stray x without its y
    FillPolygon(c, odd, 3, red);
    EXPECT_EQ(c, White(40, 40));
}

TEST_F(FillPolygonTest, UsesTheColourBytesAndLeavesThePainterAsItWas)
{
    QPainter p(&img);
    const QPen pen(Qt::blue, 3);
    const QBrush brush(Qt::green, Qt::Dense4Pattern);
    p.setPen(pen);
    p.setBrush(brush);
    p.setRenderHint(QPainter::Antialiasing, true);
    const std::vector<int32_t> pts = {5, 5, 35, 5, 35, 35, 5, 35};
    // The painter carries a pen, a patterned brush and antialiasing that differ from what the fill
    // needs. The fill must set its own and put these back each time, however often it is called.
    for (int i = 0; i < 200; ++i) FillPolygon(p, pts, 4, int32_t(0x8000000F));
    EXPECT_EQ(p.pen(), pen);
    EXPECT_EQ(p.brush(), brush);
    EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
    p.end();
    // A system colour number is drawn from its bytes as they stand.
    EXPECT_EQ(Px(img, 20, 20), QRgb(0x0F0000));
}

class TransBltTest : public ::testing::Test
{
protected:
    // Source: magenta background (the key) with a 4 x 4 blue square at (2, 2).
    void SetUp() override
    {
        src = QImage(8, 8, QImage::Format_RGB32);
        src.fill(QColor(255, 0, 255));
        for (int y = 2; y < 6; ++y)
            for (int x = 2; x < 6; ++x) src.setPixel(x, y, qRgb(0, 0, 255));
        dst = QImage(16, 16, QImage::Format_RGB32);
        dst.fill(QColor(10, 20, 30));
    }
    QImage src, dst;
    const int32_t magenta = RGBColor(255, 0, 255);
};

TEST_F(TransBltTest, CopiesAllButTheKeyOnBothPaths)
{
    // The same copy is run through the image overload and the painter overload, each on its own
    // destination, and both must give the same pixels.
    QImage viaPainter = dst;
    TransBlt(dst, 4, 5, 8, 8, src, 0, 0, magenta);
    {
        QPainter p(&viaPainter);
        TransBlt(p, 4, 5, 8, 8, src, 0, 0, magenta);
    }
    for (const QImage *img : {&dst, &viaPainter}) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The blue square sits at (2, 2) in the source and the copy starts at (4, 5), so
                // it lands at columns 6 to 9 and rows 7 to 10.
                const bool square = x >= 6 && x < 10 && y >= 7 && y < 11;
                EXPECT_EQ(Px(*img, x, y), square ? QRgb(0x0000FF) : QRgb(0x0A141E)) << x << "," << y;
            }
    }
}

TEST_F(TransBltTest, AllKeySourceLeavesDestinationUnchangedOnBothPaths)
{
    // Here the source is ARGB32 instead of RGB32, so the key has to match although the pixel
    // format carries alpha.
    QImage allKey(8, 8, QImage::Format_ARGB32);
    allKey.fill(QColor(255, 0, 255));
    const QImage before = dst;
    TransBlt(dst, 0, 0, 8, 8, allKey, 0, 0, magenta);
    EXPECT_EQ(dst, before);
    {
        QPainter p(&dst);
        TransBlt(p, 0, 0, 8, 8, allKey, 0, 0, magenta);
    }
    EXPECT_EQ(dst, before);
}

TEST_F(TransBltTest, RectanglesAreCutToBothPictures)
{
    // Off the top-left of the destination and past the source's edge.
    TransBlt(dst, -3, -3, 20, 20, src, 0, 0, magenta);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Source column 2, the first blue one, would land at -1 and is cut. The requested 20 x
            // 20 also exceeds the 8 x 8 source, and what has no source pixel must stay as it was.
            const bool square = x < 3 && y < 3;   // source (3..5) lands at 0..2
            EXPECT_EQ(Px(dst, x, y), square ? QRgb(0x0000FF) : QRgb(0x0A141E)) << x << "," << y;
        }
    // Source origin inside the picture, destination of another format.
    QImage small(4, 4, QImage::Format_RGB888);
    small.fill(Qt::white);
    TransBlt(small, 0, 0, 4, 4, src, 4, 4, magenta);   // source (4..7): blue at (4..5)
    EXPECT_EQ(small.format(), QImage::Format_RGB888);
    EXPECT_EQ(Px(small, 0, 0), QRgb(0x0000FF));
    EXPECT_EQ(Px(small, 1, 1), QRgb(0x0000FF));
    EXPECT_EQ(Px(small, 2, 2), kQtWhite);
    EXPECT_EQ(Px(small, 3, 0), kQtWhite);
}

TEST_F(TransBltTest, SystemColourKeyIsTranslated)
{
    const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    // The whole source is painted in the palette's button colour except one pixel. If the key were
    // taken from its bytes, nothing would match and the background would be copied too.
    src.fill(face);
    src.setPixel(0, 0, qRgb(1, 2, 3));
    TransBlt(dst, 0, 0, 8, 8, src, 0, 0, int32_t(0x8000000F));
    EXPECT_EQ(Px(dst, 0, 0), QRgb(0x010203));
    EXPECT_EQ(Px(dst, 1, 0), QRgb(0x0A141E));
}
