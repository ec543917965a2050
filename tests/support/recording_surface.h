#pragma once
// A drawing surface for tests: it draws nothing and records every call made
// on it (operations and property writes, with their arguments) so that tests
// compare call sequences exactly. Text is measured with a fixed-width fake
// metric, so layouts do not depend on the fonts installed:
//   TextWidth(s)  = characters of the longest line x FontSize x charWidth
//   TextHeight(s) = lines x FontSize x lineHeight
// (charWidth and lineHeight are twips per point, 10 and 20 by default).
// DPrint moves CurrentY down by TextHeight of its text and sets CurrentX 0.
//
// Record format (see SurfaceCall::ToString):
//   DLine(0, 0, 1500, 750, &HFF, "")      DCircle(10, 20, 30, &H0, , , 0.5)
//   DPolygon([0 0 10 0 10 10], 3, &HFF00)  DPrint("AB")
//   FontSize = 12                          CurrentX = 60
// Numbers print with up to 7 significant digits, colours as "&H" and upper
// case hexadecimal digits, texts in double quotes.
#include "graphics/surface.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace rf::test {

struct SurfaceCall
{
    QString name;       // member name, e.g. "DLine" or "FontSize"
    QStringList args;   // formatted arguments (one value for a property write)
    bool isProperty = false;

    QString ToString() const;
    bool operator==(const SurfaceCall &) const = default;
};

class RecordingSurface : public clsSurface
{
public:
    explicit RecordingSurface(const QString &className = QStringLiteral("RecordingSurface"));
    ~RecordingSurface() override;

    // ---- recording ----
    const std::vector<SurfaceCall> &Calls() const { return m_calls; }
    // Every call as ToString() gives it.
    QStringList CallStrings() const;
    // Only the calls named `name` (e.g. "DPrint"), as strings.
    QStringList CallStrings(const QString &name) const;
    void ClearCalls() { m_calls.clear(); }
    // Also record TextWidth and TextHeight calls (off by default, since the
    // caption fitter measures many times).
    void setRecordMeasurements(bool on) { m_recordMeasures = on; }

    // ---- test controls ----
    // Twips per point of one character's width and of one line's height.
    void setFakeMetric(float charWidthPerPoint, float lineHeightPerPoint)
    {
        m_charWidth = charWidthPerPoint;
        m_lineHeight = lineHeightPerPoint;
    }
    // The member `name` raises SurfaceError from now on.
    void FailOn(const QString &name) { m_failOn.insert(name); }
    // Without text members, like the scratch surface: they raise SurfaceError.
    void setCarriesText(bool on) { m_carriesText = on; }
    // A picture that hdc() returns, for code that paints on the target.
    void setCanvas(const QImage &img) { m_canvas = img; }
    QImage &Canvas() { return m_canvas; }
    void setScaleSize(float w, float h)
    {
        m_scaleWidth = w;
        m_scaleHeight = h;
    }

    // ---- formatting helpers for expected strings ----
    static QString Num(double v);
    static QString Color(int32_t c);
    static QString Text(const QString &s);

    // ---- clsSurface ----
    QString ClassName() const override { return m_className; }
    void DLine(float x1, float y1, float x2, float y2, int32_t lColor,
               const QString &sStyle = QString()) override;
    void DCircle(float x1, float y1, float Radio, int32_t lColor,
                 std::optional<double> aStart = std::nullopt,
                 std::optional<double> aEnd = std::nullopt,
                 std::optional<double> aRel = std::nullopt) override;
    int DrawStyle() const override { return m_drawStyle; }
    void setDrawStyle(int v) override;
    int32_t FillColor() const override { return m_fillColor; }
    void setFillColor(int32_t v) override;
    int FillStyle() const override { return m_fillStyle; }
    void setFillStyle(int v) override;
    int DrawWidth() const override { return m_drawWidth; }
    void setDrawWidth(int v) override;
    QPaintDevice *hdc() const override;
    float CurrentX() const override { return m_currentX; }
    void setCurrentX(float v) override;
    float CurrentY() const override { return m_currentY; }
    void setCurrentY(float v) override;

    bool FontTransparent() const override;
    void setFontTransparent(bool v) override;
    QString FontName() const override;
    void setFontName(const QString &v) override;
    bool FontBold() const override;
    void setFontBold(bool v) override;
    bool FontItalic() const override;
    void setFontItalic(bool v) override;
    bool FontUnderline() const override;
    void setFontUnderline(bool v) override;
    bool FontStrikethru() const override;
    void setFontStrikethru(bool v) override;
    float FontSize() const override;
    void setFontSize(float v) override;
    int32_t ForeColor() const override;
    void setForeColor(int32_t v) override;
    void DPrint(const QString &sText) override;
    float TextWidth(const QString &sText) override;
    float TextHeight(const QString &sText) override;

    void DPolygon(std::vector<int32_t> &lpPoints, int32_t lCount, int32_t hColor) override;

    float ScaleWidth() const override;
    float ScaleHeight() const override;

private:
    void Record(const QString &name, const QStringList &args, bool isProperty = false);
    void Check(const char *name) const;
    void CheckText(const char *name) const;

    QString m_className;
    std::vector<SurfaceCall> m_calls;
    bool m_recordMeasures = false;
    float m_charWidth = 10;
    float m_lineHeight = 20;
    QSet<QString> m_failOn;
    bool m_carriesText = true;
    QImage m_canvas;
    float m_scaleWidth = 0;
    float m_scaleHeight = 0;

    int m_drawStyle = kDrawSolid;
    int32_t m_fillColor = 0;
    int m_fillStyle = kFillTransparent;
    int m_drawWidth = 1;
    float m_currentX = 0;
    float m_currentY = 0;
    bool m_fontTransparent = true;
    surface_paint::FontState m_font;
    int32_t m_foreColor = 0;
};

} // namespace rf::test
