#pragma once
// The part of a page picture a drawing may change, in device pixels: a
// redraw that draws again only where something changed gives its surface
// one, and every way of drawing on the page (the surface's painters, the
// rows written straight into the picture, the blended shadows) leaves the
// pixels outside it as they are. Within it each pixel gets what drawing
// without it gives: the painter is clipped, it does not draw otherwise,
// and the rows written straight are cut, not moved.
#include <QRect>
#include <QRegion>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace rf {

class PageClip
{
public:
    explicit PageClip(const QRegion &region);
    virtual ~PageClip() = default;
    PageClip(const PageClip &) = default;
    PageClip &operator=(const PageClip &) = default;

    const QRegion &Region() const { return m_region; }
    QRect Bounds() const { return m_bounds; }
    bool IsEmpty() const { return m_rects.empty(); }
    // True when a pixel of `r` lies within.
    bool Touches(const QRect &r) const;
    // True when every pixel of `r` lies within.
    bool Holds(const QRect &r) const;
    // The rectangles, apart from each other, by rows then columns.
    const std::vector<QRect> &Rects() const { return m_rects; }

    // Calls fn(first, last) for every run of the pixels first..last (both
    // included) of row y between x0 and x1 (both included) that lies
    // within, left to right.
    template <typename F> void Row(int y, int x0, int x1, F &&fn) const
    {
        if (y < m_bounds.top() || y > m_bounds.bottom() || x1 < m_bounds.left() || x0 > m_bounds.right())
            return;
        if (!m_banded) {
            for (const QRect &r : m_rects) {
                const int a = std::max(x0, r.left());
                const int b = std::min(x1, r.right());
                if (y >= r.top() && y <= r.bottom() && a <= b)
                    fn(a, b);
            }
            return;
        }
        // The band of rectangles holding row y: the last band starting at
        // or above it.
        auto band = std::upper_bound(m_bands.begin(), m_bands.end(), y,
                                     [](int v, const Band &b) { return v < b.top; });
        if (band == m_bands.begin())
            return;
        --band;
        if (y > band->bottom)
            return;
        for (size_t i = band->first; i < band->first + band->count; ++i) {
            const QRect &r = m_rects[i];
            const int a = std::max(x0, r.left());
            const int b = std::min(x1, r.right());
            if (a <= b)
                fn(a, b);
        }
    }

private:
    // Rectangles sharing their rows, as the region keeps them.
    struct Band
    {
        int top;
        int bottom;
        size_t first;
        size_t count;
    };
    QRegion m_region;
    QRect m_bounds;
    std::vector<QRect> m_rects;
    std::vector<Band> m_bands;
    // The bands lie apart, each below the last (as a region keeps them);
    // otherwise rows look at every rectangle.
    bool m_banded = true;
};

} // namespace rf
