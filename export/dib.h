#pragma once
// cDib: the picture type of the GIF export. A device-independent bitmap of
// 1, 4, 8, 16, 24 or 32 bits a pixel held in memory of its own: rows run
// top-down (row 0, the top row, starts at lpBits, row y at
// lpBits + y x BytesPerScanline) and every row starts on a 4-byte boundary.
// A 32-bit pixel is blue, green, red, reserved; pictures of 8 bits or fewer
// carry a colour table of 2^bpp entries (blue, green, red, reserved), all
// black until SetPalette fills it.
//
// A cDib is empty or holds exactly one picture; every creating member
// releases what the object held first. Pictures come in and go out as
// QImage, the picture type of the page (CreateFromStdPicture, LoadBlt,
// Stretch, Image).
#include "export/dib_pixels.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace rf {

class cDib
{
public:
    cDib() = default;
    ~cDib() = default;
    cDib(const cDib &) = delete;
    cDib &operator=(const cDib &) = delete;
    cDib(cDib &&) noexcept = default;
    cDib &operator=(cDib &&) noexcept = default;

    // Releases the old picture and makes a new one of zero bytes (colour
    // table all black). True when a picture exists afterwards: false for a
    // side below 1, a depth other than 1, 4, 8, 16, 24 or 32, or a picture
    // too large for memory (the object is then empty).
    bool Create(int32_t NewWidth, int32_t NewHeight, int32_t Newbpp);

    // Copies a picture into a new section: of 32 bits when Force32bpp is
    // true, else of the picture's own depth (its colour table comes along
    // for 8 bits or fewer). Returns the picture's bits per pixel, 0 for a
    // null picture or when the section cannot be made.
    uint8_t CreateFromStdPicture(const QImage &Image, bool Force32bpp);

    // Loads a BMP file as a section of the file's depth. 0 for an empty
    // file or one that cannot be read as a bitmap (the object is then
    // empty); a missing file raises DibError 53 "File not found".
    uint8_t CreateFromBitmapFile(const QString &FileName);

    // Makes oDIB an exact copy: size, depth, colour table and every byte.
    void CloneTo(cDib &oDIB) const;

    void Destroy();

    // Copies the rectangle at (x, y) of the source into the same place of
    // this picture (source copy); a width or height of 0 or less means this
    // picture's own. False when the object is empty.
    bool LoadBlt(const QImage &hSrcDC, int32_t x = 0, int32_t y = 0, int32_t nWidth = 0, int32_t nHeight = 0);
    bool LoadBlt(const cDib &hSrcDC, int32_t x = 0, int32_t y = 0, int32_t nWidth = 0, int32_t nHeight = 0);

    // Copies the source rectangle of this picture onto the destination
    // rectangle with the raster operation, scaling colour on colour (each
    // destination pixel takes the source pixel under its centre). A source
    // width or height of 0 or less means this picture's own. False when
    // the object is empty. A QImage destination of a format without a
    // device-independent layout is converted to Format_RGB32 first.
    bool Stretch(QImage &hDstDC, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, int32_t xSrc = 0,
                 int32_t ySrc = 0, int32_t nSrcWidth = 0, int32_t nSrcHeight = 0,
                 uint32_t lROP = dibpx::kSrcCopy) const;
    bool Stretch(cDib &hDstDC, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, int32_t xSrc = 0,
                 int32_t ySrc = 0, int32_t nSrcWidth = 0, int32_t nSrcHeight = 0,
                 uint32_t lROP = dibpx::kSrcCopy) const;

    // Fills the whole picture with the colour (0x00BBGGRR or a system colour
    // number); the nearest table entry for 8 bits or fewer. Nothing when
    // empty or when the colour value is not one.
    void Cls(int32_t BackColor);

    // Colour table as bytes, 4 an entry: blue, green, red, reserved.
    // SetPalette writes size / 4 entries from entry 0 (at most the table's
    // 2^bpp); GetPalette gives all 2^bpp. Both do nothing when the object is
    // empty or has more than 8 bits a pixel.
    void SetPalette(const std::vector<uint8_t> &palette);
    void GetPalette(std::vector<uint8_t> &palette) const;

    // New size, the picture scaled to it (StretchDIB) or kept unscaled at the
    // top left, cut off where it does not fit and the rest zero bytes.
    // Nothing when the object is empty or the new size cannot be made.
    void Resize(int32_t NewWidth, int32_t NewHeight, bool StretchDIB);

    // Where the picture fits in a DstW x DstH box: unscaled when it fits and
    // StretchFit is false, otherwise scaled keeping its proportions so that
    // it touches two sides; centred. Nothing when the object is empty.
    void GetBestFitInfo(int32_t DstW, int32_t DstH, int32_t &bfx, int32_t &bfy, int32_t &bfW, int32_t &bfH,
                        bool StretchFit = false) const;
    // The same for a picture of srcW x srcH pixels.
    static void BestFitInfo(int32_t srcW, int32_t srcH, int32_t DstW, int32_t DstH, int32_t &bfx, int32_t &bfy,
                            int32_t &bfW, int32_t &bfH, bool StretchFit = false);

    // A QImage over this object's own memory (no copy) through which Qt
    // can draw into the picture and read it: Format_RGB32, BGR888, RGB555,
    // Indexed8 or Mono; null for 4 bits or an empty object. It must not
    // outlive the picture. In Format_RGB32 the fourth byte reads as it is
    // stored (0 after Create).
    QImage hDIBDC() const;
    // Non-zero exactly when the object holds a picture.
    quintptr hDIB() const { return reinterpret_cast<quintptr>(m_bits.get()); }
    uint8_t *lpBits() { return m_bits.get(); }
    const uint8_t *lpBits() const { return m_bits.get(); }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t bpp() const { return m_bpp; }
    int32_t BytesPerScanline() const { return m_bytesPerScanline; }
    int32_t Size() const { return m_size; }

    // A new screen-compatible (Format_RGB32) copy of the picture; null when
    // the object is empty.
    QImage Image() const;

    // The picture as a pixel view for the block copies.
    dibpx::View View() const;

    // ---- write check of the bitmap-file writer (export/dib_write_check.cpp) ----
    // Whether one file write failed, asked after each write of a bitmap
    // file (file header, information block, pixel bits): the write failed
    // unless the call succeeded (`result` not 0) and wrote exactly the
    // requested number of bytes. The answer comes in `failed`: -1 true,
    // 0 false.
    static void WriteFailed(int32_t result, int32_t requested, int32_t written, int16_t &failed);

private:
    // The copy behind both LoadBlt overloads.
    bool LoadBltFrom(const dibpx::View &src, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight);
    // The scaled copy behind both Stretch overloads.
    bool StretchTo(const dibpx::View &dst, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, int32_t xSrc,
                   int32_t ySrc, int32_t nSrcWidth, int32_t nSrcHeight, uint32_t lROP) const;
    struct FreeBytes
    {
        void operator()(uint8_t *p) const { std::free(p); }
    };
    static int TableEntries(int bpp) { return bpp <= 8 ? 1 << bpp : 0; }

    std::unique_ptr<uint8_t, FreeBytes> m_bits;
    std::vector<uint8_t> m_table; // 4 bytes an entry, 2^bpp entries for 8 bits or fewer
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bpp = 0;
    int32_t m_bytesPerScanline = 0;
    int32_t m_size = 0;
};

} // namespace rf
