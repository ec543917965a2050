#include "graphics/cont.h"

#include "model/settings.h"
#include "graphics/raster.h"
#include "platform/rounding.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace rf {

using namespace surface_paint;

clsCont::clsCont(QImage *page, float twipsPerPixelX, float twipsPerPixelY)
    : clsImageSurface(page, twipsPerPixelX, twipsPerPixelY)
{
    CheckGDIP();
}

clsCont::~clsCont() = default;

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
    m_target = nullptr;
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

void clsCont::PlainLine(QPainter &p, float x1, float y1, float x2, float y2, int32_t lColor)
{
    if (m_useGdip)
        SmoothLine(p, QPointF(x1 / m_tx, y1 / m_ty), QPointF(x2 / m_tx, y2 / m_ty), ColorFromBytes(lColor),
                   m_drawWidth);
    else
        clsImageSurface::PlainLine(p, x1, y1, x2, y2, lColor);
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

void clsCont::FillPoints(QPainter &p, const std::vector<int32_t> &points, int32_t n, int32_t hColor)
{
    if (m_useGdip)
        SmoothPolygon(p, points, n, ColorFromBytes(hColor));
    else
        clsImageSurface::FillPoints(p, points, n, hColor);
}

float clsCont::ScaleWidth() const
{
    return m_target ? float(m_target->width() * double(m_tx)) : 0.0f;
}

float clsCont::ScaleHeight() const
{
    return m_target ? float(m_target->height() * double(m_ty)) : 0.0f;
}

} // namespace rf
