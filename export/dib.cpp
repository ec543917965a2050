/*
 * Keeps one picture in a single block of memory and moves pixels in and out of it. Create settles
 * size, depth, stride and table length together, and the loading, cloning and resizing members
 * call it before they copy anything. The copying is left to dibpx::StretchCopy, which works on
 * views: View() describes this object's memory, ViewOfImage that of a QImage. A view, or the
 * QImage from hDIBDC, only borrows the block and must not be used once that is replaced or
 * released. Null m_bits marks an empty object.
 */
#include "export/dib.h"

#include "graphics/alpha_dib.h"
#include "graphics/raster.h"
#include "platform/rounding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstring>

namespace rf {

bool cDib::Create(int32_t NewWidth, int32_t NewHeight, int32_t Newbpp)
{
    // The old picture goes first, so a refused size or depth leaves the object empty. Whoever
    // still needs the old pixels must build in another object, as Resize does.
    Destroy();
    if (NewWidth < 1 || NewHeight < 1)
        return false;
    switch (Newbpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    // Bits of a row rounded up to whole 32-bit words, then turned into bytes: 10 pixels of 24 bits
    // are 240 bits, (240 + 31) / 32 = 8 words, so 32 bytes of which 30 hold pixels.
    const int64_t stride = ((int64_t(NewWidth) * Newbpp + 31) / 32) * 4;
    const int64_t size = stride * NewHeight;
    if (size > INT32_MAX || size > kMaxDibBytes)
        return false;
    // calloc: large blocks come as fresh zero pages, nothing to clear.
    uint8_t *bits = static_cast<uint8_t *>(std::calloc(size_t(size), 1));
    if (!bits)
        return false;
    m_bits.reset(bits);
    // 1024 bytes for 8 bits, 64 for 4; empty above 8 bits, which View() passes on as a null table.
    m_table.assign(size_t(TableEntries(Newbpp)) * 4, 0);
    m_width = NewWidth;
    m_height = NewHeight;
    m_bpp = Newbpp;
    m_bytesPerScanline = int32_t(stride);
    m_size = int32_t(size);
    return true;
}

void cDib::Destroy()
{
    m_bits.reset();
    m_table.clear();
    m_width = m_height = m_bpp = m_bytesPerScanline = m_size = 0;
}

dibpx::View cDib::View() const
{
    dibpx::View v;
    if (!m_bits)
        return v;
    v.bits = m_bits.get();
    v.width = m_width;
    v.height = m_height;
    v.stride = m_bytesPerScanline;
    v.bpp = m_bpp;
    v.table = m_table.empty() ? nullptr : m_table.data();
    v.tableCount = int(m_table.size() / 4);
    return v;
}

uint8_t cDib::CreateFromStdPicture(const QImage &Image, bool Force32bpp)
{
    if (Image.isNull())
        return 0;
    const int srcBpp = dibpx::ImageBitsPerPixel(Image);
    QImage holder;
    // src may point into holder when the format had to be converted, so holder has to live until
    // the copy below is done.
    const dibpx::View src = dibpx::ViewOfImage(Image, holder);
    // A picture of 8 bits or fewer without a colour table (an alpha mask,
    // say) is held at 32 bits.
    int bpp = Force32bpp ? 32 : srcBpp;
    if (bpp <= 8 && !src.table)
        bpp = 32;
    if (!Create(Image.width(), Image.height(), bpp))
        return 0;
    // The table must be in place before the pixels: StretchCopy compares both tables to see
    // whether indices can be kept, and against an all-black table it would turn every colour into
    // entry 0. Three bytes an entry are taken, leaving out the alpha of a QRgb.
    if (!Force32bpp && m_bpp <= 8 && src.table) {
        const int n = std::min(src.tableCount, TableEntries(m_bpp));
        for (int i = 0; i < n; ++i)
            std::memcpy(&m_table[size_t(i) * 4], src.table + 4 * i, 3);
    }
    dibpx::StretchCopy(src, 0, 0, src.width, src.height, View(), 0, 0, m_width, m_height);
    // The source's depth, which can differ from bpp(): an alpha mask gives 8 although it is held
    // at 32 bits.
    return uint8_t(srcBpp);
}

uint8_t cDib::CreateFromBitmapFile(const QString &FileName)
{
    QFileInfo info(FileName);
    if (!info.exists() || info.isDir())
        throw DibError(53, QStringLiteral("cDib"), QStringLiteral("File not found"));
    if (info.size() == 0)
        return 0;
    Destroy();
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    // The depth the file stores: biBitCount of the information header (or
    // bcBitCount of the old core header).
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M')
        return 0;
    // Little-endian read; the bytes are made unsigned first because a signed char of 0x80 or more
    // would spread its sign over the upper bits.
    auto u16 = [&](int at) { return int(uint8_t(bytes[at])) | int(uint8_t(bytes[at + 1])) << 8; };
    // The information block starts at byte 14. A size of 12 marks the core header, with its bit
    // count at 14 + 10 = 24; the longer headers have it at 14 + 14 = 28, hence the 30-byte test.
    const int headerSize = u16(14) | u16(16) << 16;
    int fileBpp = 0;
    if (headerSize == 12)
        fileBpp = u16(24);
    else if (bytes.size() >= 30)
        fileBpp = u16(28);
    QImage img = QImage::fromData(bytes, "BMP");
    if (img.isNull())
        return 0;
    // Any depth Create would refuse, 0 included, becomes 32 bits, so a picture Qt could decode is
    // still loaded.
    switch (fileBpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: fileBpp = 32; break;
    }
    QImage holder;
    const dibpx::View src = dibpx::ViewOfImage(img, holder);
    if (!Create(img.width(), img.height(), fileBpp))
        return 0;
    // Qt has no 4-bit format, so such a file arrives with 8-bit indices. When its table has no
    // more than 16 entries, the copy made here equals it and StretchCopy carries the indices over
    // unchanged.
    if (m_bpp <= 8 && src.table) {
        const int n = std::min(src.tableCount, TableEntries(m_bpp));
        for (int i = 0; i < n; ++i)
            std::memcpy(&m_table[size_t(i) * 4], src.table + 4 * i, 3);
    }
    dibpx::StretchCopy(src, 0, 0, src.width, src.height, View(), 0, 0, m_width, m_height);
    return uint8_t(fileBpp);
}

void cDib::CloneTo(cDib &oDIB) const
{
    // Without this test Create would free the very pixels that are to be copied.
    if (&oDIB == this)
        return;
    if (!m_bits) {
        oDIB.Destroy();
        return;
    }
    if (!oDIB.Create(m_width, m_height, m_bpp))
        return;
    oDIB.m_table = m_table;
    // Equal size and depth give an equal stride, so one copy of m_size bytes covers all rows with
    // their padding.
    std::memcpy(oDIB.m_bits.get(), m_bits.get(), size_t(m_size));
}

bool cDib::LoadBltFrom(const dibpx::View &src, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight)
{
    if (!m_bits)
        return false;
    if (nWidth <= 0)
        nWidth = m_width;
    if (nHeight <= 0)
        nHeight = m_height;
    dibpx::StretchCopy(src, x, y, nWidth, nHeight, View(), x, y, nWidth, nHeight);
    return true;
}

bool cDib::LoadBlt(const QImage &hSrcDC, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight)
{
    if (!m_bits)
        return false;
    QImage holder;
    return LoadBltFrom(dibpx::ViewOfImage(hSrcDC, holder), x, y, nWidth, nHeight);
}

bool cDib::LoadBlt(const cDib &hSrcDC, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight)
{
    if (&hSrcDC == this)
        return m_bits != nullptr; // a copy onto itself at the same place changes nothing
    return LoadBltFrom(hSrcDC.View(), x, y, nWidth, nHeight);
}

// Only the source size has a default. A destination width or height of 0 or less copies nothing,
// yet the result is still true.
bool cDib::StretchTo(const dibpx::View &dst, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, int32_t xSrc,
                     int32_t ySrc, int32_t nSrcWidth, int32_t nSrcHeight, uint32_t lROP) const
{
    if (!m_bits)
        return false;
    if (nSrcWidth <= 0)
        nSrcWidth = m_width;
    if (nSrcHeight <= 0)
        nSrcHeight = m_height;
    dibpx::StretchCopy(View(), xSrc, ySrc, nSrcWidth, nSrcHeight, dst, x, y, nWidth, nHeight, lROP);
    return true;
}

bool cDib::Stretch(QImage &hDstDC, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, int32_t xSrc,
                   int32_t ySrc, int32_t nSrcWidth, int32_t nSrcHeight, uint32_t lROP) const
{
    // Tested before ViewOfImage, which may change the format of hDstDC: an empty object leaves the
    // caller's image alone.
    if (!m_bits)
        return false;
    return StretchTo(dibpx::ViewOfImage(hDstDC), x, y, nWidth, nHeight, xSrc, ySrc, nSrcWidth, nSrcHeight, lROP);
}

bool cDib::Stretch(cDib &hDstDC, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, int32_t xSrc,
                   int32_t ySrc, int32_t nSrcWidth, int32_t nSrcHeight, uint32_t lROP) const
{
    if (&hDstDC == this && m_bits) {
        // Source and destination overlap: read from a copy.
        cDib copy;
        CloneTo(copy);
        // If the clone could not be made, copy is empty, StretchTo returns false and this picture
        // keeps its pixels.
        return copy.StretchTo(View(), x, y, nWidth, nHeight, xSrc, ySrc, nSrcWidth, nSrcHeight, lROP);
    }
    return StretchTo(hDstDC.View(), x, y, nWidth, nHeight, xSrc, ySrc, nSrcWidth, nSrcHeight, lROP);
}

void cDib::Cls(int32_t BackColor)
{
    if (!m_bits)
        return;
    uint32_t bgr = 0;
    if (!TranslateColor(BackColor, bgr))
        return;
    // Swaps red and blue, from 0x00BBGGRR to the 0x00RRGGBB of the pixel functions: red 0x000000FF
    // becomes 0x00FF0000.
    const uint32_t rgb = (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
    const dibpx::View v = View();
    // For 8 bits or fewer this is an index into the present table, so SetPalette has to come
    // before Cls; on a table still all black every colour gives 0.
    const uint32_t raw = dibpx::RgbToRaw(v, rgb);
    if (m_bpp == 32) {
        for (int32_t y = 0; y < m_height; ++y)
            std::fill_n(reinterpret_cast<uint32_t *>(v.row(y)), m_width, raw);
    } else if (m_bpp == 8) {
        std::memset(m_bits.get(), int(raw), size_t(m_size));
    } else {
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                dibpx::WriteRaw(v, x, y, raw);
    }
}

void cDib::SetPalette(const std::vector<uint8_t> &palette)
{
    if (!m_bits || m_bpp > 8)
        return;
    // Counts whole entries: 10 bytes set two and the last two bytes are ignored. The pixels keep
    // their indices and so change colour.
    const size_t n = std::min(palette.size() / 4, m_table.size() / 4);
    std::memcpy(m_table.data(), palette.data(), n * 4);
}

void cDib::GetPalette(std::vector<uint8_t> &palette) const
{
    if (!m_bits || m_bpp > 8)
        return;
    palette = m_table;
}

void cDib::Resize(int32_t NewWidth, int32_t NewHeight, bool StretchDIB)
{
    if (!m_bits)
        return;
    cDib temp;
    if (!temp.Create(NewWidth, NewHeight, m_bpp))
        return;
    // Equal tables let the indices pass through Stretch without a colour search.
    temp.m_table = m_table;
    if (StretchDIB)
        Stretch(temp, 0, 0, NewWidth, NewHeight);
    else
        Stretch(temp, 0, 0, m_width, m_height);
    // The new picture is the temporary one: same bytes as a fresh section
    // of the new size loaded from it.
    *this = std::move(temp);
}

void cDib::GetBestFitInfo(int32_t DstW, int32_t DstH, int32_t &bfx, int32_t &bfy, int32_t &bfW, int32_t &bfH,
                          bool StretchFit) const
{
    if (!m_bits)
        return;
    BestFitInfo(m_width, m_height, DstW, DstH, bfx, bfy, bfW, bfH, StretchFit);
}

// When it scales, both source sides must be at least 1, since they are divisors; GetBestFitInfo
// meets this because Create accepts nothing smaller.
void cDib::BestFitInfo(int32_t srcW, int32_t srcH, int32_t DstW, int32_t DstH, int32_t &bfx, int32_t &bfy,
                       int32_t &bfW, int32_t &bfH, bool StretchFit)
{
    if (srcW <= DstW && srcH <= DstH && !StretchFit) {
        bfW = srcW;
        bfH = srcH;
    } else {
        // Scale factors in single precision; a single times a 32-bit integer
        // is worked out in double precision before it is rounded.
        const float sx = float(double(DstW) / srcW);
        const float sy = float(double(DstH) / srcH);
        // The smaller factor decides, so the other side cannot overflow the box: 200 x 100 in 100
        // x 100 gives 0.5 and 1, hence 100 x 50 placed at (0, 25).
        if (sx >= sy) {
            bfH = DstH;
            bfW = CLng(double(sy) * srcW);
        } else {
            bfW = DstW;
            bfH = CLng(double(sx) * srcH);
        }
    }
    bfx = (DstW - bfW) / 2;
    bfy = (DstH - bfH) / 2;
}

QImage cDib::hDIBDC() const
{
    if (!m_bits)
        return {};
    QImage::Format f = QImage::Format_Invalid;
    // Each format has the same bytes in memory as the section: BGR888 because blue comes first,
    // Mono because the leftmost pixel is the highest bit.
    switch (m_bpp) {
    case 1: f = QImage::Format_Mono; break;
    case 8: f = QImage::Format_Indexed8; break;
    case 16: f = QImage::Format_RGB555; break;
    case 24: f = QImage::Format_BGR888; break;
    case 32: f = QImage::Format_RGB32; break;
    default: return {};
    }
    QImage img(m_bits.get(), m_width, m_height, m_bytesPerScanline, f);
    if (m_bpp <= 8) {
        // The colours are copied while the pixels are shared, so a later SetPalette does not reach
        // an image already handed out.
        QList<QRgb> table(qsizetype(m_table.size() / 4));
        for (qsizetype i = 0; i < table.size(); ++i)
            table[i] = qRgb(m_table[size_t(i) * 4 + 2], m_table[size_t(i) * 4 + 1], m_table[size_t(i) * 4]);
        img.setColorTable(table);
    }
    return img;
}

QImage cDib::Image() const
{
    if (!m_bits)
        return {};
    QImage img(m_width, m_height, QImage::Format_RGB32);
    if (img.isNull())
        return {};
    // Covers every pixel of the new image, whose memory starts uninitialised, and works for 4 bits
    // too, where hDIBDC gives null.
    Stretch(img, 0, 0, m_width, m_height);
    return img;
}

} // namespace rf
