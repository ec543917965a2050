#pragma once
// cImage: one device-independent bitmap of 1, 4, 8 or 24 bits a pixel in
// memory of its own, rows bottom-up (the first row in memory is the bottom
// row of the picture), each row padded to a multiple of 4 bytes. Pictures of
// 8 bits or fewer carry a colour table; Create gives them a grey ramp.
// Pictures come in from and go out to QImage, the picture type of the page
// (CopyStdPicture, CopyHDC, CopyPalletHDC, PaintHDC, hdc), and the image
// derives grey, resampled, mirrored and rotated copies.
#include "export/dib_pixels.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace rf {

class cImage
{
public:
    cImage() = default;
    cImage(const cImage &) = delete;
    cImage &operator=(const cImage &) = delete;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t BitCount() const { return m_bitCount; }
    // The picture as a new QImage, top row first: Format_Mono for 1 bit,
    // Indexed8 with the colour table for 4 and 8 bits, RGB32 for 24 bits;
    // null when empty. It serves as the source of another image's CopyHDC
    // and CopyPalletHDC.
    QImage hdc() const;
    // First byte of the pixel memory (the bottom row); null when empty.
    uint8_t *DIBitsPtr() { return m_bits.empty() ? nullptr : m_bits.data(); }
    const uint8_t *DIBitsPtr() const { return m_bits.empty() ? nullptr : m_bits.data(); }
    int32_t BytesPerScanline() const { return m_bytesPerScanline; }
    // Colour table entries (blue, green, red, reserved), 2^BitCount of them
    // for 8 bits or fewer.
    const std::vector<uint8_t> &ColorTable() const { return m_table; }

    // Releases the current bitmap and makes a blank one (every pixel 0,
    // grey-ramp table for 1, 4 and 8 bits). False for a depth other than 1,
    // 4, 8 or 24, a side below 1 or a picture too large for memory; the
    // image is then empty.
    bool Create(int32_t lWidth, int32_t lHeight, int32_t iBitCount);

    // A bitmap of the picture's size holding the picture. iBitCount 0 takes
    // the picture's own depth, 16 and 32 becoming 24, and gives it back; with
    // a chosen depth of 8 bits or fewer the picture's colour table comes
    // first. Pixels are matched to the image's colour table.
    bool CopyStdPicture(const QImage &TheStdPicture, int32_t &iBitCount);

    // A bitmap of lWidth x lHeight holding the area at (lSrcLeft, lSrcTop)
    // of the source. iBitCount 0 chooses from the source's colour table: 1
    // or 2 entries give 1 bit, 3 to 16 give 4, 17 to 256 give 8, none 24;
    // the table is then taken over.
    bool CopyHDC(const QImage &lHDC, int32_t lWidth, int32_t lHeight, int32_t iBitCount = 0,
                 int32_t lSrcLeft = 0, int32_t lSrcTop = 0);

    // Sets up to 2^BitCount entries of the source's colour table into the
    // image's; false when the source has none or the image cannot take them.
    bool CopyPalletHDC(const QImage &lHDC);

    // Copies the whole image to (lDestLeft, lDestTop) of the destination with
    // the raster operation. A destination of a format without a
    // device-independent layout is converted to Format_RGB32 first.
    void PaintHDC(QImage &lHDC, int32_t lDestLeft = 0, int32_t lDestTop = 0,
                  uint32_t eRop = dibpx::kSrcCopy) const;

    // New 8-bit copy on a grey ramp, each colour matched to the nearest grey.
    std::unique_ptr<cImage> Greyscale() const;
    // New copy of the given size and the same depth and table: the same
    // pixels at the same size, else smoothly resampled (averaging when it
    // shrinks) and matched to the table.
    std::unique_ptr<cImage> Resample(int32_t lWidth, int32_t lHeight) const;
    // New copy mirrored top to bottom (Vertical) or left to right.
    std::unique_ptr<cImage> Mirror(bool Vertical) const;
    // New copy turned by 90 (counter-clockwise), 180 or 270 (clockwise)
    // degrees; the angle is first taken to 0..359. Null for other angles.
    std::unique_ptr<cImage> Rotate(int32_t Degrees) const;

    dibpx::View View() const;

private:
    void Release();
    std::unique_ptr<cImage> Blank(int32_t w, int32_t h) const;

    std::vector<uint8_t> m_bits;
    std::vector<uint8_t> m_table;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bitCount = 0;
    int32_t m_bytesPerScanline = 0;
};

} // namespace rf
