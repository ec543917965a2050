// The printer draws the box shapes as the page does: a rounded box printed
// with a pen several device pixels wide covers the same area as on the page,
// scaled, with no round corners standing out of its edges.
#include "graphics/cont.h"
#include "graphics/print_surface.h"
#include "render/shapes.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kFill = 0x0080FF;  // 0x00BBGGRR: orange
constexpr float kScale = 6;          // device pixels a page pixel

bool IsFill(QRgb c)
{
    return (c & 0xFFFFFF) == 0xFF8000;
}

// The box on the page (15 twips a pixel) and on a printer surface of six
// device pixels a page pixel, both on white.
struct Both
{
    QImage page{120, 80, QImage::Format_RGB32};
    QImage paper{int(120 * kScale), int(80 * kScale), QImage::Format_RGB32};

    Both(int shape, float radius, float x, float y, float w, float h)
    {
        page.fill(Qt::white);
        paper.fill(Qt::white);
        {
            rf::clsCont s(&page);
            rf::render::DibujarFormaR(radius, s, shape, kFill, x, y, w, h);
        }
        {
            rf::clsPrint s(&paper, QSizeF(120 * 15, 80 * 15));
            s.UpdateUnits();
            EXPECT_FLOAT_EQ(s.api_x(), kScale);
            rf::render::DibujarFormaR(radius, s, shape, kFill, x, y, w, h);
        }
    }

    // Printed pixels of the fill that the page's shape, scaled, does not
    // cover. The printed curves are smooth where the page's are steps of
    // whole pixels: one page pixel of slack round the page's shape.
    int OutsideThePage() const
    {
        int n = 0;
        for (int y = 0; y < paper.height(); ++y)
            for (int x = 0; x < paper.width(); ++x) {
                if (!IsFill(paper.pixel(x, y)))
                    continue;
                bool covered = false;
                for (int dy = -1; dy <= 1 && !covered; ++dy)
                    for (int dx = -1; dx <= 1 && !covered; ++dx) {
                        const int px = int(x / kScale) + dx, py = int(y / kScale) + dy;
                        covered = page.valid(px, py) && IsFill(page.pixel(px, py));
                    }
                if (!covered)
                    ++n;
            }
        return n;
    }
};

// Guards: the printed corners of rounded boxes bulged out by half the
// printer's pen.
TEST(PrintShapes, PrintedShapesStayWithinThePageShapes)
{
    const struct
    {
        const char *what;
        int shape;
        float radius;
    } cases[] = {{"rounded", 1, 300}, {"rounded, small radius", 1, 90}, {"ellipse", 2, 0}, {"rectangle", 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Both b(c.shape, c.radius, 300, 300, 1200, 600);
        EXPECT_EQ(b.OutsideThePage(), 0);
        // Left of the box's left edge and above its top edge nothing is
        // printed, also beside the corners.
        for (int y = 0; y < b.paper.height(); ++y)
            EXPECT_FALSE(IsFill(b.paper.pixel(int(20 * kScale) - 1, y))) << y;
        for (int x = 0; x < b.paper.width(); ++x)
            EXPECT_FALSE(IsFill(b.paper.pixel(x, int(20 * kScale) - 1))) << x;
        // The box is there: its middle is filled.
        EXPECT_TRUE(IsFill(b.paper.pixel(int(60 * kScale), int(40 * kScale))));
    }
}

} // namespace
