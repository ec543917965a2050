#pragma once
// Pixel access shared by the picture classes of the GIF export (cDib,
// cImage): a view of pixel memory in one of the device-independent layouts
// (1, 4, 8, 16, 24 or 32 bits a pixel, rows padded as their owner says,
// top-down or bottom-up), and the block copy between two such views with
// colour matching, nearest-neighbour scaling and ternary raster operations.
//
// Colours here are 0x00RRGGBB values. A pixel's "raw" value is what its bits
// hold: a colour-table index for 1, 4 and 8 bits, the 16-bit word (x1r5g5b5)
// for 16 bits, 0x00RRGGBB for 24 and 32 bits.
#include <QImage>

#include <cstddef>
#include <cstdint>

namespace rf::dibpx {

struct View
{
    uint8_t *bits = nullptr;    // first byte of picture row 0 (the top row)
    int32_t width = 0;
    int32_t height = 0;
    ptrdiff_t stride = 0;       // bytes from row y to row y + 1 (negative when bottom-up)
    int bpp = 0;                // 1, 4, 8, 16, 24 or 32
    const uint8_t *table = nullptr; // colour table, 4 bytes an entry: blue, green, red, reserved
    int tableCount = 0;
    bool alphaFF = false;       // 32-bit memory of a QImage: the fourth byte is written as 255

    bool valid() const { return bits && width > 0 && height > 0; }
    uint8_t *row(int32_t y) const { return bits + ptrdiff_t(y) * stride; }
};

// The palette entry nearest to (r, g, b): smallest squared distance over the
// three channels, the lowest index among equally near entries. -1 for an
// empty table. Every nearest-colour answer of the export classes uses it.
int NearestEntry(const uint8_t *table, int count, int r, int g, int b);

uint32_t ReadRaw(const View &v, int32_t x, int32_t y);
void WriteRaw(const View &v, int32_t x, int32_t y, uint32_t raw);
uint32_t RawToRgb(const View &v, uint32_t raw);
// The raw value that shows `rgb` best in `v` (nearest entry for tables).
uint32_t RgbToRaw(const View &v, uint32_t rgb);

// Ternary raster operation `code` (the high word's low byte of a raster
// operation such as 0x00CC0020) on pattern, source and destination bits.
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d);

constexpr uint32_t kSrcCopy = 0x00CC0020;

// Copies the source rectangle (sx, sy, sw, sh) of `src` onto the destination
// rectangle (dx, dy, dw, dh) of `dst`: each destination pixel takes the
// source pixel under its centre (colour on colour, no averaging), matched to
// the destination's format, and combined with the destination by the
// raster operation (pattern: a white brush). Destination pixels outside
// `dst` are clipped; those whose source pixel lies outside `src` are left
// as they were. Widths or heights of 0 or less copy nothing.
void StretchCopy(const View &src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, const View &dst,
                 int32_t dx, int32_t dy, int32_t dw, int32_t dh, uint32_t rop = kSrcCopy);

// A view of a QImage's pixels. Formats with a device-independent layout are
// used in place (32-bit RGB and ARGB, Indexed8, Grayscale8, Mono, BGR888,
// RGB555); any other image is first converted to Format_RGB32 in place.
View ViewOfImage(QImage &img);
// The same for reading only: other formats are converted into `holder`
// (MonoLSB to Mono, the rest to Format_RGB32).
View ViewOfImage(const QImage &img, QImage &holder);

// Bits per pixel that a QImage's format stands for in the device-independent
// layouts (Grayscale8 and Indexed8: 8; RGB555 and RGB16: 16; BGR888 and
// RGB888: 24; 32-bit formats: 32); 0 for a null image.
int ImageBitsPerPixel(const QImage &img);

} // namespace rf::dibpx
