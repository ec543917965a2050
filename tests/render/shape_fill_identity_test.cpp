// Box shapes filled straight into the page picture give the pixels that the
// surface's box and circle members give: the same figure is drawn both
// ways over the same busy background, for a table of shapes, sizes, corner
// radii, fractional positions and surfaces, and the pictures are compared
// pixel by pixel.
#include "graphics/cont.h"
#include "graphics/surface.h"
#include "graphics/tdraw.h"
#include "platform/rounding.h"
#include "render/shapes.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <memory>

using rf::render::DibujarFormaPainted;
using rf::render::DibujarFormaR;
using rf::render::GetRR;

namespace {

// A background no shape colour can hide in.
QImage Busy(QSize size, QImage::Format format)
{
    QImage img(size, format);
    QRandomGenerator rnd(7);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, 0xFF000000u | (rnd.generate() & 0xFFFFFFu));
    return img;
}

enum class Kind { Page, PageSmooth, Scratch };

std::unique_ptr<rf::clsSurface> SurfaceOn(Kind kind, QImage *img)
{
    switch (kind) {
    case Kind::Page:
        return std::make_unique<rf::clsCont>(img, rf::DecidedGDIP{false});
    case Kind::PageSmooth:
        return std::make_unique<rf::clsCont>(img, rf::DecidedGDIP{true});
    case Kind::Scratch:
        return std::make_unique<rf::clsTDraw>(img);
    }
    return nullptr;
}

struct Case
{
    int shape;
    float x, y, w, h;
    float radius;  // the document's corner radius
};

// Shapes 0 to 3; sizes from a few pixels to large; radii 0 to past half the
// box; positions on whole pixels, on halves (rounded to even) and between.
const Case kCases[] = {
    {1, 240, 240, 1215, 495, 120},       // the default box
    {1, 247.5, 232.5, 1215, 495, 120},   // halves of a pixel
    {1, 251.3, 229.9, 1214.6, 494.2, 120},
    {1, 300, 300, 60, 60, 120},          // radius limited by the size
    {1, 300, 300, 45, 300, 120},         // tall and narrow
    {1, 300, 300, 300, 45, 120},         // wide and low
    {1, 300, 300, 30, 30, 120},          // a few pixels: the general path
    {1, 300, 300, 1500, 750, 0},         // no rounding
    {1, 300, 300, 1500, 750, 15},
    {1, 300, 300, 1500, 750, 500},
    {1, 307.5, 292.5, 2999, 1501, 60},
    {1, 120, 90, 4200, 2700, 2000},      // radius past half the box
    {2, 240, 240, 1215, 495, 120},       // ellipses
    {2, 247.5, 232.5, 1215, 495, 120},
    {2, 300, 300, 495, 1215, 120},       // taller than wide
    {2, 300, 300, 750, 750, 120},        // a circle
    {2, 300, 300, 30, 30, 120},
    {2, 301.7, 298.2, 2999.9, 15, 120},  // one pixel high
    {2, 300, 300, 0, 600, 120},          // no width: nothing
    {0, 247.5, 232.5, 1215, 495, 120},   // the others are drawn as before
    {3, 247.5, 232.5, 1215, 495, 120},
    {1, -200, 300, 1215, 495, 120},      // off the left edge
    {1, 300, -100, 1215, 495, 120},      // off the top edge
    {1, 4000, 2500, 1215, 495, 120},     // off the right and bottom edges
    {2, 4050, 2550, 600, 600, 120},
};

constexpr QSize kPage(320, 200);

void ExpectSame(const Case &c, Kind kind, QImage::Format format, int32_t colour, int drawStyle)
{
    QImage viaMembers = Busy(kPage, format);
    QImage viaFill = viaMembers.copy();
    auto painted = SurfaceOn(kind, &viaMembers);
    auto direct = SurfaceOn(kind, &viaFill);
    painted->setDrawStyle(drawStyle);
    direct->setDrawStyle(drawStyle);
    painted->setDrawWidth(1);
    // Twice each way: the second fill comes from the figure kept by the
    // first (and anti-aliased edges are blended twice on both pictures).
    for (int round = 0; round < 2; ++round) {
        DibujarFormaPainted(*painted, c.shape, colour, c.x, c.y, c.w, c.h, GetRR(c.radius, c.w, c.h));
        DibujarFormaR(c.radius, *direct, c.shape, colour, c.x, c.y, c.w, c.h);
    }
    const std::string what = "shape " + std::to_string(c.shape) + " at " + std::to_string(c.x) + ","
                             + std::to_string(c.y) + " size " + std::to_string(c.w) + "x" + std::to_string(c.h)
                             + " radius " + std::to_string(c.radius) + " surface " + std::to_string(int(kind));
    ASSERT_EQ(viaMembers.size(), viaFill.size());
    int differing = 0;
    for (int y = 0; y < viaMembers.height(); ++y)
        for (int x = 0; x < viaMembers.width(); ++x)
            differing += viaMembers.pixel(x, y) != viaFill.pixel(x, y);
    EXPECT_EQ(differing, 0) << what;
    EXPECT_EQ(painted->CurrentX(), direct->CurrentX()) << what;
    EXPECT_EQ(painted->CurrentY(), direct->CurrentY()) << what;
    EXPECT_EQ(direct->DrawWidth(), 1) << what;
    EXPECT_EQ(direct->FillStyle(), rf::kFillTransparent) << what;
}

TEST(ShapeFill, SamePixelsAsTheSurfaceMembers)
{
    for (Kind kind : {Kind::Page, Kind::PageSmooth, Kind::Scratch})
        for (const Case &c : kCases)
            ExpectSame(c, kind, QImage::Format_RGB32, 0x3366CC, rf::kDrawSolid);
}

TEST(ShapeFill, SamePixelsOnOtherPicturesColoursAndPens)
{
    const Case rounded{1, 247.5, 232.5, 1215, 495, 120};
    const Case ellipse{2, 251.3, 229.9, 1214.6, 494.2, 120};
    for (const Case &c : {rounded, ellipse}) {
        // 32-bit pictures with alpha, and one of another depth.
        for (QImage::Format f : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888})
            ExpectSame(c, Kind::Page, f, 0x00FF00, rf::kDrawSolid);
        // A system colour (top bit set).
        ExpectSame(c, Kind::Page, QImage::Format_RGB32, qint32(0x8000000Fu), rf::kDrawSolid);
        // A dotted pen left on the surface outlines the circles dotted.
        ExpectSame(c, Kind::Page, QImage::Format_RGB32, 0x0000FF, rf::kDrawDot);
    }
}

TEST(ShapeFill, ShapesOfOneSizeAtManyPlacesMatch)
{
    // Every position within a few pixels, so each rounding of the corners
    // and circles is met with the kept figure of the first.
    for (int i = 0; i < 40; ++i) {
        const float x = 300.0f + float(i) * 7.5f + (i % 3 == 0 ? 0.25f : 0.0f);
        const float y = 300.0f + float(i) * 3.75f;
        ExpectSame({1, x, y, 1215, 495, 120}, Kind::Page, QImage::Format_RGB32, 0xCC9966, rf::kDrawSolid);
        ExpectSame({2, x, y, 1215, 495, 120}, Kind::Page, QImage::Format_RGB32, 0xCC9966, rf::kDrawSolid);
    }
}

TEST(ShapeFill, ABusyPageIsRefusedAsBefore)
{
    // While a painter is open on the page the members refuse to draw; so
    // does the direct fill.
    QImage img = Busy(kPage, QImage::Format_RGB32);
    rf::clsCont page(&img, rf::DecidedGDIP{false});
    QPainter busy(&img);
    EXPECT_THROW(DibujarFormaR(120, page, 1, 0xFF, 300, 300, 1215, 495), rf::SurfaceError);
}

} // namespace
