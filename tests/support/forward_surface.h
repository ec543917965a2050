/*
 * Wraps a clsCont in a class that is a clsSurface but not a clsCont, while ClassName still answers
 * with the wrapped surface's name. It keeps no drawing state of its own: pen, fill and position
 * are written to the wrapped surface and read back from it, so the two agree at all times.
 */
#pragma once
// A drawing surface that passes every call on to a screen surface, so that
// the stages cannot see it is one and draw call by call.
#include "graphics/cont.h"
#include "graphics/surface.h"

#include <optional>
#include <vector>

class Forward : public rf::clsSurface
{
public:
    // Only a reference is kept, so the screen surface must outlive this object.
    explicit Forward(rf::clsCont &to) : m(to) {}
    QString ClassName() const override { return m.ClassName(); }
    void DLine(float x1, float y1, float x2, float y2, int32_t c, const QString &s = QString()) override
    {
        m.DLine(x1, y1, x2, y2, c, s);
    }
    // The optional angles and ratio go on as they came, so an absent one stays absent instead of
    // turning into a number.
    void DCircle(float x, float y, float r, int32_t c, std::optional<double> a = std::nullopt,
                 std::optional<double> b = std::nullopt, std::optional<double> rel = std::nullopt) override
    {
        m.DCircle(x, y, r, c, a, b, rel);
    }
    int DrawStyle() const override { return m.DrawStyle(); }
    void setDrawStyle(int v) override { m.setDrawStyle(v); }
    int32_t FillColor() const override { return m.FillColor(); }
    void setFillColor(int32_t v) override { m.setFillColor(v); }
    int FillStyle() const override { return m.FillStyle(); }
    void setFillStyle(int v) override { m.setFillStyle(v); }
    int DrawWidth() const override { return m.DrawWidth(); }
    void setDrawWidth(int v) override { m.setDrawWidth(v); }
    // Code that paints on the device directly reaches the wrapped surface's own device.
    QPaintDevice *hdc() const override { return m.hdc(); }
    float CurrentX() const override { return m.CurrentX(); }
    void setCurrentX(float v) override { m.setCurrentX(v); }
    float CurrentY() const override { return m.CurrentY(); }
    void setCurrentY(float v) override { m.setCurrentY(v); }
    void DPolygon(std::vector<int32_t> &p, int32_t n, int32_t c) override { m.DPolygon(p, n, c); }
    float ScaleWidth() const override { return m.ScaleWidth(); }
    float ScaleHeight() const override { return m.ScaleHeight(); }

private:
    rf::clsCont &m;
};
