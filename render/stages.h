#pragma once
// The drawing stages of the full redraw, in the order RedibujarTodo runs
// them: shadows, link lines, arrowheads, then the borders (borders.h) and
// the box pictures (shapes.h).
#include "model/document.h"

namespace rf {
class clsSurface;
}

namespace rf::render {

class RedrawHost;

// Box shadows.
void RedibujarSombras(Document &doc, clsSurface &Disp, RedrawHost &hooks);
// Link lines in the nine styles.
void RedibujarLineas(Document &doc, clsSurface &Disp, RedrawHost &hooks);
// Arrowheads at the links' children.
void RedibujarFlechas(Document &doc, clsSurface &Disp, RedrawHost &hooks);

} // namespace rf::render
