#pragma once
// cAlphaDibSection: an in-memory 32-bit picture with an alpha byte per
// pixel, laid out as a bottom-up device-independent bitmap: 4 bytes a pixel
// (blue, green, red, alpha), rows of 4 x Width bytes with no padding, the
// first row in memory being the bottom row of the picture. Pixel members
// count rows in memory order (memory row 0 = bottom row); painting members
// and GetPixel take top-down coordinates, as a device does.
//
// Colour keying, premultiplication, the area-averaging resample, the alpha
// blend and the BMP writer work on those bytes in place; pictures come in
// and go out as QImage only at the edges (CreateFromHBitmap, FromQImage,
// ToQImage, ExtractHBmp, the painting members).
//
// The class does not record whether its colour is premultiplied by alpha:
// AlphaPaintPicture expects premultiplied colour, and the caller decides
// when to premultiply.
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class QPainter;

namespace rf {

// A run-time error of the picture classes, carrying the error number that
// the plug-in interface's error numbering gives it (5 invalid argument, 6 overflow, 7 out of
// memory, 11 division by zero, 17 file cannot be created, 91 object not
// set), its source and its description.
// The alpha blend of one pixel: premultiplied source `sp` over `dp`
// (0xAARRGGBB words) at constant alpha, each channel rounded from its exact
// value and capped at 255; with forceOpaque the destination counts as
// opaque and the result is made opaque. A source pixel of 0 leaves `dp`.
uint32_t BlendPixelExact(uint32_t sp, uint32_t dp, uint8_t constantAlpha, bool forceOpaque);
// The same blend over a row of `n` pixels, source `s` onto `d` in place,
// without a division or a branch per pixel; the bytes are those of
// BlendPixelExact.
void BlendRow(const uint32_t *s, uint32_t *d, int32_t n, uint8_t constantAlpha, bool forceOpaque);

class DibError : public std::runtime_error
{
public:
    DibError(int number, const QString &source, const QString &description);
    int number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }

private:
    int m_number;
    QString m_source;
    QString m_description;
};

// Raster operations of the copying members (the platform's ternary codes;
// the pattern is the default white brush).
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kSrcPaint = 0x00EE0086;
constexpr uint32_t kSrcAnd = 0x008800C6;
constexpr uint32_t kSrcInvert = 0x00660046;
constexpr uint32_t kSrcErase = 0x00440328;
constexpr uint32_t kNotSrcCopy = 0x00330008;
constexpr uint32_t kNotSrcErase = 0x001100A6;
constexpr uint32_t kDstInvert = 0x00550009;
constexpr uint32_t kBlackness = 0x00000042;
constexpr uint32_t kWhiteness = 0x00FF0062;

// Largest section made, in bytes of pixel memory; larger requests fail as
// an out-of-memory section would.
constexpr int64_t kMaxDibBytes = int64_t(512) * 1024 * 1024;

class cAlphaDibSection
{
public:
    cAlphaDibSection();
    ~cAlphaDibSection();
    cAlphaDibSection(const cAlphaDibSection &) = delete;
    cAlphaDibSection &operator=(const cAlphaDibSection &) = delete;
    cAlphaDibSection(cAlphaDibSection &&) noexcept = default;
    cAlphaDibSection &operator=(cAlphaDibSection &&) noexcept = default;

    // A new opaque picture (Format_RGB32) of the section's size holding its
    // colour as a plain copy (PaintPicture at (0, 0)); the alpha byte plays
    // no part. Null for an empty section.
    QImage ExtractHBmp() const;

    // The drawing-service switch of plain painting: when on, PaintPicture
    // draws the colour as an opaque picture whatever raster operation it is
    // given; when off it applies the raster operation. Survives Create.
    bool UseDrawDib() const { return m_useDrawDib; }
    void setUseDrawDib(bool bState) { m_useDrawDib = bState; }

    // Makes a section of the picture's size holding a plain copy of it: a
    // device picture has no alpha, so every alpha byte is 255. Nothing is
    // copied when the section cannot be made (a null picture among them).
    void CreateFromPicture(const QImage &picThis);
    void CreateFromHBitmap(const QImage &hBMP);

    // A new blank section (every byte 0); the previous one is released first.
    // False when a side is below 1 or the memory cannot be had (the object is
    // then empty).
    bool Create(int32_t lWidth, int32_t lHeight);

    int32_t BytesPerScanline() const { return 4 * Width(); }
    // Size in pixels; 0 x 0 for an object without pixels.
    int32_t Width() const { return m_bits.empty() ? 0 : m_width; }
    int32_t Height() const { return m_bits.empty() ? 0 : m_height; }

    // Copies from `src` at (lSrcLeft, lSrcTop) into the section at (0, 0)
    // with the raster operation; a width or height below 0 means the
    // section's own. Source pixels outside the picture leave the section's
    // pixels as they were.
    void LoadPictureBlt(const QImage &src, int32_t lSrcLeft = 0, int32_t lSrcTop = 0,
                        int32_t lSrcWidth = -1, int32_t lSrcHeight = -1, uint32_t eRop = kSrcCopy);

    // Writes the section as a 32-bit BMP file (58-byte header: file header,
    // info header, one zero colour entry; rows bottom-up, blue, green, red,
    // alpha). The file is replaced only when written whole; false when a
    // write fails. A file that cannot be created raises DibError 17 whose
    // description is the system's reason.
    bool SavePicture(const QString &sFileName) const;

    // Draws the section unscaled at (lDestLeft, lDestTop) from (lSrcLeft,
    // lSrcTop); a width or height below 0 means the section's own. Alpha is
    // not applied. Raster operations other than the ones listed above draw
    // nothing on a painter.
    void PaintPicture(QImage &target, int32_t lDestLeft = 0, int32_t lDestTop = 0,
                      int32_t lDestWidth = -1, int32_t lDestHeight = -1, int32_t lSrcLeft = 0,
                      int32_t lSrcTop = 0, uint32_t eRop = kSrcCopy) const;
    void PaintPicture(QPainter &target, int32_t lDestLeft = 0, int32_t lDestTop = 0,
                      int32_t lDestWidth = -1, int32_t lDestHeight = -1, int32_t lSrcLeft = 0,
                      int32_t lSrcTop = 0, uint32_t eRop = kSrcCopy) const;

    // Blends the section source-over with its per-pixel alpha (premultiplied
    // colour) and a constant alpha: each destination channel becomes
    //   source x k + (1 - source alpha / 255 x k) x destination,  k = constant / 255,
    // rounded halves to even and capped at 255. The source rectangle must
    // lie inside the section, otherwise nothing is drawn (as a failed blend,
    // silently). On an image, a section, or a painter drawing unclipped and
    // untransformed onto an RGB32 or premultiplied ARGB32 image (the page)
    // the arithmetic is ours and exact; elsewhere (a printer) Qt composes the
    // same rule, colour above its alpha being cut to it first. Note that a
    // pixel of alpha 0 whose colour is not 0 (a colour keyed out without
    // premultiplying) adds its colour on the exact path, as the rule says.
    void AlphaPaintPicture(QImage &target, int32_t lDestLeft = 0, int32_t lDestTop = 0,
                           int32_t lDestWidth = -1, int32_t lDestHeight = -1, int32_t lSrcLeft = 0,
                           int32_t lSrcTop = 0, uint8_t lConstantAlpha = 255) const;
    void AlphaPaintPicture(cAlphaDibSection &target, int32_t lDestLeft = 0, int32_t lDestTop = 0,
                           int32_t lDestWidth = -1, int32_t lDestHeight = -1, int32_t lSrcLeft = 0,
                           int32_t lSrcTop = 0, uint8_t lConstantAlpha = 255) const;
    void AlphaPaintPicture(QPainter &target, int32_t lDestLeft = 0, int32_t lDestTop = 0,
                           int32_t lDestWidth = -1, int32_t lDestHeight = -1, int32_t lSrcLeft = 0,
                           int32_t lSrcTop = 0, uint8_t lConstantAlpha = 255) const;
    // The whole section at full constant alpha, top left at (x, y), onto
    // the pixels of a 32-bit picture as they lie in memory (`opaque`: an
    // RGB32 one, whose alpha stays opaque), on its rows [rowFirst, rowLast)
    // only: bands of one picture can be blended on threads side by side.
    void AlphaBlendRows(uint8_t *bits, int32_t width, int32_t height, ptrdiff_t stride, bool opaque, int32_t x,
                        int32_t y, int32_t rowFirst, int32_t rowLast) const;
    // The whole section at full alpha on a painter, as above; where Qt
    // composes it, the picture handed to Qt is made into `composed` when
    // that does not hold it yet and handed over as it is on later calls, so
    // that a section drawn many times reaches a printer as one picture.
    // `composed` must be empty or come from this section's present pixels.
    void AlphaPaintPictureReusing(QPainter &target, int32_t lDestLeft, int32_t lDestTop, QImage &composed) const;

    // The pixel memory (bottom-up rows); null for an empty section.
    uint8_t *DIBSectionBitsPtr() { return m_bits.empty() ? nullptr : m_bits.data(); }
    const uint8_t *DIBSectionBitsPtr() const { return m_bits.empty() ? nullptr : m_bits.data(); }

    // Colour of the pixel at (x, y) counted from the top-left, as
    // 0x00BBGGRR; -1 outside the picture or for an empty section.
    int32_t GetPixel(int32_t x, int32_t y) const;

    // Random premultiplied pixels, grey levels when `bGray`.
    void RandomiseBits(bool bGray);

    // Each colour byte := (byte x alpha) div 255; alpha unchanged.
    void PreMultiplyAlpha();

    // True when no pixel has a non-zero alpha (also for an empty section).
    bool AreAllAlphaBytesZero() const;

    // Colour keying. Pixels whose blue, green and red equal the key's get
    // alpha 0 (and colour 0 with bPreMult); other pixels, when
    // lOtherColorAlpha > 0, get that alpha (colour byte x alpha / 255,
    // rounded, with bPreMult), and are left alone otherwise. System colour
    // numbers are translated; a colour that does not translate matches no
    // pixel. lOtherColorAlpha above 255 raises DibError 6 before any pixel
    // changes.
    void SetColourTransparent(int32_t oColor, int32_t lOtherColorAlpha, bool bPreMult = false);
    // The same, keying pixels each of whose channels lies within
    // lTolerance of the key's (both ends included).
    void SetColourTransparentTolerance(int32_t oColor, int32_t lTolerance, int32_t lOtherColorAlpha,
                                       bool bPreMult = false);

    // Every pixel gets alpha bAlphaSet and colour (byte x bAlphaSet) div 255.
    void SetAlpha(uint8_t bAlphaSet);

    // Releases the pixels; the object is empty (0 x 0) until the next Create.
    void ClearUp();

    // A new section with the same four bytes in every pixel. The drawing
    // switch is not copied.
    std::unique_ptr<cAlphaDibSection> Clone() const;

    // A new section lNewWidth pixels wide, its height in proportion (rounded
    // up), by whole-block averaging when both sides divide evenly, else by
    // area-weighted resampling. A source or a new width below 1 raises
    // DibError 11.
    std::unique_ptr<cAlphaDibSection> AlphaResample(int32_t lNewWidth) const;

    // Edges to Qt: a section holding `image` (alpha kept; colour straight or
    // premultiplied as asked), and the section as a top-down QImage whose
    // bytes are the section's (Format_ARGB32, or Format_ARGB32_Premultiplied
    // when the caller knows the colour is premultiplied).
    bool FromQImage(const QImage &image, bool premultiplied = false);
    QImage ToQImage(bool premultiplied = false) const;

private:
    void PaintOnPainter(QPainter &target, int32_t lDestLeft, int32_t lDestTop, int32_t lDestWidth,
                        int32_t lDestHeight, int32_t lSrcLeft, int32_t lSrcTop, uint8_t lConstantAlpha,
                        QImage *composed) const;
    bool CreateDIB(int32_t lWidth, int32_t lHeight);
    bool WriteBitmapFile(const uint8_t *bits, const QString &fileName) const;
    static QString ErrorSource();

    void Key(int32_t oColor, int32_t lTolerance, int32_t lOtherColorAlpha, bool bPreMult);

    int32_t m_width = 0;    // info header width
    int32_t m_height = 0;   // info header height (positive: bottom-up)
    std::vector<uint8_t> m_bits;
    bool m_useDrawDib = false;
};

} // namespace rf
