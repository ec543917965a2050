// The banded gradient.
#include "graphics/gradient.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

class Gradient : public ::testing::Test
{
protected:
    const QRgb sentinel = qRgb(1, 2, 3);
    QImage image{50, 300, QImage::Format_RGB32};
    void SetUp() override { image.fill(sentinel); }
};

TEST_F(Gradient, SixtyFourBandsFromTheTopRowDown)
{
    // White to RGB(200, 200, 200), as the About box paints its lower third.
    pobos::PintarDegradado(image, 0xFFFFFF, 0xC8C8C8, 200);
    for (int y = 0; y < 200; ++y)
        ASSERT_EQ(image.pixel(0, y), sentinel) << y;
    // Bands of 1.5625 rows; band k spans round(200 + (k-1)B) to round(200 + kB).
    struct Row { int y; int grey; } rows[] = {
        {200, 255}, {201, 255},   // band 1: rows 200-201, the top colour exactly
        {202, 254},               // band 2: 255 - 0.859375 -> 254
        {203, 253}, {204, 253},   // band 3: 253.28 -> 253
        {298, 201}, {299, 201},   // band 64: 255 - 63 * 0.859375 = 200.86: one step short
    };
    for (const Row &r : rows)
        EXPECT_EQ(image.pixel(25, r.y), qRgb(r.grey, r.grey, r.grey)) << r.y;
    for (int y = 200; y < 300; ++y) {
        EXPECT_EQ(image.pixel(0, y), image.pixel(49, y)) << y;  // full width
        if (y > 200) {
            EXPECT_LE(qRed(image.pixel(0, y)), qRed(image.pixel(0, y - 1))) << y;
        }
    }
}

TEST_F(Gradient, ChannelsTakeRedFromTheLowByte)
{
    // Black to white: 64 distinct bands; red (low byte) to blue.
    pobos::PintarDegradado(image, 0x000000, 0xFFFFFF, 200);
    int runs = 1;
    for (int y = 201; y < 300; ++y)
        if (image.pixel(0, y) != image.pixel(0, y - 1))
            ++runs;
    EXPECT_EQ(runs, 64);
    EXPECT_EQ(image.pixel(0, 299), qRgb(251, 251, 251)); // 63 * 3.984375 = 251.02

    image.fill(sentinel);
    pobos::PintarDegradado(image, 0x0000FF, 0xFF0000, 0);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(qBlue(image.pixel(0, 299)), 251);
    EXPECT_EQ(qRed(image.pixel(0, 299)), 4);
}

TEST_F(Gradient, PaintsThroughAPainterOnAnyDevice)
{
    {
        QPainter p(&image);
        pobos::PintarDegradado(p, QSize(20, 100), 0xFFFFFF, 0x000000, 36);
    }
    EXPECT_EQ(image.pixel(0, 35), sentinel);
    EXPECT_EQ(image.pixel(0, 36), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(20, 50), sentinel);  // only the given width
    EXPECT_EQ(image.pixel(0, 100), sentinel);  // only the given height
    EXPECT_EQ(image.pixel(19, 99), qRgb(4, 4, 4));
}

} // namespace
