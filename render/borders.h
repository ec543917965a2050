#pragma once
// Box borders: the border stage of the full redraw and its small helpers
// (outer border width, lighter and darker colour steps, the quarter turn).
#include "model/color_steps.h"
#include "model/document.h"

#include <cstdint>

namespace rf {
class clsSurface;
}

namespace rf::render {

// Draws the borders of every box that is not transparent on Disp, when
// `dibujarborde` is on, in the style `estiloborde` (0 plain, 1 raised,
// 2 sunken, 3 double, 4 triple), pen width `grosorborde`, colour
// `colorborde`; raised and sunken take their colours from each box's
// BackColor (MasClaro / MasOscuro by 30). The surface's pen width is put back
// for every box.
void RedibujarBorde(const Document &doc, clsSurface &Disp);

// The border RedibujarBorde draws around box i alone (nothing when borders
// are off or the box is transparent), with the surface's pen width put back.
void RedibujarBordeCuadro(const Document &doc, clsSurface &Disp, int i);

// How far, in twips, the border of box i may reach beyond the box's
// edges, its pen included: 0 when borders are off or the box is
// transparent. The double style's rhombus moves its corners along the axes
// and may reach further than GetBorderW.
double BorderReach(const Document &doc, int i);

// Outer width of a border in twips: 0 when borders are off, 30 + 22.5 x
// grosorborde for the double style, 7.5 x grosorborde otherwise.
float GetBorderW(const Document &doc);

// MasClaro / MasOscuro: the shades of app/core/color_steps.h.
using rf::MasClaro;
using rf::MasOscuro;

// 3.141592 / 2.
double Pi2();

} // namespace rf::render
