#pragma once
// The alpha shadows put onto the page picture's pixels in bands of its rows,
// for the shadow stage (render/shadows.h): blended, cut to a clip or to
// parts of a shadow, or laid ready blended.
#include "graphics/alpha_dib.h"
#include "graphics/page_clip.h"
#include "graphics/surface.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstddef>
#include <cstdint>

namespace rf::render {

// The page picture a surface draws on, when shadows can be blended onto its
// pixels in bands: a 32-bit picture the alpha blend works on as it is, not
// being painted on.
QImage *BandTarget(clsSurface &Disp);

// Rectangles of a shadow, from `begin` up to `end`.
struct PartList
{
    const QRect *b;
    const QRect *e;
    const QRect *begin() const { return b; }
    const QRect *end() const { return e; }
};

// The shadow blended onto the page's rows first..last - 1, within `clip`
// (all of them without one), and within `parts` of the shadow when they
// are given (the shadow's pixels outside them are covered later).
void BlendRows(const cAlphaDibSection &dib, uint8_t *bits, int32_t w, int32_t h, ptrdiff_t stride, bool opaque,
               QPoint at, int first, int last, const PageClip *clip, const PartList *parts = nullptr);

// The ready-blended shadow `over` laid on the page's rows first..last - 1
// at `at`, within `parts` when given.
void LayRows(const QImage &over, uint8_t *bits, int32_t w, int32_t h, ptrdiff_t stride, QPoint at, int first,
             int last, const PartList *parts);

} // namespace rf::render
