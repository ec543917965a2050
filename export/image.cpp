/*
 * Holds a picture as one block of pixel rows at 1, 4, 8 or 24 bits, with a colour table up to 8
 * bits, and converts it to and from QImage. Create allocates the block and sets the size fields;
 * the copying methods go through it and then fill the pixels by way of View. The transforms leave
 * their source alone and return a new picture, mostly started by Blank. An empty m_bits marks a
 * picture that holds nothing, and the methods test it before touching pixels.
 */
#include "export/image.h"

#include "graphics/alpha_dib.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rf {

namespace {

// Bytes of one row: 1 bit: (w - 1) \ 8 + 4, 4 bits: (w - 1) \ 2 + 4,
// 8 bits: w + 3, 24 bits: 3w + 3, each rounded down to a multiple of 4.
int64_t RowBytes(int64_t w, int bits)
{
    // Rows end on a 4-byte boundary: at 24 bits a width of 3 gives 12 & ~3 = 12 bytes, a width of
    // 2 gives 9 & ~3 = 8. The 64-bit type keeps 3 * w from overflowing for large widths.
    int64_t n;
    switch (bits) {
    case 1: n = (w - 1) / 8 + 4; break;
    case 4: n = (w - 1) / 2 + 4; break;
    case 8: n = w + 3; break;
    default: n = 3 * w + 3; break;
    }
    return n & ~int64_t(3);
}

// QImage has no 4-bit format, so 4-bit pictures are held there as 8-bit indices; 24 bits become
// RGB32.
QImage::Format FormatFor(int bits)
{
    switch (bits) {
    case 1: return QImage::Format_Mono;
    case 4:
    case 8: return QImage::Format_Indexed8;
    default: return QImage::Format_RGB32;
    }
}

} // namespace

// clear() alone would keep the vector's capacity, hence the request to shrink the pixel block.
void cImage::Release()
{
    m_bits.clear();
    m_bits.shrink_to_fit();
    m_table.clear();
    m_width = m_height = m_bitCount = m_bytesPerScanline = 0;
}

// The old picture is dropped before the arguments are checked, so a failed call leaves this object
// empty, not unchanged.
bool cImage::Create(int32_t lWidth, int32_t lHeight, int32_t iBitCount)
{
    Release();
    if (iBitCount != 1 && iBitCount != 4 && iBitCount != 8 && iBitCount != 24)
        return false;
    if (lWidth < 1 || lHeight < 1)
        return false;
    const int64_t stride = RowBytes(lWidth, iBitCount);
    const int64_t size = stride * lHeight;
    if (size > INT32_MAX || size > kMaxDibBytes)
        return false;
    try {
        m_bits.assign(size_t(size), 0);
    } catch (const std::bad_alloc &) {
        Release();
        return false;
    }
    if (iBitCount <= 8) {
        // Grey ramp: entry i is i x 255 / (2^bits - 1), halves to even.
        const int n = 1 << iBitCount;
        // Four bytes per entry, the fourth staying 0. With 4 bits entry 1 is 255 / 15 = 17; with 1
        // bit the two entries are 0 and 255.
        m_table.assign(size_t(n) * 4, 0);
        for (int i = 0; i < n; ++i) {
            const uint8_t v = uint8_t(std::nearbyint(i * 255.0 / (n - 1)));
            m_table[size_t(i) * 4] = m_table[size_t(i) * 4 + 1] = m_table[size_t(i) * 4 + 2] = v;
        }
    }
    m_width = lWidth;
    m_height = lHeight;
    m_bitCount = iBitCount;
    m_bytesPerScanline = int32_t(stride);
    return true;
}

// The view points into this object's vectors, so Create and Release invalidate it. It is writable
// even from a const picture, and the copying methods use it as their destination.
dibpx::View cImage::View() const
{
    dibpx::View v;
    if (m_bits.empty())
        return v;
    // Bottom-up: picture row 0 is the last row in memory.
    v.bits = const_cast<uint8_t *>(m_bits.data()) + size_t(m_height - 1) * size_t(m_bytesPerScanline);
    // The negative stride steps back through memory: with 3 rows of 8 bytes, row 0 starts at byte
    // 16, row 1 at 8 and row 2 at 0.
    v.stride = -ptrdiff_t(m_bytesPerScanline);
    v.width = m_width;
    v.height = m_height;
    v.bpp = m_bitCount;
    v.table = m_table.empty() ? nullptr : m_table.data();
    v.tableCount = int(m_table.size() / 4);
    return v;
}

QImage cImage::hdc() const
{
    if (m_bits.empty())
        return {};
    QImage img(m_width, m_height, FormatFor(m_bitCount));
    if (img.isNull())
        return {};
    if (m_bitCount <= 8) {
        // Table bytes run blue, green, red, so offset 2 is the red that qRgb takes first. The
        // colours are set before the pixels are copied in.
        QList<QRgb> table(qsizetype(m_table.size() / 4));
        for (qsizetype i = 0; i < table.size(); ++i)
            table[i] = qRgb(m_table[size_t(i) * 4 + 2], m_table[size_t(i) * 4 + 1], m_table[size_t(i) * 4]);
        img.setColorTable(table);
    }
    const dibpx::View dst = dibpx::ViewOfImage(img);
    dibpx::StretchCopy(View(), 0, 0, m_width, m_height, dst, 0, 0, m_width, m_height);
    return img;
}

// A depth of 0 asks for one that suits the picture, and the choice is handed back through
// iBitCount. A null picture is refused before Create, so the present content survives that
// failure.
bool cImage::CopyStdPicture(const QImage &TheStdPicture, int32_t &iBitCount)
{
    if (TheStdPicture.isNull())
        return false;
    QImage holder;
    const dibpx::View src = dibpx::ViewOfImage(TheStdPicture, holder);
    const bool automatic = iBitCount == 0;
    if (automatic) {
        int bits = dibpx::ImageBitsPerPixel(TheStdPicture);
        // Create takes neither 16 nor 32 bits.
        if (bits == 16 || bits == 32)
            bits = 24;
        // Indices without a table have no colours to carry over, so such a picture is stored as
        // true colour.
        if (bits <= 8 && !src.table)
            bits = 24;
        iBitCount = bits;
    }
    if (!Create(TheStdPicture.width(), TheStdPicture.height(), iBitCount))
        return false;
    if (automatic && m_bitCount <= 8 && src.table) {
        // The limit keeps a longer source table from running past m_table; entries beyond a
        // shorter one keep the grey ramp. With an explicit depth this step is skipped and the
        // whole ramp stays.
        const int n = std::min(src.tableCount, 1 << m_bitCount);
        for (int i = 0; i < n; ++i)
            std::memcpy(&m_table[size_t(i) * 4], src.table + 4 * i, 3);
    }
    dibpx::StretchCopy(src, 0, 0, src.width, src.height, View(), 0, 0, m_width, m_height);
    return true;
}

bool cImage::CopyHDC(const QImage &lHDC, int32_t lWidth, int32_t lHeight, int32_t iBitCount, int32_t lSrcLeft,
                     int32_t lSrcTop)
{
    QImage holder;
    const dibpx::View src = dibpx::ViewOfImage(lHDC, holder);
    int n = 0;
    if (iBitCount == 0) {
        n = src.table ? std::min(src.tableCount, 256) : 0;
        // For example 2 colours give 1 bit, 16 give 4 bits, 17 give 8 bits, and a source without a
        // table gives 24. An explicit depth leaves n at 0, so the grey ramp of Create is kept.
        iBitCount = n == 0 ? 24 : (n <= 2 ? 1 : (n <= 16 ? 4 : 8));
    }
    if (!Create(lWidth, lHeight, iBitCount))
        return false;
    if (n > 0) {
        const int count = std::min(n, 1 << m_bitCount);
        for (int i = 0; i < count; ++i)
            std::memcpy(&m_table[size_t(i) * 4], src.table + 4 * i, 3);
    }
    dibpx::StretchCopy(src, lSrcLeft, lSrcTop, lWidth, lHeight, View(), 0, 0, lWidth, lHeight);
    return true;
}

// Replaces colours without touching pixel indices, so existing pixels change their look. Fails
// when the source has no table or this picture is empty or 24-bit.
bool cImage::CopyPalletHDC(const QImage &lHDC)
{
    QImage holder;
    const dibpx::View src = dibpx::ViewOfImage(lHDC, holder);
    if (!src.table || src.tableCount == 0)
        return false;
    if (m_bits.empty() || m_bitCount > 8)
        return false;
    const int n = std::min(src.tableCount, 1 << m_bitCount);
    for (int i = 0; i < n; ++i)
        std::memcpy(&m_table[size_t(i) * 4], src.table + 4 * i, 3);
    return true;
}

void cImage::PaintHDC(QImage &lHDC, int32_t lDestLeft, int32_t lDestTop, uint32_t eRop) const
{
    if (m_bits.empty() || lHDC.isNull())
        return;
    const dibpx::View dst = dibpx::ViewOfImage(lHDC);
    dibpx::StretchCopy(View(), 0, 0, m_width, m_height, dst, lDestLeft, lDestTop, m_width, m_height, eRop);
}

// Never returns null: when Create fails, as it does for an empty source whose depth is 0, the
// result is an empty picture, which callers detect by its m_bits. Sharing depth and table lets raw
// indices be moved across unchanged.
std::unique_ptr<cImage> cImage::Blank(int32_t w, int32_t h) const
{
    auto img = std::make_unique<cImage>();
    if (img->Create(w, h, m_bitCount) && m_bitCount <= 8)
        img->m_table = m_table;
    return img;
}

// The new 8-bit picture keeps the ramp Create gave it, so the copy can land on greys alone.
std::unique_ptr<cImage> cImage::Greyscale() const
{
    auto img = std::make_unique<cImage>();
    if (img->Create(m_width, m_height, 8))
        dibpx::StretchCopy(View(), 0, 0, m_width, m_height, img->View(), 0, 0, m_width, m_height);
    return img;
}

// An unchanged size takes a plain copy; other sizes go through RGB32, since averaging palette
// indices would give unrelated colours.
std::unique_ptr<cImage> cImage::Resample(int32_t lWidth, int32_t lHeight) const
{
    auto img = Blank(lWidth, lHeight);
    if (m_bits.empty() || img->m_bits.empty())
        return img;
    if (lWidth == m_width && lHeight == m_height) {
        dibpx::StretchCopy(View(), 0, 0, m_width, m_height, img->View(), 0, 0, m_width, m_height);
        return img;
    }
    // Colours averaged over the area each new pixel covers, then matched to
    // the table of a paletted image.
    const QImage scaled = hdc().convertToFormat(QImage::Format_RGB32).scaled(
        lWidth, lHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage holder;
    const dibpx::View src = dibpx::ViewOfImage(scaled, holder);
    dibpx::StretchCopy(src, 0, 0, src.width, src.height, img->View(), 0, 0, lWidth, lHeight);
    return img;
}

// Vertical swaps top and bottom, otherwise left and right: in a width of 5, column 0 goes to
// column 4.
std::unique_ptr<cImage> cImage::Mirror(bool Vertical) const
{
    auto img = Blank(m_width, m_height);
    if (img->m_bits.empty())
        return img;
    const dibpx::View s = View(), d = img->View();
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x) {
            const uint32_t raw = dibpx::ReadRaw(s, x, y);
            if (Vertical)
                dibpx::WriteRaw(d, x, m_height - 1 - y, raw);
            else
                dibpx::WriteRaw(d, m_width - 1 - x, y, raw);
        }
    return img;
}

// Null is returned for angles other than quarter turns, including 0 and 360, so callers must test
// for it; an empty source instead yields an empty picture.
std::unique_ptr<cImage> cImage::Rotate(int32_t Degrees) const
{
    // The remainder keeps the sign of Degrees, so -90 needs the added 360 to become 270, while 450
    // gives 90 directly.
    int32_t a = Degrees % 360;
    if (a < 0)
        a += 360;
    if (a != 90 && a != 180 && a != 270)
        return nullptr;
    // Quarter turns exchange the sides: a 3 by 2 picture becomes 2 by 3, and at 90 its top right
    // pixel (2, 0) lands at (0, 0).
    const bool swap = a != 180;
    auto img = Blank(swap ? m_height : m_width, swap ? m_width : m_height);
    if (img->m_bits.empty())
        return img;
    const dibpx::View s = View(), d = img->View();
    const int32_t W = m_width, H = m_height;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const uint32_t raw = dibpx::ReadRaw(s, x, y);
            switch (a) {
            case 90: dibpx::WriteRaw(d, y, W - 1 - x, raw); break;       // counter-clockwise
            case 180: dibpx::WriteRaw(d, W - 1 - x, H - 1 - y, raw); break;
            default: dibpx::WriteRaw(d, H - 1 - y, x, raw); break;      // 270: clockwise
            }
        }
    return img;
}

} // namespace rf
