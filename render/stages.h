#pragma once
// The drawing stages of the full redraw, in the order RedibujarTodo runs
// them: shadows, link lines, arrowheads, then the borders (borders.h) and
// the box pictures (shapes.h).
#include "model/document.h"
#include "pictures/picture_batch.h"

#include <optional>

namespace rf {
class clsSurface;
}

namespace rf::render {

class RedrawHost;

// Box shadows.
void RedibujarSombras(Document &doc, clsSurface &Disp, RedrawHost &hooks);
// When the page shows alpha shadows and box i shows a picture whose
// shadow is not kept: the scratch picture the shadow is built from (the
// picture stretched to the box's size over white, without smoothing), for
// the decoding of the picture to make (pictures::PictureCopyForm).
std::optional<pictures::PictureCopyForm> ShadowCopyWanted(const Document &doc, int i);
// Link lines in the nine styles.
void RedibujarLineas(Document &doc, clsSurface &Disp, RedrawHost &hooks);
// Arrowheads at the links' children.
void RedibujarFlechas(Document &doc, clsSurface &Disp, RedrawHost &hooks);

} // namespace rf::render
