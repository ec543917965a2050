#pragma once
// The clip of a redraw that draws again only part of the page
// (render/kept_page.h): the region, and which boxes and links draw nothing
// within it, for the stages to leave out.
#include "graphics/page_clip.h"

#include <QRegion>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rf {
class clsSurface;
}

namespace rf::render {

// The clip of a redraw that draws again part of the page, and which boxes
// and links draw nothing within it (their stages leave them out).
class RedrawClip : public PageClip
{
public:
    RedrawClip(const QRegion &region, std::vector<uint8_t> boxes, std::vector<uint8_t> links);
    // With the boxes and links that may draw anything within it, in their
    // order: every other one draws nothing there, and takes no turn.
    RedrawClip(const QRegion &region, std::vector<uint8_t> boxes, std::vector<uint8_t> links,
               std::vector<int> nearBoxes, std::vector<int> nearLinks);

    // Nothing box i draws in the shadow and border stages reaches the clip.
    bool BoxOutside(int i) const { return Flag(i, kDrawOutside); }
    // Box i's turn in the picture stage (its picture, its repaint and face)
    // is left out: its face lies wholly outside the clip.
    bool TurnOutside(int i) const { return Flag(i, kTurnOutside); }
    // Nor does the shape and border box i paints on the page at its turn
    // reach the clip (when the turn is left out but this one is not, the
    // stage paints them itself).
    bool ShapeOutside(int i) const { return Flag(i, kShapeOutside); }
    // Nothing link k (k-th of the document's links) draws reaches the clip.
    bool LinkOutside(size_t k) const { return k < m_links.size() && m_links[k] != 0; }

    // Calls f(i) for each box i (f(k) for each link k of the document's
    // links) a stage may draw within the clip, in their order: those the
    // clip names, or all.
    template <typename F> void ForEachBox(int count, F &&f) const
    {
        if (m_near) {
            for (int i : m_nearBoxes)
                if (i < count)
                    f(i);
        } else {
            for (int i = 0; i < count; ++i)
                f(i);
        }
    }
    template <typename F> void ForEachLink(size_t count, F &&f) const
    {
        if (m_near) {
            for (int k : m_nearLinks)
                if (size_t(k) < count)
                    f(size_t(k));
        } else {
            for (size_t k = 0; k < count; ++k)
                f(k);
        }
    }

    static constexpr uint8_t kDrawOutside = 1;
    static constexpr uint8_t kTurnOutside = 2;
    static constexpr uint8_t kShapeOutside = 4;

private:
    bool Flag(int i, uint8_t f) const { return i >= 0 && size_t(i) < m_boxes.size() && (m_boxes[size_t(i)] & f); }
    std::vector<uint8_t> m_boxes;
    std::vector<uint8_t> m_links;
    bool m_near = false;
    std::vector<int> m_nearBoxes, m_nearLinks;
};

// Calls f(i) for each box of `doc` (f(k) for each link) a stage drawing on
// a surface with `clip` (null: none, the whole page) may draw, in order.
template <typename F> void ForEachBoxDrawn(int count, const RedrawClip *clip, F &&f)
{
    if (clip) {
        clip->ForEachBox(count, f);
    } else {
        for (int i = 0; i < count; ++i)
            f(i);
    }
}
template <typename F> void ForEachLinkDrawn(size_t count, const RedrawClip *clip, F &&f)
{
    if (clip) {
        clip->ForEachLink(count, f);
    } else {
        for (size_t k = 0; k < count; ++k)
            f(k);
    }
}

// The clip of a redraw drawing again part of the page, when `Disp` is that
// page's surface (or a batch over it) drawing within one; null otherwise.
const RedrawClip *RedrawClipOf(const clsSurface &Disp);

} // namespace rf::render
