/*
 * Paints a vertical colour ramp as solid strips, keeping position and colour as floats and
 * rounding them only to draw; the image overload opens a painter and hands over to the painter
 * one.
 */
#include "graphics/gradient.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace pobos {
namespace {

int channel(float v)
{
    return std::clamp(int(std::nearbyint(v)), 0, 255);
}

} // namespace

void PintarDegradado(QPainter &painter, const QSize &size, uint32_t topColor,
                     uint32_t bottomColor, int topRow)
{
    const float H = float(size.height());
    const float W = float(size.width());
    const float T = float(topRow);
    // Zero or negative when topRow is at or past the bottom, and then no band is painted.
    const float B = (H - T) / 64.0f;

    float r = float(topColor & 255);
    float g = float((topColor >> 8) & 255);
    float b = float((topColor >> 16) & 255);
    // From 255 down to 0 the step is 3.984375, so the 64th band, after 63 steps, is drawn with 4.
    const float sr = (r - float(bottomColor & 255)) / 64.0f;
    const float sg = (g - float((bottomColor >> 8) & 255)) / 64.0f;
    const float sb = (b - float((bottomColor >> 16) & 255)) / 64.0f;

    const int width = int(std::nearbyint(W));
    float y = T;
    for (int k = 1; k <= 64; ++k) {
        const float next = y + B;
        const int y0 = int(std::nearbyint(y));
        const int y1 = int(std::nearbyint(next));
        // Neighbouring bands share a rounded edge, so they neither overlap nor leave gaps. With 32
        // rows B is 0.5 and some bands round to no rows; their colour step still counts.
        if (y1 > y0 && width > 0)
            painter.fillRect(QRect(0, y0, width, y1 - y0), QColor(channel(r), channel(g), channel(b)));
        r -= sr;
        g -= sg;
        b -= sb;
        y = next;
    }
}

void PintarDegradado(QImage &target, uint32_t topColor, uint32_t bottomColor, int topRow)
{
    if (target.isNull())
        return;
    QPainter p(&target);
    PintarDegradado(p, target.size(), topColor, bottomColor, topRow);
}

} // namespace pobos
