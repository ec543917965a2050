/*
 * Puts shadows straight into the 32-bit pixels of the page picture, one band of rows at a time.
 * BandTarget decides whether a surface offers such pixels; BlendRows then mixes a shadow into the
 * page, while LayRows copies one that is already mixed. Both cut their work to the band, the page
 * and the optional parts, and BlendRows also to the clip. They write through the raw pointer and
 * stride the caller passes in.
 */
#include "render/shadow_blend.h"

#include <algorithm>
#include <cstring>

namespace rf::render {

QImage *BandTarget(clsSurface &Disp)
{
    QPaintDevice *dev = Disp.hdc();
    if (!dev || dev->devType() != QInternal::Image || dev->paintingActive())
        return nullptr;
    auto *img = dynamic_cast<QImage *>(dev);
    // Both formats take four bytes a pixel, which the column steps of 4 in BlendPart and LayRows
    // rely on.
    if (!img || img->isNull()
        || (img->format() != QImage::Format_RGB32 && img->format() != QImage::Format_ARGB32_Premultiplied))
        return nullptr;
    return img;
}

namespace {

// The shadow blended onto the page within `part` (page pixels) of its rows
// first..last - 1: the blend of each pixel depends on that pixel alone, so
// the page is cut to the part.
void BlendPart(const cAlphaDibSection &dib, uint8_t *bits, int32_t w, int32_t h, ptrdiff_t stride, bool opaque,
               QPoint at, int first, int last, const QRect &part)
{
    const QRect on = part.intersected(QRect(0, 0, w, h));
    if (on.isEmpty() || on.bottom() < first || on.top() >= last)
        return;
    // The pointer is moved to the part's left column, so the shadow's x is counted from there: a
    // shadow at 10 with a part from 14 starts at -4. Rows keep their page numbers. bottom() is the
    // last row inside, hence the + 1 for the exclusive end.
    dib.AlphaBlendRows(bits + ptrdiff_t(on.left()) * 4, on.width(), h, stride, opaque, at.x() - on.left(), at.y(),
                       std::max(first, on.top()), std::min(last, on.bottom() + 1));
}

} // namespace

void BlendRows(const cAlphaDibSection &dib, uint8_t *bits, int32_t w, int32_t h, ptrdiff_t stride, bool opaque,
               QPoint at, int first, int last, const PageClip *clip, const PartList *parts)
{
    // Wholly off the page: nothing to blend (and no rectangle worked out
    // whose numbers would run out of range).
    if (at.x() >= w || at.y() >= h || int64_t(at.x()) + dib.Width() <= 0 || int64_t(at.y()) + dib.Height() <= 0)
        return;
    const QRect reach(at, QSize(dib.Width(), dib.Height()));
    if (!clip && !parts) {
        dib.AlphaBlendRows(bits, w, h, stride, opaque, at.x(), at.y(), first, last);
        return;
    }
    if (clip && !clip->Touches(reach))
        return;
    const auto blend = [&](const QRect &part) {
        if (!clip) {
            BlendPart(dib, bits, w, h, stride, opaque, at, first, last, part);
            return;
        }
        for (const QRect &r : clip->Rects()) {
            if (r.intersects(part))
                BlendPart(dib, bits, w, h, stride, opaque, at, first, last, r.intersected(part));
        }
    };
    if (!parts) {
        blend(reach);
        return;
    }
    // Parts must not overlap: a pixel lying in two of them would take the shadow twice.
    for (const QRect &part : *parts)
        blend(part);
}

void LayRows(const QImage &over, uint8_t *bits, int32_t w, int32_t h, ptrdiff_t stride, QPoint at, int first,
             int last, const PartList *parts)
{
    if (at.x() >= w || at.y() >= h || int64_t(at.x()) + over.width() <= 0 || int64_t(at.y()) + over.height() <= 0)
        return;
    const QRect reach(at, over.size());
    const auto lay = [&](const QRect &part) {
        // The band is held to the page's rows: first -3 and last 20 on a page 12 high give rows 0
        // to 11.
        const QRect on = part.intersected(reach).intersected(QRect(0, std::max(0, first), w, std::min(h, last) - std::max(0, first)));
        if (on.isEmpty())
            return;
        const size_t bytes = size_t(on.width()) * 4;
        // Bytes are copied unconverted, so `over` must have the page's pixel format. The cut to
        // `reach` keeps the source row and column inside `over`.
        for (int y = on.top(); y <= on.bottom(); ++y)
            std::memcpy(bits + ptrdiff_t(y) * stride + ptrdiff_t(on.left()) * 4,
                        over.constScanLine(y - at.y()) + ptrdiff_t(on.left() - at.x()) * 4, bytes);
    };
    if (!parts) {
        lay(reach);
        return;
    }
    for (const QRect &part : *parts)
        lay(part);
}

} // namespace rf::render
