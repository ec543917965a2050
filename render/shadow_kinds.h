#pragma once
// The kinds of the shadow stage (render/shadows.h), each in a file of its
// own, and what they share.
#include "model/document.h"
#include "render/stages.h"

#include <cstdint>

namespace rf::render {

// The grey (g, g, g) as a colour number, g taken within 0..255.
int32_t Grey(int g);

// Kinds 0 and 1 leave out see-through boxes, and see-through pictures when
// the settings say pictures are keyed.
bool SkipPlainShadow(const Document &doc, int i, bool imgTransparent);

// Kind 1, the drop shadows written straight into the page picture: each
// box's nine rectangles are laid into a scratch tile in drawing order (each
// row the pixels between its ends, both included, as a one-pixel line along
// a row covers them) and the tile's covered pixels go onto the page once, so
// the page gets the pixels the rows drawn one by one would give it. False
// when Disp is not a screen surface over a page picture of 15 twips a pixel
// that can be written to; the caller then draws the rows.
bool DropShadowsOnPage(const Document &doc, clsSurface &Disp, bool imgTransparent);

// Kind 2, the alpha shadows of every box that is not see-through.
void AlphaShadows(const Document &doc, clsSurface &Disp, RedrawHost &hooks);

} // namespace rf::render
