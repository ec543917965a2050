#include "graphics/image_surface.h"

#include "graphics/raster.h"
#include "platform/rounding.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace rf {

using namespace surface_paint;

clsImageSurface::clsImageSurface(QImage *target, float twipsPerPixelX, float twipsPerPixelY)
    : m_target(target), m_tx(twipsPerPixelX > 0 ? twipsPerPixelX : 15),
      m_ty(twipsPerPixelY > 0 ? twipsPerPixelY : 15)
{
}

QPaintDevice *clsImageSurface::hdc() const
{
    if (!m_target || m_target->isNull())
        throw SurfaceError((ClassName() + QStringLiteral(": there is no picture to draw on")).toStdString());
    return m_target;
}

QPoint clsImageSurface::ToPixel(float x, float y) const
{
    return QPoint(DevicePixel(double(x) / m_tx), DevicePixel(double(y) / m_ty));
}

void clsImageSurface::PlainLine(QPainter &p, float x1, float y1, float x2, float y2, int32_t lColor)
{
    Line(p, ToPixel(x1, y1), ToPixel(x2, y2), MakePen(OleColorToQColor(lColor), m_drawWidth, m_drawStyle));
}

void clsImageSurface::FillPoints(QPainter &p, const std::vector<int32_t> &points, int32_t n, int32_t hColor)
{
    FillPolygon(p, std::span<const int32_t>(points.data(), points.size()), n, hColor);
}

QPainter *clsImageSurface::OpenPainter()
{
    QPainter *p = clsSurface::OpenPainter();
    if (m_clip)
        p->setClipRegion(m_clip->Region());
    return p;
}

namespace {

// Device pixels a stroke between two points (twips) may reach with a pen
// `width` pixels wide: its round ends and the anti-aliased edge included,
// with a pixel to spare. `tx`, `ty`: twips a pixel.
QRect StrokeBounds(float x1, float y1, float x2, float y2, float tx, float ty, int width)
{
    const double m = std::max(1, width) / 2.0 + 3;
    const double left = std::floor(std::min(double(x1), double(x2)) / tx - m);
    const double right = std::ceil(std::max(double(x1), double(x2)) / tx + m);
    const double top = std::floor(std::min(double(y1), double(y2)) / ty - m);
    const double bottom = std::ceil(std::max(double(y1), double(y2)) / ty + m);
    // Far beyond any page: taken as reaching everywhere.
    constexpr double kFar = 1 << 29;
    if (!(left > -kFar && right < kFar && top > -kFar && bottom < kFar))
        return QRect(QPoint(-(1 << 29), -(1 << 29)), QPoint(1 << 29, 1 << 29));
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

} // namespace

void clsImageSurface::DLine(float x1, float y1, float x2, float y2, int32_t lColor, const QString &sStyle)
{
    const bool known = sStyle.isEmpty() || sStyle == QLatin1String("B") || sStyle == QLatin1String("BF");
    if (!AllFinite({x1, y1, x2, y2})) {
        // Nothing to draw where a corner is no number.
    } else if (known && m_clip
               && !Reaches(sStyle == QLatin1String("BF") ? FilledBoxPixels(x1, y1, x2, y2)
                                                         : StrokeBounds(x1, y1, x2, y2, m_tx, m_ty, m_drawWidth))) {
        // Wholly outside the part drawn again.
    } else if (sStyle.isEmpty()) {
        SurfacePainter p(*this);
        PlainLine(*p, x1, y1, x2, y2, lColor);
    } else if (sStyle == QLatin1String("B")) {
        SurfacePainter p(*this);
        Box(*p, ToPixel(x1, y1), ToPixel(x2, y2), MakePen(OleColorToQColor(lColor), m_drawWidth, m_drawStyle));
    } else if (sStyle == QLatin1String("BF")) {
        SurfacePainter p(*this);
        p->fillRect(FilledBoxPixels(x1, y1, x2, y2), OleColorToQColor(lColor));
    } else {
        return;
    }
    m_currentX = x2;
    m_currentY = y2;
}

void clsImageSurface::DCircle(float x1, float y1, float Radio, int32_t lColor, std::optional<double> aStart,
                              std::optional<double> aEnd, std::optional<double> aRel)
{
    if (!AllFinite({x1, y1, Radio, aStart.value_or(0), aEnd.value_or(0), aRel.value_or(1)}))
        return;
    const QRect bounds = CirclePixels(x1, y1, Radio, aRel);
    if (m_clip) {
        const int m = std::max(1, m_drawWidth) / 2 + 3;
        if (!Reaches(bounds.normalized().adjusted(-m, -m, m, m)))
            return;
    }
    const QBrush fill = m_fillStyle == kFillSolid ? QBrush(OleColorToQColor(m_fillColor)) : QBrush();
    SurfacePainter p(*this);
    Circle(*p, bounds, aStart, aEnd, MakePen(OleColorToQColor(lColor), m_drawWidth, m_drawStyle), fill);
}

QRect clsImageSurface::FilledBoxPixels(float x1, float y1, float x2, float y2) const
{
    return Normalised(ToPixel(x1, y1), ToPixel(x2, y2));
}

QRect clsImageSurface::CirclePixels(float x1, float y1, float Radio, std::optional<double> aRel) const
{
    double rx = 0, ry = 0;
    Radii(Radio, aRel, rx, ry);
    return QRect(QPoint(DevicePixel((x1 - rx) / m_tx), DevicePixel((y1 - ry) / m_ty)),
                 QPoint(DevicePixel((x1 + rx) / m_tx), DevicePixel((y1 + ry) / m_ty)));
}

namespace {

// A run of figure pixels on one row, relative to the figure's corner.
struct Span
{
    int y;
    int x;
    int length;
};

// The spans of figures by their shape (pen and parts relative to the
// figure's corner), per thread. Diagrams hold few distinct box shapes; the
// set is emptied when it grows large.
using FigureSpans = QHash<QByteArray, std::shared_ptr<const std::vector<Span>>>;
constexpr qsizetype kKeptFigures = 256;
constexpr int kFigureMargin = 2;

FigureSpans &KeptFigures()
{
    thread_local FigureSpans figures;
    return figures;
}

// The runs of pixels that are not black in `mask`, each of row y as row
// y + dy and its columns moved by dx, added to `runs` as (row, first, last).
void RunsOf(const QImage &mask, int dx, int dy, std::vector<std::array<int, 3>> &runs)
{
    for (int y = 0; y < mask.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        int x = 0;
        while (x < mask.width()) {
            if (qRed(row[x]) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < mask.width() && qRed(row[x]) != 0)
                ++x;
            runs.push_back({y + dy, start + dx, x - 1 + dx});
        }
    }
}

// Rows of an ellipse's mask painted at a time: a figure as large as the
// page is not painted whole.
constexpr int kMaskRows = 256;

std::shared_ptr<const std::vector<Span>> SpansOf(const QByteArray &key, const QSize &size,
                                                 const std::vector<QRect> &boxes,
                                                 const std::vector<QRect> &ellipses, const QPen &pen)
{
    FigureSpans &kept = KeptFigures();
    if (const auto it = kept.constFind(key); it != kept.constEnd())
        return *it;
    // The pixels the members paint white on black over a black picture of
    // `size`: each box its rectangle; each ellipse painted over black a
    // band of rows at a time, moved to the band's corner (the painter
    // draws a figure moved by whole pixels with the same pixels, and each
    // row of it alone). The runs of all, joined where they meet, are the
    // figure's.
    const QRect all(QPoint(0, 0), size);
    std::vector<std::array<int, 3>> runs;
    // Painted a band at a time over `reach` by `paint(painter, offset)`.
    const auto painted = [&](const QRect &reach, const auto &paint) {
        for (int top = reach.top(); top <= reach.bottom(); top += kMaskRows) {
            const QRect band(reach.left(), top, reach.width(), std::min(kMaskRows, reach.bottom() + 1 - top));
            QImage mask(band.size(), QImage::Format_RGB32);
            mask.fill(Qt::black);
            {
                QPainter p(&mask);
                paint(p, -band.topLeft());
            }
            RunsOf(mask, band.left(), band.top(), runs);
        }
    };
    for (const QRect &r : boxes) {
        if (r.width() >= 0 && r.height() >= 0) {
            // A rectangle fills its pixels, none when it is empty.
            const QRect in = r & all;
            for (int y = in.top(); y <= in.bottom() && !in.isEmpty(); ++y)
                runs.push_back({y, in.left(), in.right()});
        } else {
            painted(all, [&r](QPainter &p, QPoint by) { p.fillRect(r.translated(by), Qt::white); });
        }
    }
    for (const QRect &r : ellipses) {
        // What the outline reaches, within the picture.
        painted(r.adjusted(-kFigureMargin, -kFigureMargin, kFigureMargin, kFigureMargin) & all,
                [&](QPainter &p, QPoint by) {
                    Circle(p, r.translated(by), std::nullopt, std::nullopt, pen, QBrush(Qt::white));
                });
    }
    std::sort(runs.begin(), runs.end());
    auto spans = std::make_shared<std::vector<Span>>();
    for (size_t i = 0; i < runs.size();) {
        const int y = runs[i][0];
        const int first = runs[i][1];
        int last = runs[i][2];
        ++i;
        while (i < runs.size() && runs[i][0] == y && runs[i][1] <= last + 1) {
            last = std::max(last, runs[i][2]);
            ++i;
        }
        spans->push_back({y, first, last - first + 1});
    }
    if (kept.size() >= kKeptFigures)
        kept.clear();
    kept.insert(key, spans);
    return spans;
}

} // namespace

bool clsImageSurface::FillSolidFigure(const std::vector<QRect> &boxes, const std::vector<QRect> &ellipses,
                                      int32_t colour)
{
    if (!m_target || m_target->isNull() || m_target->paintingActive())
        return false;
    const QImage::Format format = m_target->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QColor c = OleColorToQColor(colour);
    if (c.alpha() != 255 || m_drawStyle != kDrawSolid || std::max(1, m_drawWidth) != 1)
        return false;
    QRect all;
    for (const QRect &r : boxes)
        all |= r;
    for (const QRect &r : ellipses) {
        if (r.width() < 2 || r.height() < 2)
            return false;
        all |= r;
    }
    if (all.isEmpty())
        return true;
    // A margin of untouched pixels around it, so that nothing the painter
    // would have drawn is ever cut off by the picture's edge.
    const QRect area = all.adjusted(-kFigureMargin, -kFigureMargin, kFigureMargin, kFigureMargin);
    if (!m_target->rect().contains(area))
        return false;

    // The parts relative to the area's corner are the figure's shape: its
    // key is their numbers. Boxes of a diagram come in runs of one figure:
    // the last one is kept at hand, its numbers compared in place.
    const QPoint origin = area.topLeft();
    constexpr size_t kAtHand = 2 + 4 * 8;
    struct LastFigure
    {
        std::array<int, kAtHand> values{};
        size_t count = 0;
        std::shared_ptr<const std::vector<Span>> spans;
    };
    thread_local LastFigure last;
    std::array<int, kAtHand> values{};
    size_t count = 0;
    const size_t wanted = 2 + 4 * (boxes.size() + ellipses.size());
    if (wanted <= kAtHand) {
        values[count++] = int(boxes.size());
        for (const QRect &r : boxes)
            for (int v : {r.x() - origin.x(), r.y() - origin.y(), r.width(), r.height()})
                values[count++] = v;
        values[count++] = int(ellipses.size());
        for (const QRect &r : ellipses)
            for (int v : {r.x() - origin.x(), r.y() - origin.y(), r.width(), r.height()})
                values[count++] = v;
    }
    std::shared_ptr<const std::vector<Span>> spans;
    if (count != 0 && last.spans && count == last.count
        && std::equal(values.begin(), values.begin() + ptrdiff_t(count), last.values.begin())) {
        spans = last.spans;
    } else {
        QByteArray key(qsizetype(wanted * sizeof(int)), Qt::Uninitialized);
        int *k = reinterpret_cast<int *>(key.data());
        *k++ = int(boxes.size());
        std::vector<QRect> relBoxes;
        std::vector<QRect> relEllipses;
        for (const QRect &r : boxes) {
            relBoxes.push_back(r.translated(-origin));
            for (int v : {relBoxes.back().x(), relBoxes.back().y(), r.width(), r.height()})
                *k++ = v;
        }
        *k++ = int(ellipses.size());
        for (const QRect &r : ellipses) {
            relEllipses.push_back(r.translated(-origin));
            for (int v : {relEllipses.back().x(), relEllipses.back().y(), r.width(), r.height()})
                *k++ = v;
        }
        const QPen pen = MakePen(Qt::white, m_drawWidth, m_drawStyle);
        spans = SpansOf(key, area.size(), relBoxes, relEllipses, pen);
        last.values = values;
        last.count = count;
        last.spans = spans;
    }

    const QRgb value = c.rgba();
    if (m_clip && !m_clip->Touches(area))
        return true;
    uchar *bits = m_target->bits();
    const qsizetype stride = m_target->bytesPerLine();
    if (m_clip && !m_clip->Holds(area)) {
        for (const Span &s : *spans) {
            auto *row = reinterpret_cast<QRgb *>(bits + stride * (origin.y() + s.y));
            m_clip->Row(origin.y() + s.y, origin.x() + s.x, origin.x() + s.x + s.length - 1,
                        [&](int a, int b) { std::fill(row + a, row + b + 1, value); });
        }
        return true;
    }
    for (const Span &s : *spans) {
        auto *row = reinterpret_cast<QRgb *>(bits + stride * (origin.y() + s.y)) + origin.x() + s.x;
        std::fill(row, row + s.length, value);
    }
    return true;
}

void clsImageSurface::DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor)
{
    const int32_t n = UsablePoints(lpPoints, lCount);
    if (m_clip && n > 0) {
        const std::optional<QRect> reach = PointsReach(lpPoints, n, int64_t(1) << 29);
        if (reach && !Reaches(*reach))
            return;
    }
    SurfacePainter p(*this);
    FillPoints(*p, lpPoints, n, hColor);
}

} // namespace rf
