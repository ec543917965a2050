#pragma once
// What the page surface (clsCont) and the scratch surface (clsTDraw) share:
// a QImage drawn on at a fixed number of twips a pixel, with the pen, fill
// and position members and the lines, boxes, circles and polygons of the
// member set. The page surface adds text and anti-aliasing.
#include "graphics/page_clip.h"
#include "graphics/surface.h"

#include <QRect>

#include <algorithm>
#include <optional>
#include <vector>

class QImage;

namespace rf {

class clsImageSurface : public clsSurface
{
public:
    void DLine(float x1, float y1, float x2, float y2, int32_t lColor,
               const QString &sStyle = QString()) override;
    void DCircle(float x1, float y1, float Radio, int32_t lColor,
                 std::optional<double> aStart = std::nullopt,
                 std::optional<double> aEnd = std::nullopt,
                 std::optional<double> aRel = std::nullopt) override;
    void DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor) override;

    int DrawStyle() const override { return m_drawStyle; }
    void setDrawStyle(int v) override { m_drawStyle = v; }
    int32_t FillColor() const override { return m_fillColor; }
    void setFillColor(int32_t v) override { m_fillColor = v; }
    int FillStyle() const override { return m_fillStyle; }
    void setFillStyle(int v) override { m_fillStyle = v; }
    int DrawWidth() const override { return m_drawWidth; }
    // A width of 0 or less is ignored; the pen is at most 32767 pixels.
    void setDrawWidth(int v) override
    {
        if (v > 0)
            m_drawWidth = std::min(v, 32767);
    }
    // The target picture; SurfaceError when there is none.
    QPaintDevice *hdc() const override;
    float CurrentX() const override { return m_currentX; }
    void setCurrentX(float v) override { m_currentX = v; }
    float CurrentY() const override { return m_currentY; }
    void setCurrentY(float v) override { m_currentY = v; }

    // Device pixels of DLine "BF" between two corners (both included).
    QRect FilledBoxPixels(float x1, float y1, float x2, float y2) const;
    // Device bounds of DCircle's full circle or ellipse.
    QRect CirclePixels(float x1, float y1, float Radio, std::optional<double> aRel) const;
    // Fills a figure of boxes (FilledBoxPixels) and full ellipses
    // (CirclePixels, outlined with the current pen and filled, both in
    // `colour`) straight into the target picture, with the pixels DLine "BF"
    // and DCircle give it, without a painter: a figure's pixels are worked
    // out once for its shape and kept, so that a diagram of equal boxes
    // paints each from the same spans. Returns false, having drawn nothing,
    // where that cannot hold (the caller then draws with the members): no
    // picture, one being painted on, not a 32-bit picture, a colour that is
    // not opaque, a pen other than solid and one pixel wide, an empty
    // ellipse, or a figure not wholly inside the picture.
    bool FillSolidFigure(const std::vector<QRect> &boxes, const std::vector<QRect> &ellipses, int32_t colour);

    // The part of the picture that drawing may change (PageClip), or null
    // for all of it. Members whose pixels lie wholly outside it open no
    // painter (the drawing position still follows them). The clip is not
    // owned and must outlive its use.
    const PageClip *Clip() const { return m_clip; }
    void setClip(const PageClip *clip) { m_clip = clip; }

protected:
    // A painter clipped to Clip().
    QPainter *OpenPainter() override;
    // False when a clip is set and `bounds` (device pixels) lies outside it.
    bool Reaches(const QRect &bounds) const { return !m_clip || m_clip->Touches(bounds); }

    // `target` stays owned by its window and must outlive the surface; a
    // scale of 0 or less is taken as 15 twips a pixel.
    clsImageSurface(QImage *target, float twipsPerPixelX, float twipsPerPixelY);

    QPoint ToPixel(float x, float y) const;
    // A plain line (DLine without style) in device pixels of the target.
    virtual void PlainLine(QPainter &p, float x1, float y1, float x2, float y2, int32_t lColor);
    // Fills the first n points of a polygon (device pixels).
    virtual void FillPoints(QPainter &p, const std::vector<int32_t> &points, int32_t n, int32_t hColor);

    QImage *m_target;
    float m_tx;
    float m_ty;
    int m_drawStyle = kDrawSolid;
    int32_t m_fillColor = 0;
    int m_fillStyle = kFillTransparent;
    int m_drawWidth = 1;
    float m_currentX = 0;
    float m_currentY = 0;
    const PageClip *m_clip = nullptr;
};

} // namespace rf
