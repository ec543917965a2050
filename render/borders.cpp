/*
 * Draws the outline around boxes in the document's border style and tells how far it reaches.
 * RedibujarBorde goes through the boxes and leaves out those outside the clip,
 * RedibujarBordeCuadro takes a single one, and both end in BoxBorder, which sets the pen, calls
 * the helper for the box's shape and puts the pen back. GetBorderW and BorderReach draw nothing:
 * their sums repeat the distances used for drawing, so a change to one side needs the other
 * changed too.
 */
#include "render/borders.h"

#include "graphics/fittext.h"
#include "graphics/surface.h"
#include "platform/rounding.h"
#include "render/redraw_clip.h"
#include "render/shapes.h"

#include <algorithm>
#include <cmath>

namespace rf::render {

namespace {

struct Box
{
    float L, T, W, H;
};

// One border element, drawn with the stage's pen.
void Line(clsSurface &D, double x1, double y1, double x2, double y2, int32_t colour)
{
    D.DLine(float(x1), float(y1), float(x2), float(y2), colour);
}

void Arc(clsSurface &D, double cx, double cy, double radius, int32_t colour, double a0, double a1)
{
    D.DCircle(float(cx), float(cy), float(radius), colour, a0, a1);
}

// Left and top lines lie 15 twips, one pixel, outside the box, while L + W and T + H are already
// the first pixel past it: a box at 300 with width 600 gets its upright lines at 285 and 900.
void Rectangle(const Document &doc, clsSurface &D, const Box &b, int32_t back, int style, double d)
{
    const int32_t colour = doc.colorborde;
    const float L = b.L, T = b.T, W = b.W, H = b.H;
    // Raised puts the lighter shade at the top and left, sunken the darker one. Both shades come
    // from the box's own colour, so colorborde plays no part.
    auto edges = [&](bool raised) {
        const int32_t light1 = raised ? MasClaro(back, 30) : MasOscuro(back, 30);
        Line(D, L - 15, T - 15, L + W, T - 15, light1);
        const int32_t light2 = raised ? MasClaro(back, 30) : MasOscuro(back, 30);
        Line(D, L - 15, T - 15, L - 15, T + H, light2);
        const int32_t dark1 = raised ? MasOscuro(back, 30) : MasClaro(back, 30);
        Line(D, L - 15, T + H, L + W, T + H, dark1);
        const int32_t dark2 = raised ? MasOscuro(back, 30) : MasClaro(back, 30);
        Line(D, L + W, T + H, L + W, T - 15, dark2);
    };
    switch (style) {
    case 0:
    case 4:
        D.DLine(L - 15, T - 15, L + W, T + H, colour, QStringLiteral("B"));
        break;
    case 1:
        edges(true);
        break;
    case 2:
        edges(false);
        break;
    case 3:
        D.DLine(L - 15, T - 15, L + W, T + H, colour, QStringLiteral("B"));
        D.DLine(float(L - 15 - d), float(T - 15 - d), float(L + W + d), float(T + H + d), colour,
                QStringLiteral("B"));
        break;
    default:
        break;
    }
}

void Rounded(const Document &doc, clsSurface &D, const Box &b, int32_t back, int style, double rr, double d)
{
    const double L = b.L, T = b.T, W = b.W, H = b.H;
    const double p = Pi2();
    // Colours of the eight elements: arcs TL, BL, BR, TR, edges left,
    // bottom, right, top.
    int32_t c[8];
    switch (style) {
    case 0:
    case 3:
    case 4:
        for (int32_t &v : c)
            v = doc.colorborde;
        break;
    case 1:
    case 2: {
        const bool raised = style == 1;
        auto up = [&] { return raised ? MasClaro(back, 30) : MasOscuro(back, 30); };
        auto down = [&] { return raised ? MasOscuro(back, 30) : MasClaro(back, 30); };
        c[0] = up();   // arc top left
        c[1] = down(); // arc bottom left
        c[2] = down(); // arc bottom right
        c[3] = up();   // arc top right
        c[4] = up();   // left edge
        c[5] = down(); // bottom edge
        c[6] = down(); // right edge
        c[7] = up();   // top edge
        break;
    }
    // Has to return, as c holds no values here and eight() would read them.
    default:
        return;
    }
    // out must equal radius - rr, or the edges no longer meet the ends of the arcs. The outer ring
    // keeps the same centres and grows both by d.
    auto eight = [&](double radius, double out) {
        Arc(D, L + rr, T + rr, radius, c[0], p, 2 * p);
        Arc(D, L + rr, T + H - rr, radius, c[1], 2 * p, 3 * p);
        Arc(D, L + W - rr, T + H - rr, radius, c[2], 3 * p, 4 * p);
        Arc(D, L + W - rr, T + rr, radius, c[3], 0, p);
        Line(D, L - out, T + rr, L - out, T + H - rr, c[4]);
        Line(D, L + rr, T + H + out, L + W - rr, T + H + out, c[5]);
        Line(D, L + W + out, T + rr, L + W + out, T + H - rr, c[6]);
        Line(D, L + rr, T - out, L + W - rr, T - out, c[7]);
    };
    eight(rr, 0);
    if (style == 3)
        eight(rr + d, d); // the outer ring, the gap d away
}

void Ellipse(const Document &doc, clsSurface &D, const Box &b, int32_t back, int style, double d)
{
    if (b.W == 0)
        return; // no ellipse without a width
    const float cx = b.L + b.W / 2;
    const float cy = b.T + b.H / 2;
    // Half the longer side, paired with height over width as the aspect: 600 by 300 gives radius
    // 300 and aspect 0.5, thus a half height of 150.
    const float radius = b.H >= b.W ? b.H / 2 : b.W / 2;
    const double aspect = double(b.H) / double(b.W);
    const double q = modAdvSh::QuarterPi();
    switch (style) {
    case 0:
    case 4:
        D.DCircle(cx, cy, radius, doc.colorborde, std::nullopt, std::nullopt, aspect);
        break;
    case 1:
    case 2: {
        const bool raised = style == 1;
        D.DCircle(cx, cy, radius, raised ? MasClaro(back, 30) : MasOscuro(back, 30), q, 5 * q, aspect);
        D.DCircle(cx, cy, radius, raised ? MasOscuro(back, 30) : MasClaro(back, 30), 5 * q, q, aspect);
        break;
    }
    case 3: {
        D.DCircle(cx, cy, radius, doc.colorborde, std::nullopt, std::nullopt, aspect);
        // The outer ellipse keeps the gap d on both axes.
        const double rx = double(b.W) / 2 + d;
        // Adding d to both half axes changes the aspect, so it is worked out again: 600 by 300
        // with d 60 goes from 0.5 to 210 / 360, about 0.58.
        const double ry = double(b.H) / 2 + d;
        D.DCircle(cx, cy, float(std::max(rx, ry)), doc.colorborde, std::nullopt, std::nullopt, ry / rx);
        break;
    }
    default:
        break;
    }
}

void Rhombus(const Document &doc, clsSurface &D, const Box &b, int32_t back, int style, double d)
{
    const double L = b.L, T = b.T, W = b.W, H = b.H;
    auto four = [&](double dx, double dy, int32_t c1, int32_t c2, int32_t c3, int32_t c4) {
        // left to bottom, bottom to right, right to top, top to left
        Line(D, L - dx, T + H / 2, L + W / 2, T + H + dy, c1);
        Line(D, L + W / 2, T + H + dy, L + W + dx, T + H / 2, c2);
        Line(D, L + W + dx, T + H / 2, L + W / 2, T - dy, c3);
        Line(D, L + W / 2, T - dy, L - dx, T + H / 2, c4);
    };
    const int32_t k = doc.colorborde;
    switch (style) {
    case 0:
    case 4:
        four(0, 0, k, k, k, k);
        break;
    case 1:
        four(0, 0, MasOscuro(back, 30), MasOscuro(back, 30), MasOscuro(back, 30), MasClaro(back, 30));
        break;
    case 2:
        four(0, 0, MasClaro(back, 30), MasClaro(back, 30), MasClaro(back, 30), MasOscuro(back, 30));
        break;
    case 3: {
        four(0, 0, k, k, k, k);
        if (W > 0 && H > 0) {
            // Each side moved outward by d: the corners move along the axes.
            const double diag = std::sqrt(W * W + H * H);
            // To move a side out by d, its corners must move further. A box 600 by 800 has diag
            // 1000; with d 60 the left and right corners move 60 * 1000 / 800 = 75, the top and
            // bottom ones 100. A side of zero would divide by zero, hence the test above.
            four(d * diag / H, d * diag / W, k, k, k, k);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

double Pi2()
{
    // Four of these make 6.283184, just under a full turn, where the last arc in Rounded ends.
    return 3.141592 / 2;
}


float GetBorderW(const Document &doc)
{
    if (!doc.dibujarborde)
        return 0;
    const double g = doc.grosorborde;
    // The gap plus half the pen: thickness 2 gives 30 + 30 + 15 = 75 here and 15 in the other
    // styles.
    if (doc.estiloborde == 3)
        return float(30 + 15 * g + (15 * g) / 2);
    return float((15 * g) / 2);
}

namespace {

// The style value as one of 0 to 4, or -1 for a value that draws nothing.
int BorderStyle(const Document &doc)
{
    const double styleValue = doc.estiloborde;
    // 2.5 or a value that is no number gives -1, which matches no case in the shape helpers. The
    // cast only sees whole numbers from 0 to 4.
    return (styleValue == std::floor(styleValue) && styleValue >= 0 && styleValue <= 4) ? int(styleValue) : -1;
}

void BoxBorder(const Document &doc, clsSurface &Disp, int i, int style)
{
    const BoxData &bx = doc.Box(i);
    if (bx.TRANSPARENT)
        return;
    const int oldWidth = Disp.DrawWidth();
    Disp.setDrawWidth(CLng(doc.grosorborde));
    const float rr = GetRR(doc, bx.Width, bx.Height);
    // Read back from the surface, not the document, so the gap follows the pen really in force:
    // pen 2 gives 60.
    const double d = 30 + 15.0 * Disp.DrawWidth();
    const Box b{bx.Left, bx.Top, bx.Width, bx.Height};
    switch (bx.Shape) {
    case 0:
        Rectangle(doc, Disp, b, bx.BackColor, style, d);
        break;
    case 1:
        Rounded(doc, Disp, b, bx.BackColor, style, rr, d);
        break;
    case 2:
        Ellipse(doc, Disp, b, bx.BackColor, style, d);
        break;
    case 3:
        Rhombus(doc, Disp, b, bx.BackColor, style, d);
        break;
    default:
        break;
    }
    Disp.setDrawWidth(oldWidth);
}

} // namespace

void RedibujarBorde(const Document &doc, clsSurface &Disp)
{
    if (!doc.dibujarborde)
        return;
    const int last = doc.UBound();
    const int style = BorderStyle(doc);
    const RedrawClip *clip = RedrawClipOf(Disp);
    ForEachBoxDrawn(last + 1, clip, [&](int i) {
        if (!(clip && clip->BoxOutside(i)))
            BoxBorder(doc, Disp, i, style);
    });
}

// KeptPage builds the region it draws again from this, so too small a value would leave old border
// pixels standing, while a larger one only costs time. The whole pen is therefore counted, not
// half. Pen 2 gives 45, the double style 45 + 60 = 105, and a double rhombus of 600 by 800 gives
// 45 + 60 * 1000 / 600 = 145, the shorter side causing the larger shift.
double BorderReach(const Document &doc, int i)
{
    if (!doc.dibujarborde || !doc.IsValidIndex(i) || doc.Box(i).TRANSPARENT)
        return 0;
    const BoxData &b = doc.Box(i);
    // The pen as the stage sets it, a width of 0 or less leaving the
    // surface's (1 at most after the stages that set it).
    const double pen = std::max(1.0, double(CLng(doc.grosorborde)));
    // The plain rectangle lies a pixel outside the box; the double style's
    // outer line the gap d further.
    double reach = 15 + 15 * pen;
    if (BorderStyle(doc) == 3) {
        const double d = 30 + 15 * pen;
        reach += d;
        if (b.Shape == 3 && b.Width > 0 && b.Height > 0) {
            const double diag = std::sqrt(double(b.Width) * b.Width + double(b.Height) * b.Height);
            reach = std::max(reach, 15 + 15 * pen + d * diag / std::min(double(b.Width), double(b.Height)));
        }
    }
    return reach;
}

// Asks for no clip. The index is tested here because BoxBorder reads the box at once.
void RedibujarBordeCuadro(const Document &doc, clsSurface &Disp, int i)
{
    if (doc.dibujarborde && doc.IsValidIndex(i))
        BoxBorder(doc, Disp, i, BorderStyle(doc));
}

} // namespace rf::render
