#pragma once
// The screen surface: draws on the document page, the persistent QImage that
// the page widget holds (one screen pixel = 15 twips). Lines and filled
// polygons are anti-aliased when the setting "usegdip" of section
// "advanced" asks for it (read once, when the surface is made).
//
// The surface keeps the page's drawing state (pen, fill, font, position);
// the main window keeps one surface per page for the whole run, so every
// property set holds for later calls.
#include "graphics/surface.h"

#include <QFontMetricsF>

#include <optional>

class QImage;

namespace rf {

class clsCont : public clsSurface
{
public:
    // `page` stays owned by the page widget, which may resize or replace its
    // contents between calls; it must outlive the surface. Creation runs
    // CheckGDIP.
    explicit clsCont(QImage *page, float twipsPerPixelX = 15, float twipsPerPixelY = 15);
    ~clsCont() override;

    QString ClassName() const override { return QStringLiteral("clsCont"); }

    void DLine(float x1, float y1, float x2, float y2, int32_t lColor,
               const QString &sStyle = QString()) override;
    void DCircle(float x1, float y1, float Radio, int32_t lColor,
                 std::optional<double> aStart = std::nullopt,
                 std::optional<double> aEnd = std::nullopt,
                 std::optional<double> aRel = std::nullopt) override;

    // The page picture.
    QImage *DestObject() const { return m_page; }

    int DrawStyle() const override { return m_drawStyle; }
    void setDrawStyle(int v) override { m_drawStyle = v; }
    int32_t FillColor() const override { return m_fillColor; }
    void setFillColor(int32_t v) override { m_fillColor = v; }
    int FillStyle() const override { return m_fillStyle; }
    void setFillStyle(int v) override { m_fillStyle = v; }
    int DrawWidth() const override { return m_drawWidth; }
    void setDrawWidth(int v) override
    {
        if (v > 0)
            m_drawWidth = v;
    }
    QPaintDevice *hdc() const override;
    float CurrentX() const override { return m_currentX; }
    void setCurrentX(float v) override { m_currentX = v; }
    float CurrentY() const override { return m_currentY; }
    void setCurrentY(float v) override { m_currentY = v; }

    bool FontTransparent() const override { return m_fontTransparent; }
    void setFontTransparent(bool v) override { m_fontTransparent = v; }
    QString FontName() const override { return m_font.name; }
    void setFontName(const QString &v) override
    {
        m_font.name = v;
        m_metrics.reset();
    }
    bool FontBold() const override { return m_font.bold; }
    void setFontBold(bool v) override
    {
        m_font.bold = v;
        m_metrics.reset();
    }
    bool FontItalic() const override { return m_font.italic; }
    void setFontItalic(bool v) override
    {
        m_font.italic = v;
        m_metrics.reset();
    }
    bool FontUnderline() const override { return m_font.underline; }
    void setFontUnderline(bool v) override
    {
        m_font.underline = v;
        m_metrics.reset();
    }
    bool FontStrikethru() const override { return m_font.strikethru; }
    void setFontStrikethru(bool v) override
    {
        m_font.strikethru = v;
        m_metrics.reset();
    }
    float FontSize() const override { return m_font.size; }
    void setFontSize(float v) override
    {
        m_font.size = v;
        m_metrics.reset();
    }
    int32_t ForeColor() const override { return m_foreColor; }
    void setForeColor(int32_t v) override { m_foreColor = v; }
    void DPrint(const QString &sText) override;
    float TextWidth(const QString &sText) override;
    float TextHeight(const QString &sText) override;

    void DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor) override;

    // Anti-aliasing of plain lines and polygons.
    bool UseGDIP() const { return m_useGdip; }
    void setUseGDIP(bool v) { m_useGdip = v; }
    // Decides UseGDIP from the setting "usegdip" of section "advanced"
    // (default "0"): "0" is off, any other value on.
    void CheckGDIP();
    // The same decision from a setting value already read.
    void CheckGDIP(const QString &usegdip);

    float ScaleWidth() const override;
    float ScaleHeight() const override;

    // The page's background colour, behind text printed with FontTransparent
    // off (white unless the page says otherwise).
    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t v) { m_backColor = v; }

    // Releases the page: anti-aliasing off, the page reference dropped.
    void Release();

private:
    QPoint ToPixel(float x, float y) const;
    QFont CurrentFont() const;
    // Metrics of the current font on the page, kept until a font member
    // changes or the page's resolution does.
    const QFontMetricsF &Metrics() const;

    QImage *m_page;
    float m_tx;
    float m_ty;
    bool m_useGdip = false;
    int m_drawStyle = kDrawSolid;
    int32_t m_fillColor = 0;
    int m_fillStyle = kFillTransparent;
    int m_drawWidth = 1;
    float m_currentX = 0;
    float m_currentY = 0;
    bool m_fontTransparent = true;
    surface_paint::FontState m_font;
    int32_t m_foreColor = 0;
    int32_t m_backColor = 0xFFFFFF;

    struct FontCache
    {
        QFont font;
        QFontMetricsF metrics;
        int dpiX;
        int dpiY;
    };
    mutable std::optional<FontCache> m_metrics;
};

} // namespace rf
