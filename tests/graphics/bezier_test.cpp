/*
 * Checks curve points, the lines drawn from them, arc functions and segment crossings against
 * values worked out by hand. PuntosBezier turns four control points and a step count n into n + 1
 * whole-number points; DibujarBezier draws through the same points on a surface, which
 * LineRecorder stands in for by storing the lines. The expected values fix details that drawings
 * depend on: rounding after each partial sum with halves to even, a vertical shift of 16, and
 * clamping at the ends of the 32-bit range. SegmentIntersect counts true crossings and leaves its
 * outputs alone otherwise.
 */
#include "graphics/bezier.h"

#include "graphics/surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace rf;

namespace {

// A surface that records every line it is asked for and moves its position
// the way the real surfaces do.
class LineRecorder : public clsSurface
{
public:
    struct Line { float x1, y1, x2, y2; int32_t colour; QString style; };
    std::vector<Line> lines;

    QString ClassName() const override { return QStringLiteral("LineRecorder"); }
    void DLine(float x1, float y1, float x2, float y2, int32_t lColor, const QString &sStyle) override
    {
        lines.push_back({x1, y1, x2, y2, lColor, sStyle});
        // The position moves to the end of the line just drawn, so a caller that starts its next
        // line from CurrentX and CurrentY gets a connected chain.
        m_x = x2;
        m_y = y2;
    }
    void DCircle(float, float, float, int32_t, std::optional<double>, std::optional<double>,
                 std::optional<double>) override {}
    int DrawStyle() const override { return 0; }
    void setDrawStyle(int) override {}
    int32_t FillColor() const override { return 0; }
    void setFillColor(int32_t) override {}
    int FillStyle() const override { return 1; }
    void setFillStyle(int) override {}
    int DrawWidth() const override { return 1; }
    void setDrawWidth(int) override {}
    // There is no paint device behind the recorder, so drawing that bypasses DLine would not be
    // recorded.
    QPaintDevice *hdc() const override { return nullptr; }
    float CurrentX() const override { return m_x; }
    void setCurrentX(float v) override { m_x = v; }
    float CurrentY() const override { return m_y; }
    void setCurrentY(float v) override { m_y = v; }
    void DPolygon(std::vector<int32_t> &, int32_t, int32_t) override {}

private:
    // The starting position of -7, -7 matches no control point used below, so a first line drawn
    // from a leftover position would be noticed.
    float m_x = -7;
    float m_y = -7;
};

BezierControls Diagonal(int x0, int y0, int x1, int y1)
{
    // Doubling the end points as control points makes the curve a straight line between them, with
    // its middle at t = 0.5.
    return {LPoint{x0, y0}, LPoint{x0, y0}, LPoint{x1, y1}, LPoint{x1, y1}};
}

} // namespace

TEST(PuntosBezier, WorkedExampleAndEndPoints)
{
    // At t = 0.5 the two far control points add 37.5 and 12.5. The first sum rounds to 38, the
    // second is 50.5 and goes to the even 50.
    EXPECT_EQ(PuntosBezier(Diagonal(0, 0, 100, 100), 2, false, false),
              (std::vector<LPoint>{{0, 0}, {50, 50}, {100, 100}}));

    const BezierControls c = {LPoint{-310, 1200}, LPoint{4000, -77}, LPoint{15, 999}, LPoint{2750, 40}};
    const std::vector<LPoint> pts = PuntosBezier(c, 50, false, false);
    // 50 steps give 51 points, because both ends are included, and the ends must equal the outer
    // control points exactly despite the rounding in between.
    ASSERT_EQ(pts.size(), 51u);
    EXPECT_EQ(pts.front(), c[0]);
    EXPECT_EQ(pts.back(), c[3]);
}

TEST(PuntosBezier, RoundsAfterEveryTerm)
{
    // At t = 0.5 the weights are 0.125, 0.375, 0.375, 0.125. Rounding each
    // partial sum (halves to even) loses what rounding once would keep.
    struct Case { int32_t v; int32_t mid; };
    const Case cases[] = {
        {1, 0},     // 0.125 -> 0, 0.375 -> 0, 0.375 -> 0, 0.125 -> 0
        {3, 2},     // 0.375 -> 0, 1.125 -> 1, 2.125 -> 2, 2.375 -> 2
        {4, 4},     // 0.5 -> 0, 1.5 -> 2, 3.5 -> 4, 4.5 -> 4
        {12, 12},   // 1.5 -> 2, 6.5 -> 6, 10.5 -> 10, 11.5 -> 12
        {-3, -2},
    };
    for (const Case &k : cases) {
        // With four equal control points the exact curve would stay on that value, so each
        // deviation comes from the rounding. For -3 the sums are -0.375 to 0, -1.125 to -1, -2.125
        // to -2 and -2.375 to -2.
        const BezierControls c = {LPoint{k.v, k.v}, LPoint{k.v, k.v}, LPoint{k.v, k.v}, LPoint{k.v, k.v}};
        const std::vector<LPoint> pts = PuntosBezier(c, 2, false, false);
        ASSERT_EQ(pts.size(), 3u);
        EXPECT_EQ(pts[1], (LPoint{k.mid, k.mid})) << "control value " << k.v;
    }
}

TEST(PuntosBezier, ShiftMovesEveryPointBy16ByDirection)
{
    // The sign follows the horizontal direction alone: x growing gives -16, x falling gives +16,
    // whichever way y goes.
    struct Case { BezierControls c; int32_t dy; };
    const Case cases[] = {
        {Diagonal(0, 0, 100, 100), -16},    // to the lower right: up
        {Diagonal(100, 0, 0, 100), 16},     // to the lower left: down
        {Diagonal(0, 100, 100, 0), 16},     // to the upper right: down
        {Diagonal(100, 100, 0, 0), -16},    // to the upper left: up
        {Diagonal(0, 0, 100, 0), -16},      // level, to the right
        {Diagonal(100, 0, 0, 0), 16},       // level, to the left
    };
    for (const Case &k : cases) {
        const std::vector<LPoint> plain = PuntosBezier(k.c, 7, false, false);
        const std::vector<LPoint> shifted = PuntosBezier(k.c, 7, false, true);
        ASSERT_EQ(plain.size(), shifted.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(shifted[i].x, plain[i].x);
            EXPECT_EQ(shifted[i].y, plain[i].y + k.dy) << "point " << i;
        }
    }
}

TEST(PuntosBezier, ReverseReturnsLastPointFirstWithShiftApplied)
{
    const BezierControls c = {LPoint{0, 0}, LPoint{30, 90}, LPoint{60, -40}, LPoint{100, 100}};
    const std::vector<LPoint> fwd = PuntosBezier(c, 10, false, true);
    // The shift is taken from the curve's own direction, not from the order of the returned list.
    // This curve runs to the right, so both lists move by -16 and the end at 100 becomes 84;
    // judging by the reversed list would give 116.
    const std::vector<LPoint> rev = PuntosBezier(c, 10, true, true);
    ASSERT_EQ(rev.size(), 11u);
    for (size_t i = 0; i < fwd.size(); ++i) EXPECT_EQ(rev[i], fwd[fwd.size() - 1 - i]);
    EXPECT_EQ(rev.front(), (LPoint{100, 84}));
    EXPECT_EQ(rev.back(), (LPoint{0, -16}));
}

TEST(PuntosBezier, AShiftAtThePagesFarEdgeStaysInRange)
{
    // Boxes billions of twips away: the shift is clamped at the 32-bit ends
    // instead of wrapping round to the other side.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case { BezierControls c; int32_t y; };
    // The lines are level, so y lies on the limit at each point and the shift is the one thing
    // that could move it.
    const Case cases[] = {
        {Diagonal(2000000000, kMax, 1000000000, kMax), kMax},   // to the left: down by 16
        {Diagonal(1000000000, kMin, 2000000000, kMin), kMin},   // to the right: up by 16
    };
    for (const Case &k : cases)
        for (const LPoint &p : PuntosBezier(k.c, 8, false, true))
            EXPECT_EQ(p.y, k.y);
}

TEST(PuntosBezier, StepCountBelowOneGivesNothing)
{
    // The step count divides the curve, so 0 has no meaning as a divisor. It and negative counts
    // give an empty list, and the flags make no difference.
    EXPECT_TRUE(PuntosBezier(Diagonal(0, 0, 10, 10), 0, false, false).empty());
    EXPECT_TRUE(PuntosBezier(Diagonal(0, 0, 10, 10), -5, true, true).empty());
}

TEST(DibujarBezier, ChainsNPlusOneLinesEndingOnTheEndPoint)
{
    const BezierControls c = {LPoint{150, 300}, LPoint{900, 0}, LPoint{1200, 1500}, LPoint{3000, 750}};
    LineRecorder s;
    DibujarBezier(s, c, 50, 0x123456);
    const std::vector<LPoint> pts = PuntosBezier(c, 50, false, false);
    // One line is drawn for each of the 51 points, not for each of the 50 steps. The first runs
    // from the start point to itself and has no length, which the next four checks confirm.
    ASSERT_EQ(s.lines.size(), 51u);
    EXPECT_EQ(s.lines[0].x1, 150.0f);
    EXPECT_EQ(s.lines[0].y1, 300.0f);
    EXPECT_EQ(s.lines[0].x2, 150.0f);
    EXPECT_EQ(s.lines[0].y2, 300.0f);
    for (size_t i = 0; i < s.lines.size(); ++i) {
        EXPECT_EQ(s.lines[i].x2, float(pts[i].x));
        EXPECT_EQ(s.lines[i].y2, float(pts[i].y));
        EXPECT_EQ(s.lines[i].colour, 0x123456);
        EXPECT_TRUE(s.lines[i].style.isEmpty());
        // Each line must begin exactly where the one before ended, or the curve would show gaps.
        if (i > 0) {
            EXPECT_EQ(s.lines[i].x1, s.lines[i - 1].x2);
            EXPECT_EQ(s.lines[i].y1, s.lines[i - 1].y2);
        }
    }
    EXPECT_EQ(s.CurrentX(), 3000.0f);
    EXPECT_EQ(s.CurrentY(), 750.0f);

    LineRecorder none;
    DibujarBezier(none, c, 0, 0);
    EXPECT_TRUE(none.lines.empty());
}

TEST(LineAngles, ArcSinAndArcCos)
{
    // These comparisons are exact, so the ends -1 and 1 must return the shortened constants as
    // written. 3.14159265359 differs from pi by about 2 in the 13th decimal, while the values
    // between the ends are held to full precision.
    EXPECT_EQ(ArcSin(1.0), 1.5707963267949);
    EXPECT_EQ(ArcSin(-1.0), -1.5707963267949);
    EXPECT_EQ(ArcCos(-1.0), 3.14159265359);
    EXPECT_EQ(ArcCos(1.0), 0.0);
    EXPECT_DOUBLE_EQ(ArcCos(0.0), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(ArcSin(0.0), 0.0);
    EXPECT_NEAR(ArcSin(0.5), std::numbers::pi / 6, 1e-15);
    EXPECT_NEAR(ArcSin(-0.5), -std::numbers::pi / 6, 1e-15);
    EXPECT_NEAR(ArcCos(0.5), std::numbers::pi / 3, 1e-15);
    EXPECT_NEAR(ArcCos(-0.5), 2 * std::numbers::pi / 3, 1e-15);
}

TEST(SegmentIntersect, CrossingsAndNonCrossings)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case { int32_t s[8]; bool cross; int32_t ix, iy; const char *what; };
    // s holds the two ends of the first segment, then those of the second. Touching at an end,
    // overlapping and parallel lines count as no crossing. Near-parallel case: at x 1500000000 the
    // first line has climbed 3.5 / 4 of its one unit, 1000.875, rounded to 1001. In the huge
    // cross, 4000000000 x 4000000000 = 1.6e19 exceeds a signed 64-bit integer.
    const Case cases[] = {
        {{0, 0, 10, 0, 5, -5, 5, 5}, true, 5, 0, "plain crossing"},
        {{0, 0, 10, 0, 10, -5, 10, 5}, false, 0, 0, "ua is 1: meets the end"},
        {{0, 0, 10, 0, 0, -5, 0, 5}, false, 0, 0, "ua is 0"},
        {{0, 0, 10, 0, 5, 0, 5, 5}, false, 0, 0, "touches with its end (ub 0)"},
        {{0, 0, 10, 0, 0, 5, 10, 5}, false, 0, 0, "parallel"},
        {{0, 0, 10, 0, 5, 0, 15, 0}, false, 0, 0, "collinear overlapping"},
        {{0, 0, 10, 10, 10, 10, 20, 0}, false, 0, 0, "shared end point"},
        {{0, 0, 10, 0, 20, -5, 20, 5}, false, 0, 0, "would cross beyond the end"},
        {{0, -1, 5, 1, 0, 1, 5, -1}, true, 2, 0, "2.5 rounds to 2"},
        {{0, -1, 7, 1, 0, 1, 7, -1}, true, 4, 0, "3.5 rounds to 4"},
        {{10, 0, 0, 10, 0, 0, 10, 10}, true, 5, 5, "diagonals"},
        // Differences far beyond 46,340: the products need more than 64 bits.
        {{-2000000000, 0, 2000000000, 0, 0, -2000000000, 0, 2000000000}, true, 0, 0, "huge cross"},
        {{kMin, kMin, kMax, kMax, kMin, kMax, kMax, kMin}, true, 0, 0, "full 32-bit range"},
        {{-2000000000, 1000, 2000000000, 1001, 1500000000, -2000000000, 1500000000, 2000000000},
         true, 1500000000, 1001, "near-parallel, large"},
    };
    for (const Case &c : cases) {
        // Marker values that no case expects as a crossing show whether the outputs were written;
        // without a crossing the caller's variables must keep what they held.
        int32_t ix = -77, iy = -88;
        const bool r = SegmentIntersect(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7], ix, iy);
        EXPECT_EQ(r, c.cross) << c.what;
        if (c.cross) {
            EXPECT_EQ(ix, c.ix) << c.what;
            EXPECT_EQ(iy, c.iy) << c.what;
        } else {
            EXPECT_EQ(ix, -77) << c.what << ": ix kept";
            EXPECT_EQ(iy, -88) << c.what << ": iy kept";
        }
    }
}
