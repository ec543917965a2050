/*
 * Works out which shadow pixels are hidden by shapes painted later, so that they need no blending.
 * CoverOf gives the rectangles a box surely fills, Subtract cuts them out of a rectangle and
 * leaves the pieces still to draw, and EarlierFaces tells whether a cover meets the face of a box
 * gone through before. That last answer depends on the order of calls, as each call also adds its
 * own box.
 */
#include "render/shadow_cover.h"

#include "graphics/raster.h"
#include "platform/rounding.h"
#include "render/shapes.h"

#include <utility>

namespace rf::render {

ShapeCover CoverOf(const Document &doc, int i, const clsImageSurface &page)
{
    ShapeCover c;
    const BoxData &b = doc.Box(i);
    if (b.TRANSPARENT || b.UsePicture || !b.LetUpdate || (b.Shape != 0 && b.Shape != 1))
        return c;
    const float x = b.Left, y = b.Top, w = b.Width, h = b.Height;
    if (!AllFinite({x, y, w, h}) || !(w > 0) || !(h > 0))
        return c;
    const auto add = [&c](const QRect &r) {
        // A rectangle two pixels wide or high has nothing left after this and is dropped.
        const QRect in = r.normalized().adjusted(1, 1, -1, -1);
        if (!in.isEmpty())
            c.r[size_t(c.n++)] = in;
    };
    if (b.Shape == 0) {
        // FillBoxArea: the pixels from the first corner's up to the second
        // corner's, that one left out.
        add(page.FilledBoxPixels(x, y, x + w, y + h).adjusted(0, 0, -1, -1));
        return c;
    }
    const float r = GetRR(doc, w, h);
    // Two crossing bands leave out the corner squares: with w 300, h 200 and r 30, one runs from x
    // + 30 to x + 270 at full height, the other from y + 30 to y + 170 at full width.
    add(page.FilledBoxPixels(x + r, y, x + w - r, y + h));
    add(page.FilledBoxPixels(x, y + r, x + w, y + h - r));
    return c;
}

void Subtract(const QRect &rect, const ShapeCover &cover, std::vector<QRect> &out)
{
    // At most four pieces a cut, two cuts.
    std::array<QRect, 32> a, b;
    size_t na = 0, nb = 0;
    a[na++] = rect;
    for (int k = 0; k < cover.n; ++k) {
        const QRect &c = cover.r[size_t(k)];
        nb = 0;
        for (size_t i = 0; i < na; ++i) {
            const QRect &r = a[i];
            if (!r.intersects(c)) {
                b[nb++] = r;
                continue;
            }
            // Strips above and below take the full width, side pieces only the cut's rows, so no
            // pieces overlap. Cutting 3..5 from 0..9 both ways leaves rows 0..2 and 6..9, then
            // columns 0..2 and 6..9 of rows 3..5.
            const QRect m = r.intersected(c);
            if (m.top() > r.top())
                b[nb++] = QRect(QPoint(r.left(), r.top()), QPoint(r.right(), m.top() - 1));
            if (m.bottom() < r.bottom())
                b[nb++] = QRect(QPoint(r.left(), m.bottom() + 1), QPoint(r.right(), r.bottom()));
            if (m.left() > r.left())
                b[nb++] = QRect(QPoint(r.left(), m.top()), QPoint(m.left() - 1, m.bottom()));
            if (m.right() < r.right())
                b[nb++] = QRect(QPoint(m.right() + 1, m.top()), QPoint(r.right(), m.bottom()));
        }
        std::swap(a, b);
        na = nb;
    }
    out.insert(out.end(), a.begin(), a.begin() + ptrdiff_t(na));
}


bool EarlierFaces::MeetsThenAdd(const ShapeCover &cover, const BoxData &b)
{
    bool meets = false;
    // Tested before the box's own face is added, which would otherwise meet its own cover.
    for (int k = 0; k < cover.n && !meets; ++k)
        meets = m_faces.Meets(cover.r[size_t(k)]);
    // Rounded outwards with a pixel to spare: at 15 twips a pixel, a Left of 100 gives 6, then 5.
    const double l = std::floor(double(b.Left) / kTwipsPerPixel) - 1;
    const double t = std::floor(double(b.Top) / kTwipsPerPixel) - 1;
    const double r = std::ceil((double(b.Left) + b.Width) / kTwipsPerPixel) + 1;
    const double bt = std::ceil((double(b.Top) + b.Height) / kTwipsPerPixel) + 1;
    constexpr double kFar = 1 << 24;
    const auto fit = [kFar](double v) { return int(std::clamp(v, -kFar, kFar)); };
    // A place that cannot be worked out counts as a huge face, so later covers on the page meet
    // it.
    if (std::isnan(l) || std::isnan(t) || std::isnan(r) || std::isnan(bt) || r < l || bt < t)
        m_faces.Add(QRect(QPoint(-(1 << 24), -(1 << 24)), QPoint(1 << 24, 1 << 24)));
    else
        m_faces.Add(QRect{QPoint(fit(l), fit(t)), QPoint(fit(r), fit(bt))});
    return meets;
}

} // namespace rf::render
