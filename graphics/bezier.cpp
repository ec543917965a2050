#include "graphics/bezier.h"

#include "graphics/surface.h"
#include "platform/rounding.h"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

// Coordinates are accumulated in doubles and rounded after each term; the
// result is brought back into the 32-bit range.
int32_t RoundTerm(double v) { return CLng(v); }

} // namespace

std::vector<LPoint> PuntosBezier(const BezierControls &ctrl, int16_t n, bool reverse, bool shift)
{
    std::vector<LPoint> pts;
    if (n < 1) return pts;
    pts.resize(size_t(n) + 1);

    int32_t move = 0;
    if (shift) {
        const LPoint &s = ctrl[0];
        const LPoint &e = ctrl[3];
        if (e.x < s.x)
            move = e.y >= s.y ? 4 : -4;
        else
            move = e.y < s.y ? 4 : -4;
    }

    for (int i = 0; i <= n; ++i) {
        const float t = float(double(i) / double(n));
        const double u = double(1.0f - t);
        float w[4];
        w[0] = float(u * u * u);
        w[1] = float(u * u * 3.0 * double(t));
        w[2] = float(double(float((1.0f - t) * 3.0f)) * (double(t) * double(t)));
        w[3] = float(double(t) * double(t) * double(t));
        int32_t x = 0, y = 0;
        for (int j = 0; j < 4; ++j) {
            x = RoundTerm(double(w[j]) * double(ctrl[size_t(j)].x) + double(x));
            y = RoundTerm(double(w[j]) * double(ctrl[size_t(j)].y) + double(y));
            // The shift stays in the 32-bit range at the page's far edge.
            y = CLng(double(y) + double(move));
        }
        pts[size_t(i)] = {x, y};
    }
    if (reverse) std::reverse(pts.begin(), pts.end());
    return pts;
}

void DibujarBezier(clsSurface &Disp, const BezierControls &ctrl, int16_t n, int32_t colour)
{
    const std::vector<LPoint> pts = PuntosBezier(ctrl, n, false, false);
    if (pts.empty()) return;
    Disp.setCurrentX(float(pts[0].x));
    Disp.setCurrentY(float(pts[0].y));
    for (const LPoint &p : pts)
        Disp.DLine(Disp.CurrentX(), Disp.CurrentY(), float(p.x), float(p.y), colour);
}

double ArcSin(double x)
{
    if (std::fabs(x) == 1.0) return x * 1.5707963267949;
    return std::atan(x / std::sqrt(1.0 - x * x));
}

double ArcCos(double x)
{
    if (x == -1.0) return 3.14159265359;
    if (x == 1.0) return 0.0;
    return std::atan(-x / std::sqrt(1.0 - x * x)) + 2.0 * std::atan(1.0);
}

bool SegmentIntersect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                      int32_t x4, int32_t y4, int32_t &ix, int32_t &iy)
{
    // Differences of 32-bit values need 33 bits and their products 66, so
    // the products are formed in 128 bits: exact for any page size.
    using i128 = __int128;
    const i128 dx21 = i128(x2) - x1, dy21 = i128(y2) - y1;
    const i128 dx43 = i128(x4) - x3, dy43 = i128(y4) - y3;
    const i128 dx13 = i128(x1) - x3, dy13 = i128(y1) - y3;

    const i128 d = dy43 * dx21 - dx43 * dy21;
    if (d == 0) return false;
    const i128 na = dx43 * dy13 - dy43 * dx13;
    const i128 nb = dx21 * dy13 - dy21 * dx13;
    // 0 < na / d < 1 and 0 < nb / d < 1, decided on the exact integers so
    // that a quotient rounding to 0 or 1 cannot turn the answer.
    const auto inside = [d](i128 num) { return d > 0 ? (num > 0 && num < d) : (num < 0 && num > d); };
    if (!inside(na) || !inside(nb)) return false;
    const double ua = double(na) / double(d);
    ix = CLng(double(x1) + double(dx21) * ua);
    iy = CLng(double(y1) + double(dy21) * ua);
    return true;
}

} // namespace rf
