/*
 * Builds the clip of a partial redraw, with skip flags alone or also with ordered lists that its
 * loops walk instead of counting through the indexes, and finds that clip again from a surface.
 */
#include "render/redraw_clip.h"

#include "graphics/image_surface.h"

#include <utility>

namespace rf::render {

RedrawClip::RedrawClip(const QRegion &region, std::vector<uint8_t> boxes, std::vector<uint8_t> links)
    : PageClip(region), m_boxes(std::move(boxes)), m_links(std::move(links))
{
}

// Sets m_near even when both lists are empty: ForEachBox and ForEachLink then visit nothing,
// rather than everything.
RedrawClip::RedrawClip(const QRegion &region, std::vector<uint8_t> boxes, std::vector<uint8_t> links,
                       std::vector<int> nearBoxes, std::vector<int> nearLinks)
    : PageClip(region), m_boxes(std::move(boxes)), m_links(std::move(links)), m_near(true),
      m_nearBoxes(std::move(nearBoxes)), m_nearLinks(std::move(nearLinks))
{
}

const RedrawClip *RedrawClipOf(const clsSurface &Disp)
{
    const auto *surface = dynamic_cast<const clsImageSurface *>(&Disp);
    // A clip that is only a plain PageClip also gives null, so ForEachBoxDrawn then visits every
    // box.
    return surface ? dynamic_cast<const RedrawClip *>(surface->Clip()) : nullptr;
}

} // namespace rf::render
