// Box shadows (stepped, soft and alpha kinds): a stage of the full redraw. It draws nothing yet; its place in
// the order of RedibujarTodo is already taken.
#include "render/stages.h"

namespace rf::render {

void RedibujarSombras(Document &, clsSurface &, RedrawHooks &) {}

} // namespace rf::render
