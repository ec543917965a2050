#pragma once
// cDIBShadowCreator: a picture standing over a soft drop shadow. Every
// source pixel that is not the background colour counts as solid; the solid
// area is blurred with a square averaging window, coloured, scaled by an
// opacity and shifted by an offset into a new 32-bit section with
// premultiplied alpha (enlarged by default so the whole shadow fits), and the
// source is blended on top at its place.
//
// Usable ranges: Opacity is kept within 0 to 255 and MatrixSize (the blur
// radius) within 0 to kMaxMatrixSize; values from outside (a document's
// settings scaled for a printer) are clamped when they are written, so a
// shadow never overflows its bytes nor spends minutes on a huge window.
#include "graphics/alpha_dib.h"

#include <QImage>

#include <cstdint>
#include <memory>

class QPaintDevice;

namespace rf {

class cDIBShadowCreator
{
public:
    // Largest blur radius in pixels: a 129 x 129 window, far beyond any
    // visible softness on a box.
    static constexpr int32_t kMaxMatrixSize = 64;

    cDIBShadowCreator();

    bool ResizeToHoldShadow() const { return m_resizeToHoldShadow; }
    void setResizeToHoldShadow(bool Value) { m_resizeToHoldShadow = Value; }

    // Background colour of the source; -1 (the default) means the colour of
    // the source's top-left pixel, and reads as that colour (white while no
    // source is set). Writing prepares the source again.
    int32_t TransparentColor() const;
    void setTransparentColor(int32_t Value);

    int32_t ShadowColor() const { return m_shadowColor; }
    void setShadowColor(int32_t Value) { m_shadowColor = Value; }

    // Blur radius m: the averaging window is (2m + 1) x (2m + 1) pixels.
    int32_t MatrixSize() const { return m_matrixSize; }
    void setMatrixSize(int32_t Value);

    // Shadow offset in pixels, right and down positive.
    int32_t offsetX() const { return m_offsetX; }
    void setoffsetX(int32_t Value) { m_offsetX = Value; }
    int32_t offsetY() const { return m_offsetY; }
    void setoffsetY(int32_t Value) { m_offsetY = Value; }

    int32_t Opacity() const { return m_opacity; }
    void setOpacity(int32_t Value);

    // The source with its background transparent, resampled and
    // premultiplied; null before a source is set.
    std::shared_ptr<cAlphaDibSection> ScaledSourceDib() const { return m_scaled; }

    // Keeps a reference to the source and prepares it (errors of the
    // preparation, such as DibError 11 for a source narrower than
    // SourceScale, reach the caller; the reference is kept all the same).
    void setDibSource(std::shared_ptr<cAlphaDibSection> cDib);

    // The section built by the last CreateShadow; null before the first.
    std::shared_ptr<cAlphaDibSection> DibResult() const { return m_result; }

    // The source is reduced to (its width div SourceScale) before use. A
    // value of 0 or less raises DibError 5 "Scale must be greater than 0" and
    // changes nothing; otherwise the source is prepared again.
    int32_t SourceScale() const { return m_sourceScale; }
    void setSourceScale(int32_t lScale);

    // Builds DibResult. Without a source: DibError 91, nothing changed. A
    // result too large to hold: DibError 7, the previous result kept.
    void CreateShadow();

private:
    void PrepareSource();

    std::shared_ptr<cAlphaDibSection> m_source;
    std::shared_ptr<cAlphaDibSection> m_scaled;
    std::shared_ptr<cAlphaDibSection> m_result;
    int32_t m_matrixSize = 3;
    int32_t m_offsetX = 4;
    int32_t m_offsetY = -4;
    int32_t m_shadowColor = 0x808080;
    int32_t m_transparentColor = -1;
    int32_t m_sourceScale = 1;
    int32_t m_opacity = 128;
    bool m_resizeToHoldShadow = true;
};

// A new opaque picture (Format_RGB32) holding the top-left width x height
// pixels of `source`; parts beyond the source are black. Null when a side is
// below 1 or the device is not a readable picture (an image or a pixmap).
QImage CopyDCToBitmap(const QImage &source, int32_t width, int32_t height);
QImage CopyDCToBitmap(const QPaintDevice *source, int32_t width, int32_t height);

} // namespace rf
