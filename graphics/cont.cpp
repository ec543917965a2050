#include "graphics/cont.h"

#include "app/core/settings.h"
#include "graphics/raster.h"
#include "platform/rounding.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace rf {

using namespace surface_paint;

clsCont::clsCont(QImage *page, float twipsPerPixelX, float twipsPerPixelY)
    : m_page(page), m_tx(twipsPerPixelX > 0 ? twipsPerPixelX : 15),
      m_ty(twipsPerPixelY > 0 ? twipsPerPixelY : 15)
{
    CheckGDIP();
}

clsCont::~clsCont() = default;

QPaintDevice *clsCont::hdc() const
{
    if (!m_page || m_page->isNull())
        throw SurfaceError("clsCont: there is no page to draw on");
    return m_page;
}

void clsCont::CheckGDIP()
{
    CheckGDIP(GS(QStringLiteral("advanced"), QStringLiteral("usegdip"), QStringLiteral("0")).toString());
}

void clsCont::CheckGDIP(const QString &usegdip)
{
    // Anti-aliased drawing needs nothing that could fail to start here.
    m_useGdip = usegdip != QLatin1String("0");
}

void clsCont::Release()
{
    m_useGdip = false;
    m_page = nullptr;
}

QPoint clsCont::ToPixel(float x, float y) const
{
    return QPoint(CLng(double(x) / m_tx), CLng(double(y) / m_ty));
}

QFont clsCont::CurrentFont() const
{
    Metrics();
    return m_metrics->font;
}

const QFontMetricsF &clsCont::Metrics() const
{
    const QPaintDevice *dev = hdc();
    if (!m_metrics || m_metrics->dpiX != dev->logicalDpiX() || m_metrics->dpiY != dev->logicalDpiY()) {
        // The page shows 1440 / twips-per-pixel pixels an inch.
        QFont f = MakeFont(m_font, 1440.0 / m_ty / 72.0, dev);
        m_metrics.emplace(FontCache{f, QFontMetricsF(f, dev), dev->logicalDpiX(), dev->logicalDpiY()});
    }
    return m_metrics->metrics;
}

void clsCont::DLine(float x1, float y1, float x2, float y2, int32_t lColor, const QString &sStyle)
{
    if (sStyle.isEmpty()) {
        SurfacePainter p(*this);
        if (m_useGdip) {
            SmoothLine(*p, QPointF(x1 / m_tx, y1 / m_ty), QPointF(x2 / m_tx, y2 / m_ty),
                       ColorFromBytes(lColor), m_drawWidth);
        } else {
            Line(*p, ToPixel(x1, y1), ToPixel(x2, y2),
                 MakePen(OleColorToQColor(lColor), m_drawWidth, m_drawStyle));
        }
    } else if (sStyle == QLatin1String("B")) {
        SurfacePainter p(*this);
        Box(*p, ToPixel(x1, y1), ToPixel(x2, y2),
            MakePen(OleColorToQColor(lColor), m_drawWidth, m_drawStyle));
    } else if (sStyle == QLatin1String("BF")) {
        SurfacePainter p(*this);
        FilledBox(*p, ToPixel(x1, y1), ToPixel(x2, y2), OleColorToQColor(lColor));
    } else {
        return;
    }
    m_currentX = x2;
    m_currentY = y2;
}

void clsCont::DCircle(float x1, float y1, float Radio, int32_t lColor, std::optional<double> aStart,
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

void clsCont::DPrint(const QString &sText)
{
    const QFont f = CurrentFont();
    const double top = m_currentY / m_ty;
    double bottom = top;
    {
        SurfacePainter p(*this);
        bottom = PrintText(*p, f, QPointF(m_currentX / m_tx, top), 0, sText,
                           OleColorToQColor(m_foreColor), m_fontTransparent,
                           OleColorToQColor(m_backColor));
    }
    m_currentX = 0;
    m_currentY = float(m_currentY + (bottom - top) * m_ty);
}

float clsCont::TextWidth(const QString &sText)
{
    const QFontMetricsF &fm = Metrics();
    double w = 0;
    if (!sText.contains(QLatin1Char('\r')) && !sText.contains(QLatin1Char('\n'))) {
        w = fm.horizontalAdvance(sText);
    } else {
        for (const QString &line : SplitLines(sText))
            w = std::max(w, fm.horizontalAdvance(line));
    }
    return float(w * m_tx);
}

float clsCont::TextHeight(const QString &sText)
{
    return float(Metrics().lineSpacing() * double(SplitLines(sText).size()) * m_ty);
}

void clsCont::DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor)
{
    const int32_t n = UsablePoints(lpPoints, lCount);
    SurfacePainter p(*this);
    if (m_useGdip)
        SmoothPolygon(*p, lpPoints, n, ColorFromBytes(hColor));
    else
        FillPolygon(*p, std::span<const int32_t>(lpPoints.data(), lpPoints.size()), n, hColor);
}

float clsCont::ScaleWidth() const
{
    return m_page ? float(m_page->width() * double(m_tx)) : 0.0f;
}

float clsCont::ScaleHeight() const
{
    return m_page ? float(m_page->height() * double(m_ty)) : 0.0f;
}

} // namespace rf
