#include "graphics/image_surface.h"

#include "graphics/raster.h"
#include "platform/rounding.h"

#include <QImage>
#include <QPainter>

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
    return QPoint(CLng(double(x) / m_tx), CLng(double(y) / m_ty));
}

void clsImageSurface::PlainLine(QPainter &p, float x1, float y1, float x2, float y2, int32_t lColor)
{
    Line(p, ToPixel(x1, y1), ToPixel(x2, y2), MakePen(OleColorToQColor(lColor), m_drawWidth, m_drawStyle));
}

void clsImageSurface::FillPoints(QPainter &p, const std::vector<int32_t> &points, int32_t n, int32_t hColor)
{
    FillPolygon(p, std::span<const int32_t>(points.data(), points.size()), n, hColor);
}

void clsImageSurface::DLine(float x1, float y1, float x2, float y2, int32_t lColor, const QString &sStyle)
{
    if (sStyle.isEmpty()) {
        SurfacePainter p(*this);
        PlainLine(*p, x1, y1, x2, y2, lColor);
    } else if (sStyle == QLatin1String("B")) {
        SurfacePainter p(*this);
        Box(*p, ToPixel(x1, y1), ToPixel(x2, y2), MakePen(OleColorToQColor(lColor), m_drawWidth, m_drawStyle));
    } else if (sStyle == QLatin1String("BF")) {
        SurfacePainter p(*this);
        FilledBox(*p, ToPixel(x1, y1), ToPixel(x2, y2), OleColorToQColor(lColor));
    } else {
        return;
    }
    m_currentX = x2;
    m_currentY = y2;
}

void clsImageSurface::DCircle(float x1, float y1, float Radio, int32_t lColor, std::optional<double> aStart,
                              std::optional<double> aEnd, std::optional<double> aRel)
{
    double rx = 0, ry = 0;
    Radii(Radio, aRel, rx, ry);
    const QRect bounds(QPoint(CLng((x1 - rx) / m_tx), CLng((y1 - ry) / m_ty)),
                       QPoint(CLng((x1 + rx) / m_tx), CLng((y1 + ry) / m_ty)));
    const QBrush fill = m_fillStyle == kFillSolid ? QBrush(OleColorToQColor(m_fillColor)) : QBrush();
    SurfacePainter p(*this);
    Circle(*p, bounds, aStart, aEnd, MakePen(OleColorToQColor(lColor), m_drawWidth, m_drawStyle), fill);
}

void clsImageSurface::DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor)
{
    const int32_t n = UsablePoints(lpPoints, lCount);
    SurfacePainter p(*this);
    FillPoints(*p, lpPoints, n, hColor);
}

} // namespace rf
