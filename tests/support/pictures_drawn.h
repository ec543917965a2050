#pragma once
// Whether a page's pictures, read in the background, are drawn: for the
// window tests that compare a page with a fresh window's.
#include "model/document.h"
#include "render/shapes.h"
#include "render/stages.h"

namespace rf::test {

// Every picture box drawn from its picture's kept copy, its alpha shadow
// (made from the picture, read in the background too) made.
inline bool PicturesAndShadowsDrawn(const rf::Document &d)
{
    for (int i = 0; i < d.Count(); ++i)
        if (d.Box(i).UsePicture
            && (!rf::render::PictureCopyKept(d, i, 0xFFFFFF) || rf::render::ShadowCopyWanted(d, i)))
            return false;
    return true;
}

} // namespace rf::test
