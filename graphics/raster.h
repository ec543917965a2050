#pragma once
// Small raster routines below the drawing surfaces: solid polygon filling,
// twips-to-pixel conversion of point arrays, colour-keyed copying, ARGB
// packing for the anti-aliased path and colour arithmetic. None of them
// keeps state between calls.
//
// Colours are 32-bit values with red in the low byte (0x00BBGGRR), or system
// colour numbers (top bit set, the index in the low byte).
#include <QColor>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

class QPainter;

namespace rf {

// ---- device coordinates ----------------------------------------------------

// Device pixels farther than this from the origin are drawn at this
// distance: far beyond any page or paper, yet small enough that the sizes,
// sums and pens of integer rectangles built from them stay inside `int`.
inline constexpr int kDevicePixelLimit = 1 << 24;
// `v` device pixels as a whole pixel (halves to even) within the limit;
// NaN gives 0 (the surfaces refuse figures with NaN before they get here).
int DevicePixel(double v);
// Whether every value is a finite number: a figure with a NaN or an
// infinite coordinate, size or angle is not drawn.
bool AllFinite(std::initializer_list<double> values);

// ---- colour translation --------------------------------------------------

// Turns a colour value into a plain RGB value (0x00BBGGRR), the way the
// platform's OLE colour translation does without a palette:
//   top byte 0x00            the value itself;
//   top byte 0x02            palette-relative RGB: the low three bytes;
//   top byte 0x80            system colour number: index 0 to 30 gives the
//                            current colour of that system element (taken
//                            from the application palette where one fits,
//                            else the stock default); other indices fail;
//   any other top byte       fails.
// Returns false on failure and leaves `rgb` unchanged.
bool TranslateColor(int32_t colour, uint32_t &rgb);

// The RGB value (0x00BBGGRR) of the system colour `index` (0 to 30), or
// -1 when the index is not one.
int64_t SystemColor(int index);

// QColor from the low three bytes of `colour`, taken as they stand (no
// system colour translation), fully opaque.
QColor ColorFromBytes(int32_t colour);

// ---- module modPolygon ---------------------------------------------------

// Fills the polygon through the first `n` points of `points` (x and y
// alternating from index 0, in the target's pixels) with the solid colour
// `colour` by the alternate (even-odd) rule, without an outline and without
// anti-aliasing. The colour's low three bytes are used as they stand.
// `n` is cut to the number of whole points the array holds; fewer than
// three points fill nothing. The painter's pen, brush and hints are left as
// they were.
void FillPolygon(QPainter &dc, std::span<const int32_t> points, int32_t n, int32_t colour);
void FillPolygon(QImage &dc, std::span<const int32_t> points, int32_t n, int32_t colour);

// Every element becomes element / twipsPerPixel, rounded to the nearest
// integer with halves to even. The horizontal value serves for x and y.
void TwipsToPixels(std::span<int32_t> points, double twipsPerPixel = 15.0);

// ---- module MTransBlt ----------------------------------------------------

// Copies the width x height rectangle at (srcX, srcY) of `src` to
// (dstX, dstY) of the destination, leaving the destination unchanged
// wherever the source pixel has the transparent colour (compared on red,
// green and blue; a system colour number is translated first). Parts of
// either rectangle outside its picture are not copied.
//
// On a QImage destination the pixels are written directly (the device
// copies transparently itself). On a painter, whose device may not be
// readable (a printer), the source is masked (key pixels fully transparent)
// and drawn over the destination.
void TransBlt(QImage &dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
              const QImage &src, int32_t srcX, int32_t srcY, int32_t transparentColour);
void TransBlt(QPainter &dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
              const QImage &src, int32_t srcX, int32_t srcY, int32_t transparentColour);

// ---- module modGDIPlus ---------------------------------------------------

// alpha in the top byte, then red, green, blue in the low byte.
constexpr uint32_t MakeARGB(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue)
{
    return (uint32_t(alpha) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
}

// Red from the low byte, green the second, blue the third; the top byte is
// ignored, so a system colour number is not translated.
constexpr uint32_t ColorToARGB(int32_t colour, uint8_t alpha)
{
    const uint32_t c = static_cast<uint32_t>(colour);
    return MakeARGB(alpha, uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF));
}

// ---- module modColor -----------------------------------------------------

// Splits a colour (translated first, so system colour numbers give the
// current system colour) into red, green and blue; all three are 0 when the
// translation fails.
void SplitRGB(int16_t &red, int16_t &green, int16_t &blue, int32_t colour);

// A value below `lower` or not a number gives `lower`; above `upper` gives
// `upper`; anything else is returned unchanged.
float ClampRange(float value, float lower, float upper);

// The colour `percentage` percent (clamped to 0..100) of the way from
// `first` to `second`, each channel rounded with halves to even.
int32_t BlendColor(int32_t first, int32_t second, float percentage);

// 0x00BBGGRR from three channels.
constexpr int32_t RGBColor(int red, int green, int blue)
{
    return int32_t((uint32_t(red) & 0xFF) | ((uint32_t(green) & 0xFF) << 8) | ((uint32_t(blue) & 0xFF) << 16));
}

} // namespace rf
