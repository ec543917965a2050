#include "graphics/raster.h"

#include "platform/rounding.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

struct SysColour
{
    uint8_t r, g, b;
    int role;          // QPalette::ColorRole, or -1 for the fixed default
    bool disabled;     // take the role from the disabled group
};

// The 31 system elements in index order, with the stock default colour
// and the palette role that stands for the element on this desktop.
constexpr int kNoRole = -1;
const SysColour kSysColours[31] = {
    {212, 208, 200, kNoRole, false},                  // 0 scroll bar
    {58, 110, 165, kNoRole, false},                   // 1 desktop
    {10, 36, 106, QPalette::Highlight, false},        // 2 active caption
    {128, 128, 128, kNoRole, false},                  // 3 inactive caption
    {212, 208, 200, QPalette::Window, false},         // 4 menu
    {255, 255, 255, QPalette::Base, false},           // 5 window
    {0, 0, 0, kNoRole, false},                        // 6 window frame
    {0, 0, 0, QPalette::WindowText, false},           // 7 menu text
    {0, 0, 0, QPalette::Text, false},                 // 8 window text
    {255, 255, 255, QPalette::HighlightedText, false},// 9 caption text
    {212, 208, 200, QPalette::Window, false},         // 10 active border
    {212, 208, 200, QPalette::Window, false},         // 11 inactive border
    {128, 128, 128, QPalette::Dark, false},           // 12 application workspace
    {10, 36, 106, QPalette::Highlight, false},        // 13 highlight
    {255, 255, 255, QPalette::HighlightedText, false},// 14 highlighted text
    {212, 208, 200, QPalette::Button, false},         // 15 button face
    {128, 128, 128, QPalette::Dark, false},           // 16 button shadow
    {128, 128, 128, QPalette::Text, true},            // 17 grey text
    {0, 0, 0, QPalette::ButtonText, false},           // 18 button text
    {212, 208, 200, kNoRole, false},                  // 19 inactive caption text
    {255, 255, 255, QPalette::Light, false},          // 20 button highlight
    {64, 64, 64, QPalette::Shadow, false},            // 21 3-D dark shadow
    {212, 208, 200, QPalette::Midlight, false},       // 22 3-D light
    {0, 0, 0, QPalette::ToolTipText, false},          // 23 tool tip text
    {255, 255, 225, QPalette::ToolTipBase, false},    // 24 tool tip background
    {181, 181, 181, kNoRole, false},                  // 25 (unused element)
    {0, 0, 128, QPalette::Link, false},               // 26 hot-tracked item
    {166, 202, 240, kNoRole, false},                  // 27 active caption gradient
    {192, 192, 192, kNoRole, false},                  // 28 inactive caption gradient
    {49, 106, 197, QPalette::Highlight, false},       // 29 menu highlight
    {236, 233, 216, QPalette::Window, false},         // 30 menu bar
};

// The section of both rectangles that lies inside both pictures, as a
// source origin, a destination origin and a size. Empty when nothing is left.
struct Span2
{
    int64_t sx = 0, sy = 0, dx = 0, dy = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

Span2 ClipCopy(int64_t dstX, int64_t dstY, int64_t width, int64_t height, int64_t srcX, int64_t srcY,
               int64_t dstW, int64_t dstH, int64_t srcW, int64_t srcH)
{
    Span2 r;
    if (width <= 0 || height <= 0) return r;
    // Cut on the source side, then on the destination side, moving both
    // origins together.
    int64_t x0 = 0, y0 = 0, x1 = width, y1 = height;  // offsets inside the rectangle
    x0 = std::max({x0, -srcX, -dstX});
    y0 = std::max({y0, -srcY, -dstY});
    x1 = std::min({x1, srcW - srcX, dstW - dstX});
    y1 = std::min({y1, srcH - srcY, dstH - dstY});
    if (x1 <= x0 || y1 <= y0) return r;
    r.sx = (srcX + x0);
    r.sy = (srcY + y0);
    r.dx = (dstX + x0);
    r.dy = (dstY + y0);
    r.w = (x1 - x0);
    r.h = (y1 - y0);
    return r;
}

// The key as an RGB value 0x00RRGGBB in Qt's order, or -1 when it does
// not translate (then no source pixel matches it).
int64_t KeyRgb(int32_t colour)
{
    uint32_t ole = 0;
    if (!TranslateColor(colour, ole)) return -1;
    return int64_t(((ole & 0xFF) << 16) | (ole & 0xFF00) | ((ole >> 16) & 0xFF));
}

// Source pixels of the clipped rectangle as straight ARGB.
QImage SourcePart(const QImage &src, const Span2 &c)
{
    return src.copy(int(c.sx), int(c.sy), int(c.w), int(c.h)).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int64_t SystemColor(int index)
{
    if (index < 0 || index > 30) return -1;
    const SysColour &s = kSysColours[index];
    if (s.role != kNoRole && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QPalette pal = QGuiApplication::palette();
        const QColor c = pal.color(s.disabled ? QPalette::Disabled : QPalette::Active,
                                   static_cast<QPalette::ColorRole>(s.role));
        return int64_t(uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16));
    }
    return int64_t(uint32_t(s.r) | (uint32_t(s.g) << 8) | (uint32_t(s.b) << 16));
}

bool TranslateColor(int32_t colour, uint32_t &rgb)
{
    const uint32_t c = static_cast<uint32_t>(colour);
    switch (c >> 24) {
    case 0x00:
        rgb = c;
        return true;
    case 0x02:
        rgb = c & 0x00FFFFFF;
        return true;
    case 0x80: {
        if ((c & 0x00FFFF00) != 0) return false;
        const int64_t s = SystemColor(int(c & 0xFF));
        if (s < 0) return false;
        rgb = uint32_t(s);
        return true;
    }
    default:
        return false;
    }
}

int DevicePixel(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::nearbyint(std::clamp(v, -double(kDevicePixelLimit), double(kDevicePixelLimit))));
}

bool AllFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

QColor ColorFromBytes(int32_t colour)
{
    const uint32_t c = static_cast<uint32_t>(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void FillPolygon(QPainter &dc, std::span<const int32_t> points, int32_t n, int32_t colour)
{
    const int64_t available = int64_t(points.size() / 2);
    const int64_t count = std::min<int64_t>(n, available);
    if (count < 3) return;
    QPolygon poly(static_cast<int>(count));
    for (int64_t i = 0; i < count; ++i)
        poly.setPoint(int(i), DevicePixel(points[size_t(2 * i)]),
                      DevicePixel(points[size_t(2 * i + 1)]));
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(Qt::NoPen);
    dc.setBrush(QBrush(ColorFromBytes(colour), Qt::SolidPattern));
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc.drawPolygon(poly, Qt::OddEvenFill);
    dc.restore();
}

void FillPolygon(QImage &dc, std::span<const int32_t> points, int32_t n, int32_t colour)
{
    if (dc.isNull()) return;
    QPainter p(&dc);
    FillPolygon(p, points, n, colour);
}

void TwipsToPixels(std::span<int32_t> points, double twipsPerPixel)
{
    if (!(twipsPerPixel > 0)) return;
    for (int32_t &v : points) v = CLng(double(v) / twipsPerPixel);
}

void TransBlt(QImage &dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
              const QImage &src, int32_t srcX, int32_t srcY, int32_t transparentColour)
{
    if (dst.isNull() || src.isNull()) return;
    const Span2 c = ClipCopy(dstX, dstY, width, height, srcX, srcY, dst.width(), dst.height(),
                             src.width(), src.height());
    if (c.empty()) return;
    const int64_t key = KeyRgb(transparentColour);
    const QImage part = SourcePart(src, c);

    const QImage::Format original = dst.format();
    const bool direct = original == QImage::Format_RGB32 || original == QImage::Format_ARGB32
                        || original == QImage::Format_ARGB32_Premultiplied;
    if (!direct) dst.convertTo(QImage::Format_ARGB32);

    for (int y = 0; y < int(c.h); ++y) {
        const QRgb *s = reinterpret_cast<const QRgb *>(part.constScanLine(y));
        QRgb *d = reinterpret_cast<QRgb *>(dst.scanLine(int(c.dy) + y)) + c.dx;
        for (int x = 0; x < int(c.w); ++x) {
            if (int64_t(s[x] & 0x00FFFFFF) == key) continue;
            d[x] = s[x] | 0xFF000000u;   // opaque in every 32-bit format
        }
    }
    if (!direct) dst.convertTo(original);
}

void TransBlt(QPainter &dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
              const QImage &src, int32_t srcX, int32_t srcY, int32_t transparentColour)
{
    if (src.isNull() || !dst.isActive()) return;
    // The destination's extent is unknown (a printer page), so only the
    // source side is cut.
    const int64_t big = int64_t(1) << 40;
    const Span2 c = ClipCopy(int64_t(dstX) + big, int64_t(dstY) + big, width, height, srcX, srcY,
                             2 * big, 2 * big, src.width(), src.height());
    if (c.empty()) return;
    const int64_t key = KeyRgb(transparentColour);
    QImage masked = SourcePart(src, c);
    for (int y = 0; y < int(c.h); ++y) {
        QRgb *s = reinterpret_cast<QRgb *>(masked.scanLine(y));
        for (int x = 0; x < int(c.w); ++x)
            s[x] = int64_t(s[x] & 0x00FFFFFF) == key ? 0u : (s[x] | 0xFF000000u);
    }
    dst.save();
    dst.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dst.setOpacity(1.0);
    dst.drawImage(QPoint(int(c.dx - big), int(c.dy - big)), masked);
    dst.restore();
}

void SplitRGB(int16_t &red, int16_t &green, int16_t &blue, int32_t colour)
{
    uint32_t rgb = 0;
    if (!TranslateColor(colour, rgb)) {
        red = green = blue = 0;
        return;
    }
    red = int16_t(rgb & 0xFF);
    green = int16_t((rgb >> 8) & 0xFF);
    blue = int16_t((rgb >> 16) & 0xFF);
}

float ClampRange(float value, float lower, float upper)
{
    if (!(value >= lower)) return lower;   // also a NaN
    if (value > upper) return upper;
    return value;
}

int32_t BlendColor(int32_t first, int32_t second, float percentage)
{
    const float p = ClampRange(percentage, 0.0f, 100.0f);
    int16_t c1[3], c2[3];
    SplitRGB(c1[0], c1[1], c1[2], first);
    SplitRGB(c2[0], c2[1], c2[2], second);
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const int d = int(c2[i]) - int(c1[i]);
        const float step = float(double(d) / 100.0 * double(p));
        out[i] = int(RoundHalfEven(double(c1[i]) + double(step)));
        out[i] = std::clamp(out[i], 0, 255);
    }
    return RGBColor(out[0], out[1], out[2]);
}

} // namespace rf
