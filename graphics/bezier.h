#pragma once
// Geometry of the line and arrow stages: cubic Bezier curves as chains of
// points or short lines, the inverse sine and cosine used for arrowhead
// angles, and the crossing point of two segments (where a link meets a box
// edge). No state; any unit (the renderer passes page twips).
#include <array>
#include <cstdint>
#include <vector>

namespace rf {

class clsSurface;

struct LPoint
{
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const LPoint &, const LPoint &) = default;
};

// Start, first control, second control, end.
using BezierControls = std::array<LPoint, 4>;

// The n + 1 points (indices 0 to n) of the curve. Each coordinate is built
// term by term from the four weighted control points, rounding (halves to
// even) after every term. With `shift` every point ends 16 units off the
// curve in y: down for a curve running to the lower left or the upper
// right, up otherwise. With `reverse` point n comes first. A step count
// below 1 gives no points.
std::vector<LPoint> PuntosBezier(const BezierControls &ctrl, int16_t n, bool reverse, bool shift);

// Draws the curve (no shift) on `Disp` as n + 1 chained plain lines in
// `colour`, starting with a line from point 0 to itself; the surface's
// position ends on the last point. A step count below 1 draws nothing.
void DibujarBezier(clsSurface &Disp, const BezierControls &ctrl, int16_t n, int32_t colour);

// Inverse sine; |x| exactly 1 gives x * 1.5707963267949.
double ArcSin(double x);
// Inverse cosine; -1 gives 3.14159265359 and 1 gives 0.
double ArcCos(double x);

// True when the segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) cross
// strictly inside both (touching at or meeting an end point is no
// crossing; parallel and collinear segments never cross). On a crossing
// (ix, iy) receive the point, rounded with halves to even; otherwise they
// keep their values. Products are exact for every 32-bit input.
bool SegmentIntersect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                      int32_t x4, int32_t y4, int32_t &ix, int32_t &iy);

} // namespace rf
