#pragma once
// The scratch surface: draws on the main window's hidden scratch picture
// (a QImage, 15 twips a pixel), as the screen surface's plain path does,
// never anti-aliased and never scaled. The shadow stage draws a box's shape
// here before turning it into a soft shadow. It carries only the geometric
// members: the text members and ScaleWidth/ScaleHeight raise SurfaceError.
#include "graphics/surface.h"

#include <algorithm>

class QImage;

namespace rf {

class clsTDraw : public clsSurface
{
public:
    // `scratch` stays owned by the main window and must outlive the surface.
    explicit clsTDraw(QImage *scratch, float twipsPerPixelX = 15, float twipsPerPixelY = 15);
    ~clsTDraw() override;

    QString ClassName() const override { return QStringLiteral("clsTDraw"); }

    void DLine(float x1, float y1, float x2, float y2, int32_t lColor,
               const QString &sStyle = QString()) override;
    void DCircle(float x1, float y1, float Radio, int32_t lColor,
                 std::optional<double> aStart = std::nullopt,
                 std::optional<double> aEnd = std::nullopt,
                 std::optional<double> aRel = std::nullopt) override;
    int DrawStyle() const override { return m_drawStyle; }
    void setDrawStyle(int v) override { m_drawStyle = int16_t(v); }
    int32_t FillColor() const override { return m_fillColor; }
    void setFillColor(int32_t v) override { m_fillColor = v; }
    int FillStyle() const override { return m_fillStyle; }
    void setFillStyle(int v) override { m_fillStyle = int16_t(v); }
    int DrawWidth() const override { return m_drawWidth; }
    void setDrawWidth(int v) override
    {
        if (v > 0)
            m_drawWidth = int16_t(std::min(v, 32767));
    }
    QPaintDevice *hdc() const override;
    float CurrentX() const override { return m_currentX; }
    void setCurrentX(float v) override { m_currentX = v; }
    float CurrentY() const override { return m_currentY; }
    void setCurrentY(float v) override { m_currentY = v; }
    void DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor) override;

    // Drops the reference to the scratch picture.
    void Release() { m_target = nullptr; }

private:
    QPoint ToPixel(float x, float y) const;

    QImage *m_target;
    float m_tx;
    float m_ty;
    int16_t m_drawStyle = kDrawSolid;
    int32_t m_fillColor = 0;
    int16_t m_fillStyle = kFillTransparent;
    int16_t m_drawWidth = 1;
    float m_currentX = 0;
    float m_currentY = 0;
};

} // namespace rf
