#pragma once
// Box shapes and box pictures: how a box's shape is filled on any drawing
// surface (the box control, the soft shadows and the flattening use it
// too), the corner radius of rounded boxes, and the picture stage of the
// full redraw.
#include "model/document.h"
#include "pictures/picture_batch.h"
#include "platform/notices.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <optional>

namespace rf {
class clsSurface;
}

namespace rf::render {

class RedrawHost;

// Corner radius of a rounded box: `RadioRRR`, limited to half the height
// and to half the width.
float GetRR(float RadioRRR, float sWidth, float sHeight);
float GetRR(const Document &doc, float sWidth, float sHeight);

// Fills shape sForma (0 rectangle, 1 rounded rectangle, 2 ellipse,
// 3 rhombus; anything else draws nothing) in sColor over the box at
// (sx, sy) of sWidth x sHeight twips. The surface's pen width, fill colour
// and fill style are as they were afterwards.
void DibujarForma(const Document &doc, clsSurface &Disp, int sForma, int32_t sColor, float sx,
                  float sy, float sWidth, float sHeight);
// The same with the corner radius given directly.
void DibujarFormaR(float RadioRRR, clsSurface &Disp, int sForma, int32_t sColor, float sx, float sy,
                   float sWidth, float sHeight);
// The shape drawn with the surface's members only (boxes, circles and the
// polygon), with corner radius r; the pen width must be 1. DibujarFormaR
// gives the same pixels, filling rounded boxes and ellipses on a page or
// scratch picture straight into it.
void DibujarFormaPainted(clsSurface &Disp, int sForma, int32_t sColor, float sx, float sy, float sWidth,
                         float sHeight, float r);

// Fills the box between the corners (x1, y1) and (x2, y2) (twips) in
// `colour` as a box of that place and size covers the page: on a page or
// scratch picture the pixels from the first corner's up to the second
// corner's, that one left out (a box 1500 twips wide covers 100 pixels, as
// its face does), drawn as DLine "BF" from the first of those pixels to the
// last; on the printer as DLine "BF" between the corners.
void FillBoxArea(clsSurface &Disp, float x1, float y1, float x2, float y2, int32_t colour);

// Box i's shape as the box paints it on the page under it when it repaints:
// DibujarForma with the box's Shape, BackColor and place, a rectangle
// covering the box's own pixels (FillBoxArea) and no more, so that a border
// around it stays in sight.
void DibujarFormaCuadro(const Document &doc, clsSurface &Disp, int i);
// The same for a box of that shape, colour, place and size.
void DibujarFormaCuadro(const Document &doc, clsSurface &Disp, int sForma, int32_t sColor, float sx, float sy,
                        float sWidth, float sHeight);

// Fills box i's own pixels (FillBoxArea) with its BackColor.
void PintarFondoCuadro(const Document &doc, int i, clsSurface &Disp);

// True when box i counts as see-through: TRANSPARENT, or a picture name
// ending in .gif, .wmf, .emf or .ico (any case).
bool IsTransEx(const Document &doc, int i);

// The picture stage: every box with UsePicture gets its picture (decoded
// from PicArray) stretched over its rectangle, or, when
// see-through and TransImage is on, copied with the colour of its top-left
// pixel left out; then the box repaints (UpdateCtl). Every box without a
// picture gets BackStyle 1, which repaints it. A picture that cannot be
// drawn shows the placeholder picture; the other boxes still draw, and
// the stage returns one message naming the pictures not reported before in
// this run ("12" + PictureName + "13" for one, "12b" and the list for
// several; title "c6"), for the caller to show when its drawing is over. A picture the redraw's batch left unread (its
// budget or a cancel, pictures/picture_batch.h) gets nothing drawn, not the
// placeholder, and no message: the next redraw reads it.
// ForPrint is accepted and not used; on the printer surface ("clsPrint")
// destinations are scaled by its api_x.
// At the page's scale the picture as stretched for its box is kept
// (render/picture_copies.h) and drawn again from there while the box keeps
// its size, so that redraws of the page decode nothing; a print stretches
// at its own size and keeps nothing.
// Drawing again part of the page (render/kept_page.h), a box whose turn is
// left out, but whose shape or border reaches into that part, has them
// painted by `paintShape(i)` at its place among the turns.
Notices RedibujarImagenes(Document &doc, clsSurface &Disp, bool ForPrint, const RedrawHost &hooks,
                          const std::function<void(int)> &paintShape = {});

// Pixels of the surface per pixel of the page: the printer's api_x on the
// printer surface ("clsPrint"), 1 on any other.
double PictureScale(clsSurface &Disp);

// True when box i shows a picture that the page draws from a copy kept at
// its size over `back` (the scratch picture's back colour): drawing it on
// the page needs no decoding.
bool PictureCopyKept(const Document &doc, int i, int32_t back);

// When box i shows a picture that the page draws from a copy at its size
// and that copy is not kept: the copy (the picture stretched over `back`),
// for the decoding of the picture to make (pictures::PictureCopyForm).
std::optional<pictures::PictureCopyForm> PictureCopyWanted(const Document &doc, int i, int32_t back);

// Both at once, for a box that shows a picture: whether the page draws it
// from a copy at its size (not a very large box, nor one drawn nowhere),
// whether that copy is kept, and if not the copy to make.
struct PictureCopyState
{
    bool copied = false;
    bool kept = false;
    std::optional<pictures::PictureCopyForm> wanted;
};
PictureCopyState PictureCopyAt(const Document &doc, int i, int32_t back);

// Forgets which broken pictures were already reported (tests).
void ResetPictureReports();
// Forgets the pictures kept at their boxes' sizes.
void ClearScaledPictureCache();

} // namespace rf::render
