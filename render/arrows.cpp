// Arrowheads: the arrowhead stage of the full redraw and one arrowhead.
#include "render/arrows.h"

#include "graphics/bezier.h"
#include "graphics/raster.h"
#include "graphics/surface.h"
#include "platform/rounding.h"
#include "render/borders.h"
#include "render/redraw_clip.h"
#include "render/lines.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rf::render {

namespace {

// Places and draws the arrowheads of the links between boxes. The stage walks the document's
// links, works out a start point and a tip in twips, and hands both to Flecha, which gets the barb
// ends from FlechaPuntos and fills or strokes them. For direct links the tip is where the
// centre-to-centre line crosses the child's grown outline, tried as a rhombus first for shape 3;
// for trunk links it comes straight from the child's top or bottom edge. No state is kept between
// calls.
int32_t R(double v) { return CLng(v); }

// Vertices of the grown rhombus stay well inside the 32-bit range, so that
// the crossing test never meets a coordinate that saturated.
constexpr double kMaxCoord = 1.0e9;

// A NaN passes through the clamp unchanged, so the growth must be tested with isfinite before it
// gets here.
int32_t RC(double v) { return R(std::clamp(v, -kMaxCoord, kMaxCoord)); }

struct Seg
{
    int32_t x1, y1, x2, y2;
};

// First side crossed by the link (link first, so the point is measured
// along the link).
bool FirstCrossing(const Seg &link, const Seg *sides, int count, int32_t &ix, int32_t &iy)
{
    for (int i = 0; i < count; ++i) {
        const Seg &s = sides[i];
        if (SegmentIntersect(link.x1, link.y1, link.x2, link.y2, s.x1, s.y1, s.x2, s.y2, ix, iy))
            return true;
    }
    // Without a crossing, ix and iy hold no usable point.
    return false;
}

} // namespace

ArrowBarbs FlechaPuntos(double h, double degrees, double x1, double y1, double x2, double y2)
{
    const double a = degrees / 57.2957795130823;
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    const double d = std::sqrt(dx * dx + dy * dy);
    double s = 0, c = 0;
    // Start and tip on the same point would divide 0 by 0; s and c then stay 0 and the first
    // branch below is taken.
    if (d != 0) {
        s = dy / d;
        c = dx / d;
    }
    const double as = ArcSin(s);
    const double ac = ArcCos(c);
    double s1, s2, c1, c2;
    // The arcsine cannot tell left from right nor the arccosine up from down, so the signs of s
    // and c choose how the turn by a is applied. In all four cases barb 1 lies at the line's
    // backward angle less a, barb 2 at that angle plus a. Start (0, 0), tip (100, 0), h 10 and 30
    // degrees give s = 0, c = -1, the third case, and barb ends (91, 5) and (91, -5).
    if (s >= 0 && c >= 0) {
        s1 = std::sin(as - a);
        s2 = std::sin(a + as);
        c1 = std::cos(ac - a);
        c2 = std::cos(a + ac);
    } else if (s <= 0 && c >= 0) {
        s1 = std::sin(as - a);
        s2 = std::sin(a + as);
        c1 = std::cos(a + ac);
        c2 = std::cos(ac - a);
    } else if (s >= 0 && c <= 0) {
        s1 = std::sin(a + as);
        s2 = std::sin(as - a);
        c1 = std::cos(ac - a);
        c2 = std::cos(a + ac);
    } else {
        s1 = std::sin(a + as);
        s2 = std::sin(as - a);
        c1 = std::cos(a + ac);
        c2 = std::cos(ac - a);
    }
    return ArrowBarbs{R(x2), R(y2), R(x2 + h * c1), R(y2 + h * s1), R(x2 + h * c2), R(y2 + h * s2)};
}

void Flecha(const DocumentSettings &s, clsSurface &Disp, double x1, double y1, double x2, double y2)
{
    const ArrowBarbs p = FlechaPuntos(s.AlturaFlechas, s.AnchuraFlechas, x1, y1, x2, y2);
    if (s.RellenarFlechas) {
        std::vector<int32_t> pts = {p.x0, p.y0, p.x1, p.y1, p.x2, p.y2};
        // The polygon takes pixels, so the twips are converted in place; the strokes below are
        // passed in twips.
        TwipsToPixels(pts);
        Disp.DPolygon(pts, 3, s.ColorFlechas);
    } else {
        Disp.DLine(float(p.x1), float(p.y1), float(x2), float(y2), s.ColorFlechas);
        Disp.DLine(float(p.x2), float(p.y2), float(x2), float(y2), s.ColorFlechas);
    }
}

RhombusGrowth CrecimientoRombo(double W, double H, double b)
{
    // A square box has k = 1, so b = 10 gives dv = 10 / 0.540, about 18.5, and dh = 10 / 0.841,
    // about 11.9.
    const double k = W / H;
    return RhombusGrowth{std::fabs(b / std::cos(k)), b / std::sin(k)};
}

std::optional<QPointF> PuntaFlechaDirecta(const BoxData &parent, const BoxData &child, float b)
{
    const Seg link{R(DameCentro(parent, true)), R(DameCentro(parent, false)), R(DameCentro(child, true)),
                   R(DameCentro(child, false))};
    const double L = child.Left, T = child.Top, W = child.Width, H = child.Height, bb = b;
    int32_t ix = 0, iy = 0;

    if (child.Shape == 3) {
        const RhombusGrowth g = CrecimientoRombo(W, H, bb);
        // Growth that is not finite leaves the rhombus out, and the grown rectangle below serves
        // instead.
        if (std::isfinite(g.dv) && std::isfinite(g.dh)) {
            const int32_t midX = RC(L + W / 2);
            const int32_t midY = RC(T + H / 2);
            const int32_t top = RC(T - g.dv);
            const int32_t right = RC(L + W + g.dh);
            const int32_t bottom = RC(T + H + g.dv);
            const int32_t left = RC(L - g.dh);
            const Seg sides[4] = {
                {left, midY, midX, top},      // left-top
                {midX, top, right, midY},     // top-right
                {midX, bottom, right, midY},  // bottom-right
                {left, midY, midX, bottom},   // left-bottom
            };
            if (FirstCrossing(link, sides, 4, ix, iy)) {
                // The grown rhombus can reach far beyond the box when k
                // nears a zero of the cosine or sine: the tip stays on or
                // inside the box grown by the border width.
                const double x = std::clamp(double(ix), std::floor(L - bb), std::ceil(L + W + bb));
                const double y = std::clamp(double(iy), std::floor(T - bb), std::ceil(T + H + bb));
                return QPointF(x, y);
            }
        }
    }

    // Reached by the other shapes, and by a rhombus whose sides gave no crossing. Left 1000, width
    // 600 and b = 15 put the sides at 985 and 1615.
    const int32_t l = R(L - bb), t = R(T - bb), r = R(L + W + bb), btm = R(T + H + bb);
    const Seg sides[4] = {
        {l, t, r, t},      // top
        {r, t, r, btm},    // right
        {l, btm, r, btm},  // bottom
        {l, t, l, btm},    // left
    };
    if (FirstCrossing(link, sides, 4, ix, iy))
        return QPointF(ix, iy);
    // This happens, for one, when the parent's centre already lies inside the child's grown box:
    // both ends of the link are then within it.
    return std::nullopt;
}

void RedibujarFlechas(Document &doc, clsSurface &Disp, RedrawHost &)
{
    if (!doc.Flechas)
        return;
    RedibujarFlechasB(doc, Disp, GetBorderW(doc));
}

void RedibujarFlechasB(const Document &doc, clsSurface &Disp, float b)
{
    if (!doc.Flechas)
        return;
    // Only the direct and the trunk style carry arrowheads; the others need
    // no pass over the links at all.
    const bool direct = doc.TipoLinea == 0;
    const bool trunk = doc.TipoLinea == 1;
    if (!direct && !trunk)
        return;

    const RedrawClip *clip = RedrawClipOf(Disp);
    WithPageBatch(Disp, [&](clsSurface &S) {
        const std::vector<Document::LinkPair> &links = doc.Links();
        ForEachLinkDrawn(links.size(), clip, [&](size_t j) {
            const Document::LinkPair &link = links[j];
            const int pi = link.parent, ci = link.child;
            // The indices are checked before Box() is called with them; j is the link's place in
            // the whole list, which the clip also goes by.
            if (!doc.IsValidIndex(pi) || !doc.IsValidIndex(ci) || (clip && clip->LinkOutside(j)))
                return;
            const BoxData &p = doc.Box(pi);
            const BoxData &c = doc.Box(ci);
            const double cxp = DameCentro(p, true);
            const double cyp = DameCentro(p, false);
            if (direct) {
                if (const std::optional<QPointF> tip = PuntaFlechaDirecta(p, c, b))
                    Flecha(doc, S, cxp, cyp, tip->x(), tip->y());
            } else {
                const double cxc = DameCentro(c, true);
                const double cyc = DameCentro(c, false);
                // A parent centred higher than the child gives the top edge: Top 1000 and b = 15
                // put the tip at 985. Equal heights fall to the bottom edge. Start and tip share
                // the child's centre x, so the arrowhead stands vertical.
                const double tipY = cyp < cyc ? double(c.Top) - b : double(c.Top) + c.Height + b;
                Flecha(doc, S, cxc, cyp, cxc, tipY);
            }
        });
    });
}

} // namespace rf::render
