/*
 * Draws a print job through one painter that stays open on the device from construction until the
 * job ends. Each drawing call converts its arguments to device pixels, borrows that painter and
 * puts its state back afterwards. Twips are divided by the twips-per-dot factors, while pen widths
 * and polygon points are multiplied by the pixel factor. Pen width and drawing position are stored
 * in device pixels, so the factors should be computed before either is set: a later change does
 * not rescale them.
 */
#include "graphics/print_surface.h"

#include "graphics/raster.h"
#include "platform/rounding.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <limits>

namespace rf {

using namespace surface_paint;

clsPrint::clsPrint(QPaintDevice *device, QSizeF pageTwips, float twipsPerPixelX, float twipsPerPixelY)
    : m_device(device), m_page(pageTwips), m_tx(twipsPerPixelX > 0 ? twipsPerPixelX : 15),
      m_ty(twipsPerPixelY > 0 ? twipsPerPixelY : 15)
{
    // Qt allows one active painter per device, so a device already being painted on is refused
    // before begin() is tried.
    if (!device || device->paintingActive())
        throw SurfaceError("clsPrint: the printer cannot be drawn on");
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(device)) {
        m_painter.reset();
        throw SurfaceError("clsPrint: the printer cannot be drawn on");
    }
}

clsPrint::~clsPrint()
{
    EndJob();
}

// Can be called repeatedly: the painter is gone after the first call, so the destructor's own call
// then does nothing.
void clsPrint::EndJob()
{
    if (m_painter) {
        if (m_painter->isActive())
            m_painter->end();
        m_painter.reset();
    }
}

QPainter *clsPrint::OpenPainter()
{
    if (!m_painter || !m_painter->isActive())
        throw SurfaceError("clsPrint: the print job has ended");
    // The painter is shared by the whole job, so its state is saved here and restored in
    // ClosePainter(); without the pair, one member's pen or clip would leak into the next. Calls
    // must balance.
    m_painter->save();
    return m_painter.get();
}

void clsPrint::ClosePainter(QPainter *p)
{
    p->restore();
}

void clsPrint::UpdateUnits()
{
    // Done ahead of the early returns below, so the quality is recorded even when the page has no
    // area.
    if (m_isPF && *m_isPF) {
        *m_isPF = false;
        if (m_isPFQual && m_device)
            *m_isPFQual = m_device->logicalDpiX();
    }
    if (!m_device)
        return;
    const double pw = m_device->width();
    const double ph = m_device->height();
    const double W = m_page.width();
    const double H = m_page.height();
    if (!(pw > 0 && ph > 0 && W > 0 && H > 0))
        return;
    // The smaller factor fits both sides, so no part of the page falls off
    // the paper whatever the proportions of either.
    const float byWidth = float(double(m_tx) * pw / W);
    // With 15 twips a pixel, a 12000 x 15840 page on 4800 x 6600 dots gives 6 by width and 6.25 by
    // height. 6 is taken, leaving 15 / 6 = 2.5 twips a dot, so the page covers 4800 x 6336 dots.
    const float byHeight = float(double(m_ty) * ph / H);
    m_apiX = std::min(byWidth, byHeight);
    m_vbX = float(double(m_tx) / double(m_apiX));
    m_vbY = float(double(m_ty) / double(m_apiX));
}

int clsPrint::DrawWidth() const
{
    // May differ from the value set, because the stored pen is a whole number of at least 1: at a
    // factor of 0.3, a width of 1 is stored as 1 and reads back as 3.
    return CLng(double(m_penWidth) / Api());
}

void clsPrint::setDrawWidth(int v)
{
    if (v <= 0)
        return;
    const double w = double(v) * double(m_apiX > 0 ? m_apiX : 1.0f);
    m_penWidth = w < 1 ? int16_t(1) : CInt(w);
}

float clsPrint::CurrentX() const { return float(m_curX * TwipsPerDotX()); }
void clsPrint::setCurrentX(float v) { m_curX = double(v) / TwipsPerDotX(); }
float clsPrint::CurrentY() const { return float(m_curY * TwipsPerDotY()); }
void clsPrint::setCurrentY(float v) { m_curY = double(v) / TwipsPerDotY(); }

QPoint clsPrint::ToDevice(float x, float y) const
{
    return QPoint(DevicePixel(double(x) / TwipsPerDotX()), DevicePixel(double(y) / TwipsPerDotY()));
}

QFont clsPrint::CurrentFont() const
{
    // Scales by device dots per point and leaves out the page factor; a device reporting no
    // resolution counts as 72 dpi, a factor of 1.
    const double dpi = m_device->logicalDpiY() > 0 ? m_device->logicalDpiY() : 72.0;
    return MakeFont(m_font, dpi / 72.0, m_device);
}

void clsPrint::DLine(float x1, float y1, float x2, float y2, int32_t lColor, const QString &sStyle)
{
    if (!AllFinite({x1, y1, x2, y2})) {
        // Nothing to draw where a corner is no number.
    } else if (sStyle.isEmpty()) {
        SurfacePainter p(*this);
        Line(*p, ToDevice(x1, y1), ToDevice(x2, y2),
             MakePen(OleColorToQColor(lColor), m_penWidth, m_drawStyle));
    } else if (sStyle == QLatin1String("B")) {
        SurfacePainter p(*this);
        Box(*p, ToDevice(x1, y1), ToDevice(x2, y2),
            MakePen(OleColorToQColor(lColor), m_penWidth, m_drawStyle));
    } else if (sStyle == QLatin1String("BF")) {
        SurfacePainter p(*this);
        FilledBox(*p, ToDevice(x1, y1), ToDevice(x2, y2), OleColorToQColor(lColor));
    } else {
        return;
    }
    // Also reached when a corner was not finite, but not for an unknown style, which returned
    // above.
    setCurrentX(x2);
    setCurrentY(y2);
}

void clsPrint::DCircle(float x1, float y1, float Radio, int32_t lColor, std::optional<double> aStart,
                       std::optional<double> aEnd, std::optional<double> aRel)
{
    if (!AllFinite({x1, y1, Radio, aStart.value_or(0), aEnd.value_or(0), aRel.value_or(1)}))
        return;
    // Centre by both factors, the radius by the horizontal one.
    const double cx = double(x1) / TwipsPerDotX();
    const double cy = double(y1) / TwipsPerDotY();
    double rx = 0, ry = 0;
    // DCircle leaves the drawing position alone, unlike DLine.
    Radii(double(Radio) / TwipsPerDotX(), aRel, rx, ry);
    const QRect bounds(QPoint(DevicePixel(cx - rx), DevicePixel(cy - ry)),
                       QPoint(DevicePixel(cx + rx), DevicePixel(cy + ry)));
    const QBrush fill = m_fillStyle == kFillSolid ? QBrush(OleColorToQColor(m_fillColor)) : QBrush();
    SurfacePainter p(*this);
    CircleWithin(*p, bounds, aStart, aEnd, MakePen(OleColorToQColor(lColor), m_penWidth, m_drawStyle), fill);
}

void clsPrint::DPrint(const QString &sText)
{
    const QFont f = CurrentFont();
    double bottom = m_curY;
    {
        SurfacePainter p(*this);
        bottom = PrintText(*p, f, QPointF(m_curX, m_curY), 0, sText, OleColorToQColor(m_foreColor),
                           m_fontTransparent, Qt::white);
    }
    // The next text starts at the left edge, at the height PrintText returned.
    m_curX = 0;
    m_curY = bottom;
}

float clsPrint::TextWidth(const QString &sText)
{
    return float(TextWidthPx(CurrentFont(), m_device, sText) * TwipsPerDotX());
}

float clsPrint::TextHeight(const QString &sText)
{
    return float(TextHeightPx(CurrentFont(), m_device, sText) * TwipsPerDotY());
}

void clsPrint::ScalePoints(std::vector<int32_t> &pts) const
{
    const double a = m_apiX > 0 ? double(m_apiX) : 1.0;
    for (int32_t &v : pts)
        v = CLng(double(v) * a);
}

void clsPrint::DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor)
{
    // Scales the whole array, beyond lCount too, so passing the same array again would scale it
    // twice.
    ScalePoints(lpPoints);
    const int32_t n = UsablePoints(lpPoints, lCount);
    SurfacePainter p(*this);
    FillPolygon(*p, std::span<const int32_t>(lpPoints.data(), lpPoints.size()), n, hColor);
}

} // namespace rf
