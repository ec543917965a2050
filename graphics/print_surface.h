#pragma once
// The printer surface: draws in page units (twips) and screen pixels on any
// paint device (a QPrinter in use, a QPdfWriter, a QImage), turning them into
// device pixels with one scale factor that fits the whole document page on
// the printable area. A new surface is made for each print job: it opens the
// painter (and so the job) when it is made and ends it with EndJob() or when
// it is destroyed.
//
// Drawing routines that scale pixel amounts of their own (shadow offsets and
// blur, bitmap sizes) recognise this surface by ClassName() "clsPrint" and
// multiply those amounts by api_x().
#include "graphics/surface.h"

#include <QSizeF>

#include <memory>

namespace rf {

class clsPrint : public clsSurface
{
public:
    // Draws on `device` (which must outlive the surface); `pageTwips` is the
    // inner size of the document page. Raises SurfaceError when no painter
    // can be opened on the device.
    clsPrint(QPaintDevice *device, QSizeF pageTwips, float twipsPerPixelX = 15,
             float twipsPerPixelY = 15);
    ~clsPrint() override;

    QString ClassName() const override { return QStringLiteral("clsPrint"); }

    void DLine(float x1, float y1, float x2, float y2, int32_t lColor,
               const QString &sStyle = QString()) override;
    void DCircle(float x1, float y1, float Radio, int32_t lColor,
                 std::optional<double> aStart = std::nullopt,
                 std::optional<double> aEnd = std::nullopt,
                 std::optional<double> aRel = std::nullopt) override;

    // Recomputes the factors from the device's printable size and the page
    // size: api_x is the smaller of tx * pw / W and ty * ph / H, so the whole
    // page fits the paper on both sides; vb_x = tx / api_x, vb_y = ty / api_x.
    // A page or device without area leaves the factors as they were.
    void UpdateUnits();
    // Device pixels per screen pixel, and page twips per device pixel. All 0
    // before the first UpdateUnits (members then draw unscaled).
    float api_x() const { return m_apiX; }
    float vb_x() const { return m_vbX; }
    float vb_y() const { return m_vbY; }

    int DrawStyle() const override { return m_drawStyle; }
    void setDrawStyle(int v) override { m_drawStyle = int16_t(v); }
    int32_t FillColor() const override { return m_fillColor; }
    void setFillColor(int32_t v) override { m_fillColor = v; }
    int FillStyle() const override { return m_fillStyle; }
    void setFillStyle(int v) override { m_fillStyle = int16_t(v); }
    // Written in screen pixels: the device pen becomes value * api_x rounded
    // (at least 1). Read back: the device pen / api_x, rounded.
    int DrawWidth() const override;
    void setDrawWidth(int v) override;
    // The device pen width in device pixels.
    int DevicePenWidth() const { return m_penWidth; }
    QPaintDevice *hdc() const override { return m_device; }
    float CurrentX() const override;
    void setCurrentX(float v) override;
    float CurrentY() const override;
    void setCurrentY(float v) override;

    bool FontTransparent() const override { return m_fontTransparent; }
    void setFontTransparent(bool v) override { m_fontTransparent = v; }
    QString FontName() const override { return m_font.name; }
    void setFontName(const QString &v) override { m_font.name = v; }
    bool FontBold() const override { return m_font.bold; }
    void setFontBold(bool v) override { m_font.bold = v; }
    bool FontItalic() const override { return m_font.italic; }
    void setFontItalic(bool v) override { m_font.italic = v; }
    bool FontUnderline() const override { return m_font.underline; }
    void setFontUnderline(bool v) override { m_font.underline = v; }
    bool FontStrikethru() const override { return m_font.strikethru; }
    void setFontStrikethru(bool v) override { m_font.strikethru = v; }
    // Points on paper: text keeps its physical size while geometry scales.
    float FontSize() const override { return m_font.size; }
    void setFontSize(float v) override { m_font.size = v; }
    int32_t ForeColor() const override { return m_foreColor; }
    void setForeColor(int32_t v) override { m_foreColor = v; }
    void DPrint(const QString &sText) override;
    float TextWidth(const QString &sText) override;
    float TextHeight(const QString &sText) override;

    // Scales every element of the caller's array to device pixels (kept in
    // the array), then fills the first lCount points.
    void DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor) override;

    // The document page's size in twips, whatever the paper.
    float ScaleWidth() const override { return float(m_page.width()); }
    float ScaleHeight() const override { return float(m_page.height()); }

    // Where the first UpdateUnits of a run records the print quality: while
    // *isPF is true it is set false and *isPFQual gets the device's
    // resolution (dots per inch). Pointers may be null.
    void BindPrintQuality(bool *isPF, int32_t *isPFQual)
    {
        m_isPF = isPF;
        m_isPFQual = isPFQual;
    }

    // The painter open on the device for the job (null after EndJob).
    QPainter *painter() const { return m_painter.get(); }
    // Ends the painter, which finishes the document or print job.
    void EndJob();

protected:
    QPainter *OpenPainter() override;
    void ClosePainter(QPainter *p) override;

private:
    void ScalePoints(std::vector<int32_t> &pts) const;
    // Factors used for drawing: 1 before UpdateUnits.
    double Api() const { return m_apiX > 0 ? m_apiX : 1.0; }
    double TwipsPerDotX() const { return m_vbX > 0 ? m_vbX : 1.0; }
    double TwipsPerDotY() const { return m_vbY > 0 ? m_vbY : 1.0; }
    QPoint ToDevice(float x, float y) const;
    QFont CurrentFont() const;

    QPaintDevice *m_device;
    std::unique_ptr<QPainter> m_painter;
    QSizeF m_page;
    float m_tx;
    float m_ty;
    float m_apiX = 0;
    float m_vbX = 0;
    float m_vbY = 0;
    bool *m_isPF = nullptr;
    int32_t *m_isPFQual = nullptr;

    int16_t m_drawStyle = kDrawSolid;
    int32_t m_fillColor = 0;
    int16_t m_fillStyle = kFillTransparent;
    int16_t m_penWidth = 1;
    double m_curX = 0;  // device pixels
    double m_curY = 0;
    bool m_fontTransparent = true;
    surface_paint::FontState m_font;
    int32_t m_foreColor = 0;
};

} // namespace rf
