#pragma once
// The screen surface: draws on the document page, the persistent QImage that
// the page widget holds (one screen pixel = 15 twips). Lines and filled
// polygons are anti-aliased when the setting "usegdip" of section
// "advanced" asks for it (read once, when the surface is made).
//
// The surface keeps the page's drawing state (pen, fill, font, position);
// the main window keeps one surface per page for the whole run, so every
// property set holds for later calls.
#include "graphics/image_surface.h"

#include <QFontMetricsF>

#include <memory>
#include <vector>

class QImage;

namespace rf {

// Anti-aliasing already decided from the setting (by another surface made
// from it), so that a surface made in numbers need not read it again.
struct DecidedGDIP
{
    bool on = false;
};

class clsCont : public clsImageSurface
{
public:
    // `page` stays owned by the page widget, which may resize or replace its
    // contents between calls; it must outlive the surface. Creation runs
    // CheckGDIP.
    explicit clsCont(QImage *page, float twipsPerPixelX = 15, float twipsPerPixelY = 15);
    // The same with the decision given instead of read.
    clsCont(QImage *page, DecidedGDIP useGdip);
    ~clsCont() override;

    QString ClassName() const override { return QStringLiteral("clsCont"); }

    // The page picture.
    QImage *DestObject() const { return m_target; }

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

protected:
    void PlainLine(QPainter &p, float x1, float y1, float x2, float y2, int32_t lColor) override;
    void FillPoints(QPainter &p, const std::vector<int32_t> &points, int32_t n, int32_t hColor) override;

private:
    QFont CurrentFont() const;
    // Metrics of the current font on the page, kept until a font member
    // changes or the page's resolution does.
    const QFontMetricsF &Metrics() const;

    bool m_useGdip = false;
    bool m_fontTransparent = true;
    surface_paint::FontState m_font;
    int32_t m_foreColor = 0;
    int32_t m_backColor = 0xFFFFFF;

public:
    // A font made for a page and its metrics; surfaces with the same font
    // state on pages of the same resolution share one (see Metrics()).
    // What text measures on this surface depend on besides the text and the
    // font size: the font name and styles, the scale and the picture's
    // resolution. Empty when there is no picture to measure on.
    QByteArray TextMeasureKey() const;

    struct FontCache
    {
        QFont font;
        QFontMetricsF metrics;
        int dpiX;
        int dpiY;
        // Advances of single-line texts lately measured with this font, in
        // a fixed number of places chosen by the text's hash: fitting one
        // caption measures every prefix of it, and the captions of a
        // diagram share many of them ("Cuadro 1", "Cuadro 12"...), while
        // most whole captions are measured once.
        struct Advance
        {
            QString text;
            double width = 0;
            bool known = false;
        };
        mutable std::vector<Advance> advances;
    };

private:
    mutable std::shared_ptr<const FontCache> m_metrics;
};

} // namespace rf
