#pragma once
// Box shadows: the shadow stage of the full redraw (`RedibujarSombras`,
// declared with the other stages in render/stages.h), its drawing helpers,
// the offset presets `PerfilSh`, `ShCorreccion` and the command "Activar /
// Desactivar sombras".
//
// With `DoSh` on, every box that is not `TRANSPARENT` gets a shadow of the
// kind `TipoSombra`:
//   0 stepped  grey filled rectangles from `ShProf` twips away (darkest)
//              up to the box (lightest), offset by `ShDesX` / `ShDesY`;
//   1 drop     nine nested rectangles with bevelled corners (`DrawRect`),
//              lightest outside, `ShDesY` right of and below the box;
//   2 alpha    the box's shape (or picture) blurred, coloured and offset by
//              the soft shadow creator and blended onto the page
//              (`ASHOffsetX`, `ASHOffsetY`, `ASHBlur`, `ASHOpacity`,
//              `ASHColor`).
// Kinds 0 and 1 also skip see-through picture boxes when the setting
// "imgtransparent" of section "misc" is 1.
//
// The alpha shadow of a box is built once and kept while the box's shape,
// size, key colour and picture and the shadow settings stay the same;
// redraws then only blend it at the box's place.
//
// Parts: render/shadows.cpp the stage and the stepped kind,
// render/drop_shadows.cpp the drop kind, render/alpha_shadows.cpp the alpha
// kind's run over the boxes, render/alpha_shadow_store.h the alpha shadows
// kept and their making, render/shadow_blend.h their blending onto the
// page's rows, render/shadow_cover.h what the boxes' shapes cover of them.
#include "model/document.h"
#include "render/stages.h"

#include <cstdint>

namespace rf::render {

// `DrawRect`: fills the rectangle at (l, t) of w x h twips with bevelled
// corners of c = `ShDesX` twips, one plain line every 15 twips (a screen
// pixel) from t to t + h in Color, with Disp's pen.
void DrawRect(const DocumentSettings &s, clsSurface &Disp, double l, double t, double w, double h,
              int32_t Color);

// `DropShadow` of box `index`: the nine rectangles of the drop shadow on
// Formu. A rectangle that cannot be drawn is left out.
void DropShadow(const Document &doc, int index, clsSurface &Formu);

// `PerfilSh`: Tipo true gives ShDesX 0, ShDesY 0, ShProf 120 (the stepped
// shadow's preset); false gives 15, 60, 50.
void PerfilSh(DocumentSettings &s, bool Tipo);

// `ShCorreccion`: ShDesX := (ShDesX + 15) - 15, after a text document's
// settings were read.
void ShCorreccion(DocumentSettings &s);

// The command "Activar / Desactivar sombras" (menu item `mActSombras`, and
// the tool button that does the same): DoSh := not DoSh. The window then
// redraws.
void AlternarSombras(DocumentSettings &s);

// Largest depth of the stepped shadow, in twips: a document may hold any
// `ShProf`, and each 15 twips of it is one more rectangle per box.
constexpr double kMaxShProf = 1500;
// Largest alpha-shadow offset, in pixels (a document may hold any).
constexpr int32_t kMaxShadowOffset = 1024;

// Forgets the alpha shadows kept from earlier redraws; and how many are
// kept now (tests and benchmarks).
void ClearAlphaShadowCache();
int AlphaShadowCacheEntries();
// Forgets what of the alpha shadows kept drawing alone makes again: the
// shadows of boxes without a picture, and every shadow's copy blended over
// the page's colour. The shadows made from pictures stay kept: made again,
// each would wait for its picture to be read once more, and a redraw that
// starts no reading (one that draws pictures that arrived) would leave it
// out of the page until the next edit.
void ClearDrawnAlphaShadows();
// The alpha shadows are kept for every window of the program together,
// each with the document whose page drew it last; lets go of those `doc`'s
// page drew last (tests).
void ForgetAlphaShadowsOf(const Document &doc);
// How many alpha shadows were let go so far: a shadow found kept is kept
// while this stays the same.
quint64 AlphaShadowDrops();

} // namespace rf::render
