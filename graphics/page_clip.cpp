#include "graphics/page_clip.h"

namespace rf {

PageClip::PageClip(const QRegion &region) : m_region(region), m_bounds(region.boundingRect())
{
    // A region keeps its rectangles in bands: rows shared by every rectangle
    // of a band, the bands top to bottom, a band's rectangles left to right.
    for (const QRect &r : region) {
        if (r.isEmpty())
            continue;
        if (m_bands.empty() || m_bands.back().top != r.top() || m_bands.back().bottom != r.bottom()) {
            if (!m_bands.empty() && r.top() <= m_bands.back().bottom)
                m_banded = false;
            m_bands.push_back(Band{r.top(), r.bottom(), m_rects.size(), 0});
        }
        ++m_bands.back().count;
        m_rects.push_back(r);
    }
}

bool PageClip::Touches(const QRect &r) const
{
    if (r.isEmpty() || !m_bounds.intersects(r))
        return false;
    if (m_rects.size() == 1)
        return true;
    return m_region.intersects(r);
}

bool PageClip::Holds(const QRect &r) const
{
    if (r.isEmpty())
        return true;
    if (!m_bounds.contains(r))
        return false;
    return QRegion(r).subtracted(m_region).isEmpty();
}

} // namespace rf
