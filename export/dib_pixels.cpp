/*
 * Copies rectangles between pixel buffers of 1 to 32 bits, scaling them, converting colours and
 * applying a raster operation on the way. A colour has two forms: raw, the value stored in the
 * pixel (a table index up to 8 bits), and rgb, 0x00RRGGBB. ReadRaw and WriteRaw deal with storage,
 * RawToRgb and RgbToRaw with meaning. StretchCopy moves whole runs when both sides agree in layout
 * and colours, and otherwise sends each pixel through RawConverter. The pixel functions do not
 * check coordinates, so StretchCopy clips first. Views own nothing: the image or section behind
 * one must outlive it.
 */
#include "export/dib_pixels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace rf::dibpx {

// Pixels and QRgb tables are handled as 32-bit words with blue in the lowest byte; in another byte
// order the masks and casts below would pick the wrong bytes.
static_assert(std::endian::native == std::endian::little, "little-endian byte order expected");

// Smallest sum of squared differences, at most 3 x 255 x 255 = 195075. The strict comparison gives
// a tie to the lower index; an empty table gives -1.
int NearestEntry(const uint8_t *table, int count, int r, int g, int b)
{
    int best = -1;
    int bestDist = 0x7FFFFFFF;
    for (int i = 0; i < count; ++i) {
        const uint8_t *e = table + 4 * i;
        const int db = int(e[0]) - b, dg = int(e[1]) - g, dr = int(e[2]) - r;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
            // Nothing is nearer than an exact match, and a later duplicate would lose the tie, so
            // stopping here does not change the answer.
            if (d == 0)
                break;
        }
    }
    return best;
}

uint32_t ReadRaw(const View &v, int32_t x, int32_t y)
{
    const uint8_t *r = v.row(y);
    switch (v.bpp) {
    // The leftmost pixel is the highest bit: x = 10 lies in byte 1, shifted down by 7 - 2 = 5.
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (r[x >> 1] & 0x0Fu) : (r[x >> 1] >> 4);
    case 8: return r[x];
    case 16: return uint32_t(r[2 * x]) | uint32_t(r[2 * x + 1]) << 8;
    case 24: return uint32_t(r[3 * x]) | uint32_t(r[3 * x + 1]) << 8 | uint32_t(r[3 * x + 2]) << 16;
    case 32: {
        uint32_t p;
        std::memcpy(&p, r + 4 * size_t(x), 4);
        // Dropping the fourth byte makes a 32-bit raw value equal to the 24-bit one, whether the
        // buffer holds 0 or an alpha there.
        return p & 0x00FFFFFFu;
    }
    default: return 0;
    }
}

void WriteRaw(const View &v, int32_t x, int32_t y, uint32_t raw)
{
    uint8_t *r = v.row(y);
    switch (v.bpp) {
    // Below 8 bits neighbours share a byte, so it is read, changed in part and written back; two
    // threads must not write pixels of the same byte.
    case 1: {
        const uint8_t m = uint8_t(0x80u >> (x & 7));
        r[x >> 3] = (raw & 1) ? uint8_t(r[x >> 3] | m) : uint8_t(r[x >> 3] & ~m);
        break;
    }
    case 4:
        if (x & 1)
            r[x >> 1] = uint8_t((r[x >> 1] & 0xF0u) | (raw & 0x0Fu));
        else
            r[x >> 1] = uint8_t((r[x >> 1] & 0x0Fu) | (raw & 0x0Fu) << 4);
        break;
    case 8: r[x] = uint8_t(raw); break;
    case 16:
        r[2 * x] = uint8_t(raw);
        r[2 * x + 1] = uint8_t(raw >> 8);
        break;
    case 24:
        r[3 * x] = uint8_t(raw);
        r[3 * x + 1] = uint8_t(raw >> 8);
        r[3 * x + 2] = uint8_t(raw >> 16);
        break;
    case 32: {
        const uint32_t p = (raw & 0x00FFFFFFu) | (v.alphaFF ? 0xFF000000u : 0u);
        std::memcpy(r + 4 * size_t(x), &p, 4);
        break;
    }
    default: break;
    }
}

uint32_t RawToRgb(const View &v, uint32_t raw)
{
    switch (v.bpp) {
    case 1:
    case 4:
    case 8: {
        // An index past the end of a short table counts as black.
        if (int(raw) >= v.tableCount || !v.table)
            return 0;
        const uint8_t *e = v.table + 4 * raw;
        return uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    }
    case 16: {
        // x1r5g5b5; each 5-bit value spread to 8 bits by repeating its top bits.
        const uint32_t r5 = (raw >> 10) & 31, g5 = (raw >> 5) & 31, b5 = raw & 31;
        // 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132, so full intensity stays full.
        return ((r5 << 3) | (r5 >> 2)) << 16 | ((g5 << 3) | (g5 >> 2)) << 8 | ((b5 << 3) | (b5 >> 2));
    }
    default: return raw & 0x00FFFFFFu;
    }
}

uint32_t RgbToRaw(const View &v, uint32_t rgb)
{
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    switch (v.bpp) {
    case 1:
    case 4:
    // Without a usable table the search gives -1, which becomes index 0.
    case 8: return uint32_t(std::max(0, NearestEntry(v.table, v.tableCount, r, g, b)));
    // Cuts off the low three bits without rounding; a value that came from RawToRgb returns to the
    // same five bits.
    case 16: return uint32_t(r >> 3) << 10 | uint32_t(g >> 3) << 5 | uint32_t(b >> 3);
    default: return rgb & 0x00FFFFFFu;
    }
}

uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    // Bit i of the code is the result for pattern bit P, source bit S and
    // destination bit D with i = 4P + 2S + D.
    uint32_t out = 0;
    // Each set bit of the code adds the positions where P, S and D have that combination, all 32
    // at once. 0xCC has bits 2, 3, 6 and 7, exactly those with S = 1, and so yields s. The
    // complements also fill bits above the pixel's depth, which the caller masks off.
    for (int i = 0; i < 8; ++i) {
        if (!(code >> i & 1))
            continue;
        const uint32_t pm = (i & 4) ? p : ~p;
        const uint32_t sm = (i & 2) ? s : ~s;
        const uint32_t dm = (i & 1) ? d : ~d;
        out |= pm & sm & dm;
    }
    return out;
}

namespace {

uint32_t TableEntry(const View &v, int i)
{
    if (i >= v.tableCount || !v.table)
        return 0;
    // The fourth byte is left out: it is 0 in a section's table and alpha in a QImage's, and would
    // make equal colours differ.
    const uint8_t *e = v.table + 4 * i;
    return uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16;
}

// True when the source's indices mean the same colours in the destination:
// both have colour tables and every source entry is the destination's entry
// of the same number (entries a table lacks count as black).
bool SameTables(const View &src, const View &dst)
{
    if (src.bpp > 8 || dst.bpp > 8)
        return false;
    // An 8-bit source with 16 table entries can pass for a 4-bit destination; with 17 it cannot,
    // even if the first 16 agree.
    const int srcRange = 1 << src.bpp, dstRange = 1 << dst.bpp;
    // Indices the destination cannot hold may only stand for missing entries.
    if (srcRange > dstRange && src.tableCount > dstRange)
        return false;
    const int count = std::min(srcRange, dstRange);
    for (int i = 0; i < count; ++i)
        if (TableEntry(src, i) != TableEntry(dst, i))
            return false;
    return true;
}

// Converts source raw values to destination raw values; remembers the last
// answers of the nearest-colour search, which is the slow part.
class RawConverter
{
public:
    RawConverter(const View &src, const View &dst) : m_src(src), m_dst(dst)
    {
        // Above 8 bits equal depth is enough, as raw values then have a fixed layout. The tables
        // are compared just once, so they must not change while the converter is in use.
        m_identity = (src.bpp == dst.bpp && src.bpp > 8) || SameTables(src, dst);
        if (!m_identity && dst.bpp <= 8) {
            // No rgb value exceeds 0x00FFFFFF, so this key marks a slot as unused and cannot match
            // by accident.
            m_keys.assign(kCache, 0xFFFFFFFFu);
            m_values.assign(kCache, 0);
        }
    }
    uint32_t operator()(uint32_t raw)
    {
        if (m_identity)
            return raw;
        const uint32_t rgb = RawToRgb(m_src, raw);
        if (m_dst.bpp > 8)
            return RgbToRaw(m_dst, rgb);
        // The product wraps at 32 bits and its top 12 bits choose one of 4096 slots. Colours that
        // share a slot replace each other, which costs a new search but cannot give a wrong
        // colour, because the full key is compared.
        const size_t slot = (rgb * 2654435761u) >> (32 - kCacheBits);
        if (m_keys[slot] != rgb) {
            m_keys[slot] = rgb;
            m_values[slot] = RgbToRaw(m_dst, rgb);
        }
        return m_values[slot];
    }
    bool identity() const { return m_identity; }

private:
    static constexpr int kCacheBits = 12;
    static constexpr size_t kCache = size_t(1) << kCacheBits;
    View m_src, m_dst;
    bool m_identity = false;
    std::vector<uint32_t> m_keys, m_values;
};

// Copies a run of 32-bit pixels, writing the fourth byte as the destination
// wants it (0 in a section, 255 in a QImage).
void CopyRow32(uint8_t *dst, const uint8_t *src, int32_t n, bool alphaFF)
{
    uint32_t *d = reinterpret_cast<uint32_t *>(dst);
    const uint32_t *s = reinterpret_cast<const uint32_t *>(src);
    if (alphaFF) {
        for (int32_t i = 0; i < n; ++i)
            d[i] = s[i] | 0xFF000000u;
    } else {
        for (int32_t i = 0; i < n; ++i)
            d[i] = s[i] & 0x00FFFFFFu;
    }
}

} // namespace

void StretchCopy(const View &src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, const View &dst,
                 int32_t dx, int32_t dy, int32_t dw, int32_t dh, uint32_t rop)
{
    // Negative sizes do not mirror the picture; they copy nothing.
    if (!src.valid() || !dst.valid() || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    // The operation is in bits 16 to 23 and the rest is ignored: 0x00CC0020 gives 0xCC, the plain
    // copy.
    const uint8_t code = uint8_t((rop >> 16) & 0xFF);
    // Visible destination columns and rows.
    const int32_t x0 = std::max(dx, 0), x1 = int32_t(std::min<int64_t>(int64_t(dx) + dw, dst.width));
    // The sum is taken in 64 bits, so a far offset plus a large size cannot wrap round and pass
    // the clipping.
    const int32_t y0 = std::max(dy, 0), y1 = int32_t(std::min<int64_t>(int64_t(dy) + dh, dst.height));
    if (x0 >= x1 || y0 >= y1)
        return;

    // Source column of each visible destination column (-1: outside the source).
    std::vector<int32_t> colOf(size_t(x1 - x0));
    for (int32_t x = x0; x < x1; ++x) {
        const int64_t i = x - dx;
        // Source pixel under the centre, (i + 0.5) x sw / dw in whole numbers: 10 columns onto 4
        // take 1, 3, 6 and 8. i counts from dx, not from the clipped x0, so clipping does not
        // shift the picture. With sw equal to dw this is simply i.
        const int64_t c = sx + (2 * i + 1) * sw / (2 * int64_t(dw));
        colOf[size_t(x - x0)] = (c >= 0 && c < src.width) ? int32_t(c) : -1;
    }
    auto rowOf = [&](int32_t y) -> int32_t {
        const int64_t i = y - dy;
        const int64_t r = sy + (2 * i + 1) * sh / (2 * int64_t(dh));
        return (r >= 0 && r < src.height) ? int32_t(r) : -1;
    };

    RawConverter convert(src, dst);
    const bool plain = code == 0xCC;
    const bool unscaled = sw == dw && sh == dh;

    // Fast paths: whole runs of bytes for the same layout.
    if (plain && convert.identity() && src.bpp == dst.bpp && src.bpp >= 8) {
        const int bytes = src.bpp / 8;
        // Rows are written while later ones are still to be read, so source and destination must
        // not overlap; cDib::Stretch makes a copy for that case.
        for (int32_t y = y0; y < y1; ++y) {
            const int32_t r = rowOf(y);
            // Destination pixels with no source pixel keep what they hold, here and in the loops
            // below.
            if (r < 0)
                continue;
            const uint8_t *s = src.row(r);
            uint8_t *d = dst.row(y);
            if (unscaled) {
                // Columns map one to one: copy the part that lies inside the source.
                int32_t a = x0, b = x1;
                // Unscaled columns rise by one each, so -1 can stand only at the two ends and what
                // remains is one unbroken run.
                while (a < b && colOf[size_t(a - x0)] < 0)
                    ++a;
                while (b > a && colOf[size_t(b - 1 - x0)] < 0)
                    --b;
                if (a >= b)
                    continue;
                const int32_t c = colOf[size_t(a - x0)];
                if (bytes == 4)
                    CopyRow32(d + 4 * size_t(a), s + 4 * size_t(c), b - a, dst.alphaFF);
                else
                    std::memmove(d + size_t(bytes) * a, s + size_t(bytes) * c, size_t(bytes) * (b - a));
            } else if (bytes == 4) {
                const uint32_t *s32 = reinterpret_cast<const uint32_t *>(s);
                uint32_t *d32 = reinterpret_cast<uint32_t *>(d);
                const uint32_t keep = dst.alphaFF ? 0xFF000000u : 0u;
                for (int32_t x = x0; x < x1; ++x) {
                    const int32_t c = colOf[size_t(x - x0)];
                    if (c >= 0)
                        d32[x] = (s32[c] & 0x00FFFFFFu) | keep;
                }
            } else {
                for (int32_t x = x0; x < x1; ++x) {
                    const int32_t c = colOf[size_t(x - x0)];
                    if (c >= 0)
                        std::memcpy(d + size_t(bytes) * x, s + size_t(bytes) * c, size_t(bytes));
                }
            }
        }
        return;
    }

    // The pattern is white, or the table entry nearest to it. A plain copy does not use it and is
    // spared the search.
    const uint32_t pattern = plain ? 0 : RgbToRaw(dst, 0x00FFFFFFu);
    // The bits a pixel can hold: 15 for a 4-bit destination, 0x7FFF for 16 bits, whose top bit
    // carries no colour.
    const uint32_t mask = dst.bpp >= 24 ? 0x00FFFFFFu : ((dst.bpp == 16) ? 0x7FFFu : ((1u << dst.bpp) - 1));
    for (int32_t y = y0; y < y1; ++y) {
        const int32_t r = rowOf(y);
        if (r < 0)
            continue;
        for (int32_t x = x0; x < x1; ++x) {
            const int32_t c = colOf[size_t(x - x0)];
            if (c < 0)
                continue;
            // Converted first, so that the raster operation combines values of the destination's
            // own kind; with a colour table those are indices, not colours.
            uint32_t v = convert(ReadRaw(src, c, r));
            if (!plain)
                v = Rop3(code, pattern, v, ReadRaw(dst, x, y)) & mask;
            WriteRaw(dst, x, y, v);
        }
    }
}

namespace {

const std::array<uint32_t, 256> &GreyRamp()
{
    // Static, because a View keeps just the pointer: the ramp stays in place until the program
    // ends.
    static const std::array<uint32_t, 256> ramp = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i)
            t[i] = i | i << 8 | i << 16;
        return t;
    }();
    return ramp;
}

View ViewInPlace(const QImage &img)
{
    View v;
    // constBits does not detach, so reading a shared image makes no copy. The cast lets one View
    // type serve both directions; a view of a const image is for reading only.
    v.bits = const_cast<uint8_t *>(img.constBits());
    v.width = img.width();
    v.height = img.height();
    v.stride = ptrdiff_t(img.bytesPerLine());
    switch (img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        v.bpp = 32;
        // Alpha is not blended: colour bytes are taken as stored, and pixels written to the image
        // become opaque.
        v.alphaFF = true;
        break;
    case QImage::Format_BGR888: v.bpp = 24; break;
    case QImage::Format_RGB555: v.bpp = 16; break;
    case QImage::Format_Indexed8:
    case QImage::Format_Mono: {
        v.bpp = img.format() == QImage::Format_Mono ? 1 : 8;
        // The image's own table (shared, so the pointer lives as long as the
        // image); QRgb values lie in memory as blue, green, red, alpha.
        const QList<QRgb> t = img.colorTable();
        v.table = reinterpret_cast<const uint8_t *>(t.constData());
        v.tableCount = int(t.size());
        break;
    }
    case QImage::Format_Grayscale8:
        v.bpp = 8;
        v.table = reinterpret_cast<const uint8_t *>(GreyRamp().data());
        v.tableCount = 256;
        break;
    // Depth 0 tells both ViewOfImage functions to convert first, as for RGB888 with red in front
    // or RGB16 with six bits of green.
    default: v.bpp = 0; break;
    }
    return v;
}

} // namespace

View ViewOfImage(QImage &img)
{
    if (img.isNull())
        return {};
    // The conversion is made in the caller's own image, which keeps the new format afterwards.
    if (ViewInPlace(img).bpp == 0)
        img.convertTo(QImage::Format_RGB32);
    img.bits(); // detach first: the caller writes through the view
    // Taken anew, since converting or detaching can move the pixels.
    return ViewInPlace(img);
}

View ViewOfImage(const QImage &img, QImage &holder)
{
    if (img.isNull())
        return {};
    View v = ViewInPlace(img);
    if (v.bpp == 0) {
        // MonoLSB differs from Mono only in bit order, so it can stay at 1 bit with its colour
        // table.
        holder = img.convertToFormat(img.format() == QImage::Format_MonoLSB ? QImage::Format_Mono
                                                                            : QImage::Format_RGB32);
        v = ViewInPlace(holder);
    }
    return v;
}

// Depth of the picture itself, not of its view: RGB16 gives 16 although ViewOfImage presents it as
// 32 bits.
int ImageBitsPerPixel(const QImage &img)
{
    if (img.isNull())
        return 0;
    switch (img.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8: return 8;
    case QImage::Format_RGB555:
    case QImage::Format_RGB16: return 16;
    case QImage::Format_BGR888:
    case QImage::Format_RGB888: return 24;
    // Formats of 64 bits count as 32, the deepest a section can be.
    default: return img.depth() == 64 ? 32 : img.depth();
    }
}

} // namespace rf::dibpx
