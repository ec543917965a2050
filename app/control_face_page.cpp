// The control face's members of the page `cont`: the screen surface's pen
// and position, the page's back colour and raster mode, and Line, Circle
// and PSet drawn on the page.
#include "app/control_face_members.h"

#include "app/main_window.h"
#include "app/page_widget.h"
#include "graphics/cont.h"
#include "graphics/surface.h"
#include "platform/rounding.h"

#include <QImage>
#include <QPainter>

#include <optional>

namespace rf::face {

namespace {

PageWidget *Page(QObject *o)
{
    return qobject_cast<PageWidget *>(o);
}

// The screen surface over the page `cont`, from the main window it lies in.
clsCont *PageSurface(QObject *o)
{
    // Gives nullptr when the object is not a page or its top-level window is not the main form.
    // The drawing members turn that into error 91.
    PageWidget *page = Page(o);
    Form1 *form = page ? qobject_cast<Form1 *>(page->window()) : nullptr;
    return form ? form->cCont() : nullptr;
}

// The page's raster mode of the pen, 1 to 16 (13 copy pen).
int DrawModeOf(QObject *o)
{
    // The mode is kept on the page object as a dynamic property, written by the DrawMode member
    // below. Until it is first set, the page counts as copy pen.
    const QVariant v = o->property("rfDrawMode");
    return v.isValid() ? v.toInt() : 13;
}

// The binary raster operations 1..16 as composition modes; nullopt for
// 11 (no operation), 1 and 16 draw black and white.
std::optional<QPainter::CompositionMode> RasterMode(int mode)
{
    // These modes combine pen and page bit by bit. In mode 7 a white pen (FFFFFF) over blue
    // (0000FF) leaves yellow (FFFF00), and the same stroke again brings the blue back.
    switch (mode) {
    case 2: return QPainter::RasterOp_NotSourceAndNotDestination;  // not merge pen
    case 3: return QPainter::RasterOp_NotSourceAndDestination;     // mask not pen
    case 4: return QPainter::RasterOp_NotSource;                   // not copy pen
    case 5: return QPainter::RasterOp_SourceAndNotDestination;     // mask pen not
    case 6: return QPainter::RasterOp_NotDestination;              // invert
    case 7: return QPainter::RasterOp_SourceXorDestination;        // xor pen
    case 8: return QPainter::RasterOp_NotSourceOrNotDestination;   // not mask pen
    case 9: return QPainter::RasterOp_SourceAndDestination;        // mask pen
    case 10: return QPainter::RasterOp_NotSourceXorDestination;    // not xor pen
    case 12: return QPainter::RasterOp_NotSourceOrDestination;     // merge not pen
    case 14: return QPainter::RasterOp_SourceOrNotDestination;     // merge pen not
    case 15: return QPainter::RasterOp_SourceOrDestination;        // merge pen
    default: return QPainter::CompositionMode_SourceOver;          // 1, 13, 16
    }
}

// Draws with the page's pen in a raster mode other than copy pen (the
// screen surface draws in copy-pen mode only).
void DrawRaster(PageWidget *page, clsCont &s, const std::function<void(QPainter &, const QPen &)> &draw)
{
    const int mode = DrawModeOf(page);
    // Mode 11 leaves the page as it is, so it returns before the image is converted or a painter
    // is opened.
    if (mode == 11)
        return;
    // A reference to the image the page hands out, so a conversion here replaces that image. It
    // has to happen before the painter starts, because an image must not be replaced while it is
    // being painted on.
    QImage &img = page->Image();
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32
        && img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    p.setCompositionMode(*RasterMode(mode));
    // The colour starts as the surface's pen colour. Modes 1 and 16 swap it for black or white,
    // which is what makes them differ from plain copying.
    QColor c = OleColorToQColor(s.ForeColor());
    if (mode == 1)
        c = Qt::black;
    else if (mode == 16)
        c = Qt::white;
    QPen pen(c, s.DrawWidth());
    draw(p, pen);
}

QVariant PageLine(QObject *o, const QVariantList &a)
{
    PageWidget *page = Page(o);
    clsCont *s = PageSurface(o);
    if (!s)
        throw Err(91, "Object variable or With block variable not set", QStringLiteral("Line"));
    // The table row for Line asks for at least 4 arguments and the face checks that before
    // calling, so these four can be read without a size test.
    const float x1 = Conv<float>(a[0]), y1 = Conv<float>(a[1]), x2 = Conv<float>(a[2]),
                y2 = Conv<float>(a[3]);
    // An invalid variant in the colour's place counts as left out, so a caller can give a style
    // and still draw in the pen colour.
    const qint32 color = a.size() > 4 && a[4].isValid() ? Conv<qint32>(a[4]) : s->ForeColor();
    const QString style = a.size() > 5 ? Conv<QString>(a[5]).toUpper() : QString();
    // Checked before anything is drawn, so an unknown style leaves the page untouched. The text
    // was put in upper case above, so "bf" works like "BF".
    if (!style.isEmpty() && style != QLatin1String("B") && style != QLatin1String("BF"))
        throw Err(5, "Invalid procedure call or argument", QStringLiteral("Line"));
    // Copy pen goes to the screen surface, which is given the coordinates as they came. The other
    // modes paint on the page's image in pixels, so twips are divided first: 300 twips become 20
    // pixels.
    if (DrawModeOf(page) == 13) {
        s->DLine(x1, y1, x2, y2, color, style);
    } else {
        DrawRaster(page, *s, [&](QPainter &p, QPen pen) {
            // In modes 1 and 16 the black or white set by DrawRaster must stay, so the colour
            // argument is passed over.
            pen.setColor(DrawModeOf(page) == 1 || DrawModeOf(page) == 16 ? pen.color() : OleColorToQColor(color));
            p.setPen(pen);
            const QPointF a1(x1 / kTwipsPerPixel, y1 / kTwipsPerPixel), a2(x2 / kTwipsPerPixel, y2 / kTwipsPerPixel);
            // The two points may be any opposite corners. Normalizing turns a rectangle of
            // negative width or height, as from (20, 20) to (5, 5), into the one from (5, 5) to
            // (20, 20).
            if (style == QLatin1String("BF"))
                p.fillRect(QRectF(a1, a2).normalized(), pen.color());
            else if (style == QLatin1String("B"))
                p.drawRect(QRectF(a1, a2).normalized());
            else
                p.drawLine(a1, a2);
        });
        // The painter does not know the surface's current point, so it is moved to the line's end
        // here. This also happens in mode 11, where nothing is drawn.
        s->setCurrentX(x2);
        s->setCurrentY(y2);
    }
    // Painting on the image does not repaint the widget by itself; this asks for it.
    page->update();
    return QVariant();
}

QVariant PageCircle(QObject *o, const QVariantList &a)
{
    PageWidget *page = Page(o);
    clsCont *s = PageSurface(o);
    if (!s)
        throw Err(91, "Object variable or With block variable not set", QStringLiteral("Circle"));
    const float x = Conv<float>(a[0]), y = Conv<float>(a[1]), r = Conv<float>(a[2]);
    const qint32 color = a.size() > 3 && a[3].isValid() ? Conv<qint32>(a[3]) : s->ForeColor();
    // Reads an optional trailing argument. One that is absent or invalid becomes nullopt and not
    // 0, so the surface can tell a value left out from a real zero.
    auto opt = [&](int i) -> std::optional<double> {
        if (a.size() <= i || !a[i].isValid())
            return std::nullopt;
        return Conv<double>(a[i]);
    };
    if (DrawModeOf(page) == 13) {
        s->DCircle(x, y, r, color, opt(4), opt(5), opt(6));
    } else {
        DrawRaster(page, *s, [&](QPainter &p, QPen pen) {
            pen.setColor(DrawModeOf(page) == 1 || DrawModeOf(page) == 16 ? pen.color() : OleColorToQColor(color));
            p.setPen(pen);
            // The radius is in twips like the centre and is used for both axes: 150 twips give a
            // circle 10 pixels in radius.
            const double rp = r / kTwipsPerPixel;
            p.drawEllipse(QPointF(x / kTwipsPerPixel, y / kTwipsPerPixel), rp, rp);
        });
    }
    page->update();
    return QVariant();
}

QVariant PagePSet(QObject *o, const QVariantList &a)
{
    PageWidget *page = Page(o);
    clsCont *s = PageSurface(o);
    if (!s)
        throw Err(91, "Object variable or With block variable not set", QStringLiteral("PSet"));
    const float x = Conv<float>(a[0]), y = Conv<float>(a[1]);
    const qint32 color = a.size() > 2 && a[2].isValid() ? Conv<qint32>(a[2]) : s->ForeColor();
    // Points go through the image in every mode, copy pen included, unlike lines and circles,
    // which leave copy pen to the surface.
    DrawRaster(page, *s, [&](QPainter &p, QPen pen) {
        if (DrawModeOf(page) == 13)
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        pen.setColor(DrawModeOf(page) == 1 || DrawModeOf(page) == 16 ? pen.color() : OleColorToQColor(color));
        p.setPen(pen);
        p.drawPoint(QPointF(x / kTwipsPerPixel, y / kTwipsPerPixel));
    });
    s->setCurrentX(x);
    s->setCurrentY(y);
    page->update();
    return QVariant();
}

// A member of the screen surface read and written through the page.
template <typename T>
Member SurfaceMember(const char *name, T (clsSurface::*get)() const, void (clsSurface::*set)(T))
{
    // The row applies to any page, even one without a surface. Such a page then gets error 91
    // instead of the answer that the member is unknown.
    Member m{name, [](QObject *o) { return Page(o) != nullptr; }, {}, {}, {}, 0, 0};
    // The lambda keeps the bare `name` pointer, so the text must outlive the table; the string
    // literals passed below do.
    m.get = [get, name](QObject *o) -> QVariant {
        clsCont *s = PageSurface(o);
        if (!s)
            throw Err(91, "Object variable or With block variable not set", QString::fromLatin1(name));
        return QVariant::fromValue((s->*get)());
    };
    m.set = [set, name](QObject *o, const QVariant &v) {
        clsCont *s = PageSurface(o);
        if (!s)
            throw Err(91, "Object variable or With block variable not set", QString::fromLatin1(name));
        (s->*set)(Conv<T>(v));
    };
    return m;
}

} // namespace

void AddPageMembers(std::vector<Member> &t)
{
    t.push_back(SurfaceMember<int>("DrawWidth", &clsSurface::DrawWidth, &clsSurface::setDrawWidth));
    t.push_back(SurfaceMember<int>("DrawStyle", &clsSurface::DrawStyle, &clsSurface::setDrawStyle));
    t.push_back(SurfaceMember<int32_t>("FillColor", &clsSurface::FillColor, &clsSurface::setFillColor));
    t.push_back(SurfaceMember<int>("FillStyle", &clsSurface::FillStyle, &clsSurface::setFillStyle));
    t.push_back(SurfaceMember<int32_t>("ForeColor", &clsSurface::ForeColor, &clsSurface::setForeColor));
    t.push_back(SurfaceMember<float>("CurrentX", &clsSurface::CurrentX, &clsSurface::setCurrentX));
    t.push_back(SurfaceMember<float>("CurrentY", &clsSurface::CurrentY, &clsSurface::setCurrentY));
    // BackColor and DrawMode belong to the page itself and do not go through the surface, so they
    // also work on a page outside the main form.
    auto isPage = [](QObject *o) { return Page(o) != nullptr; };
    t.push_back(Prop(
        "BackColor", isPage, [](QObject *o) -> QVariant { return Page(o)->BackColor(); },
        [](QObject *o, const QVariant &v) {
            // Setting the back colour clears what is drawn on the page.
            Page(o)->setBackColor(Conv<qint32>(v));
            Page(o)->Cls();
        }));
    t.push_back(Prop(
        "DrawMode", isPage, [](QObject *o) -> QVariant { return DrawModeOf(o); },
        [](QObject *o, const QVariant &v) {
            const int m = Conv<int>(v);
            // Refusing other values here keeps the stored mode within 1 to 16, the range the
            // drawing code chooses from.
            if (m < 1 || m > 16)
                throw Err(380, "Invalid property value", QStringLiteral("DrawMode"));
            o->setProperty("rfDrawMode", m);
        }));
    t.push_back(Method("Line", isPage, PageLine, 4, 6));
    // The 7 are the centre, the radius, the colour and the three optional values that PageCircle
    // hands to the surface.
    t.push_back(Method("Circle", isPage, PageCircle, 3, 7));
    t.push_back(Method("PSet", isPage, PagePSet, 2, 3));
}

} // namespace rf::face
