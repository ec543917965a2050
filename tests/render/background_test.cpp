// Gradient bands and presets: band positions, colours, the 16-bit step
// overflow that keeps some channels at their start value, the divisors, and
// pages taller than 16 bits.
#include "graphics/cont.h"
#include "render/background.h"
#include "tests/support/recording_surface.h"

#include <QImage>
#include <gtest/gtest.h>

#include <set>

using rf::test::RecordingSurface;
using namespace rf::render;

namespace {

struct Band
{
    float y1, y2;
    int r, g, b;
};

// The bands of preset `index` on a recording surface of the given size.
std::vector<Band> Bands(int index, float w, float h)
{
    RecordingSurface s;
    s.setScaleSize(w, h);
    RedibujarFondo(index, s);
    std::vector<Band> out;
    for (const rf::test::SurfaceCall &c : s.Calls()) {
        EXPECT_EQ(c.name, QStringLiteral("DLine"));
        EXPECT_EQ(c.args.value(5), QStringLiteral("\"BF\""));
        const uint32_t colour = c.args.value(4).mid(2).toUInt(nullptr, 16);
        out.push_back(Band{c.args.value(1).toFloat(), c.args.value(3).toFloat(), int(colour & 0xFF),
                           int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)});
    }
    return out;
}

} // namespace

TEST(DrawGradient, PresetThreeOnTheDefaultPage)
{
    RecordingSurface s;
    s.setScaleSize(8535, 7095);
    RedibujarFondo(3, s);
    const QStringList calls = s.CallStrings();
    // Bands at y = 0, 50, ..., 7050: 142 of them.
    ASSERT_EQ(calls.size(), 142);
    EXPECT_EQ(calls.first(), "DLine(-1, -1, 8535, 50, &HFFFFFF, \"BF\")");
    // At y = 7050 each channel is about 151.7, painted as 152.
    EXPECT_EQ(calls.last(), "DLine(-1, 7049, 8535, 7100, &H989898, \"BF\")");
}

TEST(DrawGradient, PresetsThatKeepAChannel)
{
    // Band size 255: every channel's step product overflows or is 0.
    const struct
    {
        int index;
        int r, g, b;
    } plain[] = {{17, 0, 166, 255}, {31, 255, 166, 0}, {33, 255, 166, 255}, {7, 0, 0, 0}, {36, 255, 255, 255}};
    for (const auto &p : plain) {
        const std::vector<Band> bands = Bands(p.index, 8535, 7095);
        ASSERT_FALSE(bands.empty());
        for (const Band &b : bands) {
            EXPECT_EQ(b.r, p.r) << p.index;
            EXPECT_EQ(b.g, p.g) << p.index;
            EXPECT_EQ(b.b, p.b) << p.index;
        }
    }
    // Preset 16: green stays 0 while red and blue move.
    std::vector<Band> b16 = Bands(16, 8535, 7095);
    for (const Band &b : b16)
        EXPECT_EQ(b.g, 0);
    EXPECT_NE(b16.front().r, b16.back().r);
    EXPECT_NE(b16.front().b, b16.back().b);
    // Preset 27: blue stays 3.
    std::vector<Band> b27 = Bands(27, 8535, 7095);
    for (const Band &b : b27)
        EXPECT_EQ(b.b, 3);
    EXPECT_NE(b27.front().r, b27.back().r);
}

TEST(DrawGradient, PresetZeroAndNine)
{
    // Preset 0: green starts at 255 and stays there (its stop 341 is above
    // 255); blue reaches 255 about 45 % of the way down; red climbs.
    const std::vector<Band> b0 = Bands(0, 8535, 7095);
    size_t firstFullBlue = b0.size();
    for (size_t i = 0; i < b0.size(); ++i) {
        EXPECT_EQ(b0[i].g, 255);
        if (b0[i].b == 255 && firstFullBlue == b0.size())
            firstFullBlue = i;
    }
    EXPECT_NEAR(double(firstFullBlue) / double(b0.size()), 0.45, 0.02);
    EXPECT_EQ(b0.front().r, 0);
    EXPECT_GT(b0.back().r, 250);
    // Preset 9: red / 13, green / 20, blue / 2: green 255 is painted as 12.
    const std::vector<Band> b9 = Bands(9, 8535, 7095);
    EXPECT_EQ(b9.front().r, 0);
    EXPECT_EQ(b9.front().g, 12);
    EXPECT_EQ(b9.front().b, 0);
    // Red reaches about 339 near the bottom: 339 / 13 = 26 (the 255 limit
    // comes after the division).
    EXPECT_EQ(b9.back().r, 26);
}

TEST(DrawGradient, DivisorsLimitedAndWrittenBack)
{
    RecordingSurface s;
    s.setScaleSize(100, 100);
    int16_t r = 0, g = -3, b = 25;
    DrawGradient(s, 200, 200, 200, 200, 50, 0, 100, 1, -1, r, g, b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(b, 20);
    // 200 / 1, 200 / 1, 200 / 20 = 10.
    EXPECT_EQ(s.CallStrings().first(), "DLine(-1, -1, 100, 50, &HAC8C8, \"BF\")");
}

TEST(DrawGradient, BandHeightModLineAndBadSteps)
{
    int16_t m1 = 1, m2 = 1, m3 = 1;
    // Preset 37 style: one-unit lines every 32 units.
    RecordingSurface s;
    s.setScaleSize(640, 100);
    DrawGradient(s, 100, 100, 100, 100, 32, 0, 100, 50, -1, m1, m2, m3);
    EXPECT_EQ(s.CallStrings(), (QStringList{"DLine(-1, -1, 640, 0, &H646464, \"BF\")",
                                             "DLine(-1, 31, 640, 32, &H646464, \"BF\")",
                                             "DLine(-1, 63, 640, 64, &H646464, \"BF\")",
                                             "DLine(-1, 95, 640, 96, &H646464, \"BF\")"}));
    // ModLine 0 and a band size of 0 paint nothing (and end).
    RecordingSurface z;
    z.setScaleSize(640, 100);
    DrawGradient(z, 100, 100, 100, 100, 32, 0, 100, 0, -1, m1, m2, m3);
    DrawGradient(z, 100, 100, 100, 100, 0, 0, 100, 1, -1, m1, m2, m3);
    EXPECT_TRUE(z.Calls().empty());
    // -1 and indices without a row paint nothing.
    RedibujarFondo(-1, z);
    RedibujarFondo(43, z);
    EXPECT_TRUE(z.Calls().empty());
    // Index 42 paints the table's spare row.
    RedibujarFondo(42, z);
    EXPECT_EQ(z.Calls().size(), size_t(100 / 30 + 1));
}

TEST(DrawGradient, PagesTallerThanSixteenBitsGetTheirGradient)
{
    const std::vector<Band> bands = Bands(3, 8535, 40000);
    ASSERT_EQ(bands.size(), size_t(40000 / 50 + 1));
    EXPECT_EQ(bands.back().y1, 39999);
    EXPECT_EQ(bands.front().r, 255);
    EXPECT_EQ(bands.back().r, 151);
}

TEST(DrawGradient, PixelsOnThePage)
{
    // Preset 7 paints the whole page black, 36 white.
    QImage page(569, 473, QImage::Format_RGB32);
    page.fill(Qt::red);
    rf::clsCont cont(&page);
    RedibujarFondo(7, cont);
    std::set<QRgb> colours;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            colours.insert(page.pixel(x, y));
    EXPECT_EQ(colours, (std::set<QRgb>{qRgb(0, 0, 0)}));
    RedibujarFondo(36, cont);
    EXPECT_EQ(page.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(568, 472), qRgb(255, 255, 255));
    // Preset 3: white at the top, grey at the bottom.
    RedibujarFondo(3, cont);
    EXPECT_EQ(page.pixel(10, 0), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(10, 472), qRgb(152, 152, 152));
}

TEST(RestaurarFondo, ClearsThePresetOnly)
{
    rf::Document doc;
    doc.SelGradient = 5;
    doc.FondoTipo = 1;
    doc.fondocolor = 0x123456;
    doc.ImgFondoRuta = QStringLiteral("x.png");
    RestaurarFondo(doc);
    EXPECT_EQ(doc.SelGradient, -1);
    EXPECT_EQ(doc.FondoTipo, 1);
    EXPECT_EQ(doc.fondocolor, 0x123456);
    EXPECT_EQ(doc.ImgFondoRuta, QStringLiteral("x.png"));
}
