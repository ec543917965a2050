/*
 * Passes the scratch image and its twips-per-pixel factors straight to clsImageSurface.
 */
#include "graphics/tdraw.h"

namespace rf {

clsTDraw::clsTDraw(QImage *scratch, float twipsPerPixelX, float twipsPerPixelY)
    : clsImageSurface(scratch, twipsPerPixelX, twipsPerPixelY)
{
}

clsTDraw::~clsTDraw() = default;

} // namespace rf
