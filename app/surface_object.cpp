/*
 * Passes calls on to a drawing surface that is fetched through a callback at every use, so no
 * surface pointer is kept here. Members reach it through S(), which raises error 91 when there is
 * none, and all but ClassName do so inside Guard, which turns a refusal into error 438. The
 * drawing members ask the gate first and do nothing while it is closed; measures and properties do
 * not ask it.
 */
#include "app/surface_object.h"

#include "graphics/surface.h"
#include "platform/dispatch.h"

#include <optional>
#include <vector>

namespace rf {

namespace {

// A surface that refuses a member answers as an object without it.
template <typename F> auto Guard(const char *member, F &&f) -> decltype(f())
{
    // Only SurfaceError is translated; any other exception leaves unchanged.
    try {
        return f();
    } catch (const SurfaceError &) {
        throw DispatchError(438, QStringLiteral("Object doesn't support this property or method"),
                            QString::fromLatin1(member));
    }
}

std::optional<double> Opt(const QVariant &v)
{
    // A left-out or null argument becomes nullopt, which the surface can tell apart from a given
    // 0.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return Dispatch::convert(v, QMetaType::fromType<double>()).toDouble();
}

} // namespace

SurfaceObject::SurfaceObject(QObject *owner, const QString &name, std::function<clsSurface *()> surface)
    : QObject(owner), m_surface(std::move(surface))
{
    setObjectName(name);
}

clsSurface *SurfaceObject::Surface() const
{
    // An empty callback counts as having no surface, the same as a callback that returns null.
    return m_surface ? m_surface() : nullptr;
}

clsSurface &SurfaceObject::S() const
{
    clsSurface *s = Surface();
    if (!s)
        throw DispatchError(91, QStringLiteral("Object variable or With block variable not set"), objectName());
    return *s;
}

QString SurfaceObject::ClassName() const { return S().ClassName(); }

void SurfaceObject::DLine(float x1, float y1, float x2, float y2, qint32 lColor, const QString &sStyle)
{
    if (CanDraw())
        Guard("DLine", [&] { S().DLine(x1, y1, x2, y2, lColor, sStyle); });
}

void SurfaceObject::DCircle(float x1, float y1, float Radio, qint32 lColor, const QVariant &aStart,
                            const QVariant &aEnd, const QVariant &aRel)
{
    // Converted before the gate is asked, so the conversion runs even when nothing will be drawn.
    const auto s = Opt(aStart), e = Opt(aEnd), r = Opt(aRel);
    if (CanDraw())
        Guard("DCircle", [&] { S().DCircle(x1, y1, Radio, lColor, s, e, r); });
}

void SurfaceObject::DPolygon(const QVariantList &lpPoints, qint32 lCount, qint32 hColor)
{
    std::vector<int32_t> pts;
    pts.reserve(size_t(lpPoints.size()));
    // Each entry is one coordinate, not one point: a triangle takes six entries, x and y in turn.
    for (const QVariant &v : lpPoints)
        pts.push_back(Dispatch::convert(v, QMetaType::fromType<qint32>()).toInt());
    if (CanDraw())
        Guard("DPolygon", [&] { S().DPolygon(pts, lCount, hColor); });
}

void SurfaceObject::DPrint(const QString &sText)
{
    if (CanDraw())
        Guard("DPrint", [&] { S().DPrint(sText); });
}

float SurfaceObject::TextWidth(const QString &sText) const
{
    return Guard("TextWidth", [&] { return S().TextWidth(sText); });
}

float SurfaceObject::TextHeight(const QString &sText) const
{
    return Guard("TextHeight", [&] { return S().TextHeight(sText); });
}

// Makes the getter and setter of one property. Both report the getter's name on a refusal, so a
// failing setDrawWidth answers 438 for "DrawWidth". The T(...) cast brings the surface's own type
// to the one the property declares.
#define RF_SURFACE_MEMBER(T, Get, Set)                                        \
    T SurfaceObject::Get() const                                              \
    {                                                                         \
        return Guard(#Get, [&] { return T(S().Get()); });                     \
    }                                                                         \
    void SurfaceObject::Set(T v)                                              \
    {                                                                         \
        Guard(#Get, [&] { S().Set(v); });                                     \
    }

RF_SURFACE_MEMBER(int, DrawWidth, setDrawWidth)
RF_SURFACE_MEMBER(int, DrawStyle, setDrawStyle)
RF_SURFACE_MEMBER(qint32, FillColor, setFillColor)
RF_SURFACE_MEMBER(int, FillStyle, setFillStyle)
RF_SURFACE_MEMBER(float, CurrentX, setCurrentX)
RF_SURFACE_MEMBER(float, CurrentY, setCurrentY)
RF_SURFACE_MEMBER(qint32, ForeColor, setForeColor)
RF_SURFACE_MEMBER(float, FontSize, setFontSize)
RF_SURFACE_MEMBER(bool, FontBold, setFontBold)
RF_SURFACE_MEMBER(bool, FontItalic, setFontItalic)
RF_SURFACE_MEMBER(bool, FontUnderline, setFontUnderline)
RF_SURFACE_MEMBER(bool, FontStrikethru, setFontStrikethru)
RF_SURFACE_MEMBER(bool, FontTransparent, setFontTransparent)

#undef RF_SURFACE_MEMBER

QString SurfaceObject::FontName() const
{
    return Guard("FontName", [&] { return S().FontName(); });
}

void SurfaceObject::setFontName(const QString &v)
{
    // The error carries the property's name, as in the setters made by the macro.
    Guard("FontName", [&] { S().setFontName(v); });
}

float SurfaceObject::ScaleWidth() const
{
    // The gate is not asked, so the measure stays readable while drawing is shut off.
    return Guard("ScaleWidth", [&] { return S().ScaleWidth(); });
}

float SurfaceObject::ScaleHeight() const
{
    return Guard("ScaleHeight", [&] { return S().ScaleHeight(); });
}

} // namespace rf
