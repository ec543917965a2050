// The scratch surface: geometric members on the scratch picture, no text.
#include "graphics/tdraw.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Exercises the scratch surface on small pictures held by the tests, which then read the pixels
// the surface wrote into them. Lines and circles take their coordinates in twips, 15 to a pixel,
// while polygons take pixels. The properties keep the last accepted value, and text members throw,
// as does drawing once the surface is released.
TEST(TDraw, PropertiesKeepWhatWasWritten)
{
    QImage scratch(100, 100, QImage::Format_RGB32);
    rf::clsTDraw t(&scratch);
    EXPECT_EQ(t.ClassName(), QStringLiteral("clsTDraw"));
    EXPECT_EQ(t.FillStyle(), 1);  // transparent at first
    t.setFillStyle(0);
    EXPECT_EQ(t.FillStyle(), 0);
    t.setDrawWidth(3);
    EXPECT_EQ(t.DrawWidth(), 3);
    // Zero and negative widths are dropped without an error, and the 3 stays.
    t.setDrawWidth(0);
    EXPECT_EQ(t.DrawWidth(), 3);
    t.setDrawWidth(-1);
    EXPECT_EQ(t.DrawWidth(), 3);
    t.setFillColor(0x123456);
    EXPECT_EQ(t.FillColor(), 0x123456);
    t.setDrawStyle(2);
    EXPECT_EQ(t.DrawStyle(), 2);
    // The handle is the picture itself, not a copy.
    EXPECT_EQ(t.hdc(), &scratch);
}

TEST(TDraw, RhombusLandsOnTheScratchPixels)
{
    QImage scratch(120, 80, QImage::Format_RGB32);
    scratch.fill(Qt::white);
    rf::clsTDraw t(&scratch);
    // Through the midpoints of a 100 x 60 box at the origin.
    std::vector<int32_t> pts = {50, 0, 100, 30, 50, 60, 0, 30};
    // The fill style is still 1, transparent, yet the inside turns red: a polygon is filled with
    // its own colour whatever that style is.
    t.DPolygon(pts, 4, 0x0000FF);
    EXPECT_EQ(scratch.pixel(50, 30), qRgb(255, 0, 0));
    EXPECT_EQ(scratch.pixel(50, 2), qRgb(255, 0, 0));
    // The upper left edge is at y = 28.2 where x = 3, so this pixel lies well outside it.
    EXPECT_EQ(scratch.pixel(3, 3), qRgb(255, 255, 255));    // corner of the box
    EXPECT_EQ(scratch.pixel(96, 56), qRgb(255, 255, 255));
    EXPECT_EQ(scratch.pixel(110, 30), qRgb(255, 255, 255)); // beyond the rhombus
    // The caller's points come back unchanged.
    EXPECT_EQ(pts, (std::vector<int32_t>{50, 0, 100, 30, 50, 60, 0, 30}));
}

TEST(TDraw, ShapesInTwipsWithoutSmoothing)
{
    QImage scratch(120, 80, QImage::Format_RGB32);
    scratch.fill(Qt::white);
    rf::clsTDraw t(&scratch);
    // 1500 x 900 twips are 100 x 60 pixels, so column 101 stays white.
    t.DLine(0, 0, 1500, 900, 0x00FF00, QStringLiteral("BF"));
    EXPECT_EQ(scratch.pixel(50, 30), qRgb(0, 255, 0));
    EXPECT_EQ(scratch.pixel(101, 30), qRgb(255, 255, 255));
    EXPECT_FLOAT_EQ(t.CurrentX(), 1500);
    EXPECT_FLOAT_EQ(t.CurrentY(), 900);
    // Lower-case flags draw nothing. A red box here would have replaced the green.
    t.DLine(0, 0, 1500, 900, 0x0000FF, QStringLiteral("bf"));
    EXPECT_EQ(scratch.pixel(50, 30), qRgb(0, 255, 0));

    scratch.fill(Qt::white);
    t.setFillStyle(0);
    t.setFillColor(0xFF0000);
    // The centre falls on pixel 60, 40. The left end is at 60 - 40 = 20, so column 23 is inside
    // and 17 outside.
    t.DCircle(900, 600, 600, 0xFF0000, std::nullopt, std::nullopt, 0.5);
    EXPECT_EQ(scratch.pixel(60, 40), qRgb(0, 0, 255));
    EXPECT_EQ(scratch.pixel(60, 17), qRgb(255, 255, 255));  // radii 40 x 20 px
    EXPECT_EQ(scratch.pixel(23, 40), qRgb(0, 0, 255));
    EXPECT_EQ(scratch.pixel(17, 40), qRgb(255, 255, 255));
    // Outline and fill share one blue, so a third colour anywhere could only come from smoothed
    // edges.
    for (int y = 0; y < scratch.height(); ++y)
        for (int x = 0; x < scratch.width(); ++x) {
            const QRgb p = scratch.pixel(x, y);
            ASSERT_TRUE(p == qRgb(255, 255, 255) || p == qRgb(0, 0, 255)) << x << "," << y;
        }
}

TEST(TDraw, TextMembersAreNotCarried)
{
    QImage scratch(10, 10, QImage::Format_RGB32);
    rf::clsTDraw t(&scratch);
    EXPECT_THROW(t.setFontSize(10), rf::SurfaceError);
    EXPECT_THROW(t.DPrint(QStringLiteral("x")), rf::SurfaceError);
    EXPECT_THROW(t.TextWidth(QStringLiteral("x")), rf::SurfaceError);
    EXPECT_THROW(t.setFontTransparent(true), rf::SurfaceError);
    EXPECT_THROW(t.ScaleWidth(), rf::SurfaceError);
    // After the release even a drawing member throws instead of touching the picture.
    t.Release();
    EXPECT_THROW(t.DLine(0, 0, 10, 10, 0), rf::SurfaceError);
}

} // namespace
