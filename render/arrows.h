#pragma once
// Arrowheads: the arrowhead stage of the full redraw (`RedibujarFlechas`,
// declared with the other stages in render/stages.h) and `Flecha`, one
// arrowhead from a start point and a tip.
//
// With `Flechas` on, every link of the direct style (TipoLinea 0) gets an
// arrowhead where the line from the parent's centre meets the child's
// outline grown by the border width (the grown rhombus for a rhombus box,
// kept within the grown box), and every link of the trunk style (1) one on
// the child's grown top or bottom edge at the child's centre. Other styles
// get none. Links that do not parse or name a missing box are skipped.
#include "model/document.h"
#include "render/stages.h"

#include <QPointF>

#include <cstdint>
#include <optional>

namespace rf::render {

// One arrowhead with its tip at (x2, y2), pointing from (x1, y1) to the
// tip: two barbs `AlturaFlechas` twips long at `AnchuraFlechas` degrees to
// the line, filled (`RellenarFlechas`) or stroked with Disp's pen, in
// `ColorFlechas`.
void Flecha(const DocumentSettings &s, clsSurface &Disp, double x1, double y1, double x2, double y2);

// The free ends of the two barbs of Flecha (already rounded), for a start
// and a tip.
struct ArrowBarbs
{
    int32_t x0, y0; // the tip, rounded
    int32_t x1, y1; // first barb end
    int32_t x2, y2; // second barb end
};
ArrowBarbs FlechaPuntos(double h, double degrees, double x1, double y1, double x2, double y2);

// Growth of a rhombus outline by the border width b: with k = W / H taken
// as an angle, dv = |b / cos k| (above and below) and dh = b / sin k (left
// and right). Not finite when H is 0 or k meets a zero of the cosine or sine.
struct RhombusGrowth
{
    double dv;
    double dh;
};
RhombusGrowth CrecimientoRombo(double W, double H, double b);

// The tip of a direct link's arrowhead on the child's grown outline, or
// nothing when the link from the parent's centre crosses no side of it.
std::optional<QPointF> PuntaFlechaDirecta(const BoxData &parent, const BoxData &child, float b);

// The arrowhead stage with the outer border width given (what GetBorderW
// answers); RedibujarFlechas reads it from the document.
void RedibujarFlechasB(const Document &doc, clsSurface &Disp, float b);

} // namespace rf::render
