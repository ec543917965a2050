// A box's shape paints only the pixels its box touches and at most one more
// column and row past its right and bottom edges (columns floor(left) to
// ceil(right), rows floor(top) to ceil(bottom)): the window keeps a redraw
// of an unchanged diagram when no two boxes' bounds of that kind meet, and
// that is only sound when no shape reaches past them. Every shape, with and
// without anti-aliasing, on places and sizes between whole pixels (half
// twips too) and with a few corner radii.
#include "graphics/cont.h"
#include "render/shapes.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The painted pixels' bounds, or an empty rectangle.
QRect PaintedBounds(const QImage &img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

TEST(ShapeBounds, EveryShapeStaysWithinItsRoundedOutBoxAndOnePixelMore)
{
    constexpr float kTw = 15;
    for (const bool smooth : {false, true}) {
        for (const float radius : {0.0f, 120.0f, 400.0f}) {
            for (int shape = 0; shape < 4; ++shape) {
                for (float left = 300; left < 330; left += 2.5f) {
                    for (const float width : {1350.0f, 1357.5f, 1366.0f, 1372.5f}) {
                        const float top = left + 7.5f, height = width - 742.5f;
                        QImage img(140, 80, QImage::Format_RGB32);
                        img.fill(Qt::white);
                        rf::clsCont page(&img, rf::DecidedGDIP{smooth});
                        rf::render::DibujarFormaR(radius, page, shape, 0x000000, left, top, width, height);
                        const QRect allowed(QPoint(int(std::floor(left / kTw)), int(std::floor(top / kTw))),
                                            QPoint(int(std::ceil((left + width) / kTw)),
                                                   int(std::ceil((top + height) / kTw))));
                        const QRect painted = PaintedBounds(img);
                        ASSERT_FALSE(painted.isEmpty());
                        EXPECT_TRUE(allowed.contains(painted))
                            << "shape " << shape << (smooth ? " smooth" : "") << " radius " << radius << " at "
                            << left << "," << top << " size " << width << "x" << height;
                    }
                }
            }
        }
    }
}
