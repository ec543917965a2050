// The mouse and the keys on the page and on the boxes. A press on the empty
// page starts a rubber band (or, with the middle button, a pan); a press on
// a box selects it, makes it current, completes the link command and starts
// a drag or a resize; moves drag the selected boxes with grid, axis locks
// and the magnet; a release ends the drag with one redraw.
#include "app/page_input.h"

#include "app/box_control.h"
#include "app/canvas_shape.h"
#include "app/page_input_host.h"
#include "app/page_widget.h"
#include "model/document.h"
#include "model/editing.h"
#include "model/hyperlink.h"
#include "model/interaction.h"
#include "platform/notices.h"
#include "platform/rounding.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <functional>

namespace {

constexpr float kTw = rf::kTwipsPerPixel;
constexpr int kMiddle = 4;
constexpr int kLeft = 1;
constexpr float kAutoScrollStep = 600;  // twips per tick of DocDrag
constexpr float kPageShadow = 240;      // twips right of and below the page

CanvasShape *Shape(QWidget *w)
{
    return static_cast<CanvasShape *>(w);
}

// Runs `paint` when a widget paints, after its background and before its
// own paint event, without subclassing the widget.
class PaintHook : public QObject
{
public:
    PaintHook(QWidget *target, std::function<void()> paint) : QObject(target), m_paint(std::move(paint))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Q_UNUSED(watched);
        if (event->type() == QEvent::Paint)
            m_paint();
        return false;
    }

private:
    std::function<void()> m_paint;
};

} // namespace

// ----------------------------------------------------------------- set-up

PageInput::PageInput(rf::Document &doc, PageInputHost &host, PageWidget *page, QTimer *docDrag)
    : QObject(page), m_doc(doc), m_host(host), m_page(page), m_docDrag(docDrag)
{
    setObjectName(QStringLiteral("PageInput"));
    // The band and the guide lines: dotted, inverting, mouse-transparent.
    QList<QObject *> old;
    for (QObject *o : page->children()) {
        const QString n = o->objectName();
        if (n == QLatin1String("sele") || n == QLatin1String("mgline(0)") || n == QLatin1String("mgline(1)"))
            old << o;
    }
    qDeleteAll(old);
    m_seleShape = new CanvasShape(CanvasShape::ShapeControl, QStringLiteral("sele"), page);
    Shape(m_seleShape)->setShape(CanvasShape::kRoundedRectangle);
    for (int i = 0; i < 2; ++i)
        m_mgline[i] = new CanvasShape(CanvasShape::LineControl, QStringLiteral("mgline(%1)").arg(i), page);

    connect(page, &PageWidget::mouseDown, this, &PageInput::PageMouseDown);
    connect(page, &PageWidget::mouseMove, this, &PageInput::PageMouseMove);
    connect(page, &PageWidget::MouseUp, this, &PageInput::PageMouseUp);
    connect(page, &PageWidget::KeyDown, this, &PageInput::PageKeyDown);
    if (m_docDrag)
        connect(m_docDrag, &QTimer::timeout, this, &PageInput::DocDragTick);
    m_shadowPainter = new PaintHook(m_host.ClientArea(), [this] { PaintPageShadow(); });
}

PageInput::~PageInput()
{
    // The hook lives on the window's surface, which may outlive the page.
    delete m_shadowPainter;
}

void PageInput::PaintPageShadow()
{
    if (!m_pageShadow)
        return;
    QPainter p(m_host.ClientArea());
    const QRect r(rf::CInt(m_pageShadowRect[0] / kTw), rf::CInt(m_pageShadowRect[1] / kTw),
                  rf::CInt(m_pageShadowRect[2] / kTw), rf::CInt(m_pageShadowRect[3] / kTw));
    p.fillRect(r, QColor(128, 128, 128));
}

void PageInput::ClearPageShadow()
{
    if (!m_pageShadow)
        return;
    m_pageShadow = false;
    m_host.ClientArea()->update();
}

// ------------------------------------------------------------------- page

void PageInput::PageMouseDown(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift);
    if (Button == kMiddle) {
        m_panning = true;
        const QPoint at = m_page->mapToGlobal(QPoint(rf::CInt(X / kTw), rf::CInt(Y / kTw)));
        m_panDownX = at.x();
        m_panDownY = at.y();
        m_panVValue = m_host.VScroll()->value();
        m_panHValue = m_host.HScroll()->value();
        m_host.PanPointer(true);
        return;
    }
    m_bandX = X;
    m_bandY = Y;
    m_banding = true;
    if (m_docDrag)
        m_docDrag->start();
}

void PageInput::PageMouseMove(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    m_host.SetPointerImage(PageInputHost::PointerImage::Normal);
    if (m_banding) {
        const rf::BandRect r = rf::BandFromPoints(m_bandX, m_bandY, X, Y);
        Shape(m_seleShape)->SetRect(float(r.Left), float(r.Top), float(r.Width), float(r.Height));
        m_seleShape->show();
        m_seleShape->raise();
    }
    if (m_panning) {
        // The cursor on the screen: the page moves under it while panning.
        const QPoint at = m_page->mapToGlobal(QPoint(rf::CInt(X / kTw), rf::CInt(Y / kTw)));
        const auto follow = [](QScrollBar *bar, int start, int travel) {
            const qint64 v = qint64(start) + travel;
            bar->setValue(v > bar->maximum() ? bar->maximum() : (v < bar->minimum() ? bar->minimum() : int(v)));
        };
        follow(m_host.HScroll(), m_panHValue, m_panDownX - at.x());
        follow(m_host.VScroll(), m_panVValue, m_panDownY - at.y());
    }
}

void PageInput::PageMouseUp(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift);
    const bool wasBanding = m_banding;
    m_seleShape->hide();
    m_banding = false;
    if (m_docDrag)
        m_docDrag->stop();
    if (m_panning) {
        // The page's drop shadow on the window, behind the page.
        m_pageShadow = true;
        m_pageShadowRect[0] = m_host.ContLeft() + kPageShadow;
        m_pageShadowRect[1] = m_host.ContTop() + kPageShadow;
        m_pageShadowRect[2] = m_doc.ContWidth();
        m_pageShadowRect[3] = m_doc.ContHeight();
        m_host.ClientArea()->update();
    }
    m_panning = false;
    if (Button == kMiddle) {
        m_host.PanPointer(false);
        return;
    }
    // A release that no press on the page began changes nothing.
    if (!wasBanding)
        return;
    rf::Document &doc = m_doc;
    if (X == m_bandX && Y == m_bandY) {
        // A click on the empty page: link mode stays armed, no redraw.
        doc.QuitarSele();
        return;
    }
    // The band as the release leaves it (the last move may not have been
    // seen at this very point).
    const rf::BandRect r = rf::BandFromPoints(m_bandX, m_bandY, X, Y);
    Shape(m_seleShape)->SetRect(float(r.Left), float(r.Top), float(r.Width), float(r.Height));
    m_host.BandedBoxes() = rf::SeleccionarBanda(doc, r);
    if (m_host.LinkMode()) {
        rf::LigarMulti(doc, m_host.BandedBoxes(), m_host.LinkSource(), true);
        m_host.SetLinkMode(false);
        m_host.Redraw(rf::kRedrawOrdinary);
    }
}

void PageInput::PageKeyDown(int KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    m_host.CuadroKeyEvent(KeyCode);
}

void PageInput::DocDragTick()
{
    // Against an edge of the window the page moves by itself; the band
    // keeps its anchor on the page and follows at the next mouse move.
    const QPoint c = QCursor::pos();
    const QRect outer = m_host.FrameGeometry();
    const QScrollBar *vs = m_host.VScroll();
    const QScrollBar *hs = m_host.HScroll();
    float left = m_host.ContLeft();
    float top = m_host.ContTop();
    if (c.x() > outer.left() + outer.width() - vs->width())
        left -= kAutoScrollStep;
    if (c.x() < outer.left() + vs->width())
        left += kAutoScrollStep;
    if (c.y() > outer.top() + outer.height() - hs->height())
        top -= kAutoScrollStep;
    if (c.y() < outer.top() + m_host.ToolbarHeight())
        top += kAutoScrollStep;
    if (left != m_host.ContLeft() || top != m_host.ContTop())
        m_host.MoveCont(left, top);
}

// ------------------------------------------------------------------ magnet

void PageInput::ShowMagnet(bool VoH, bool snapped, int nearest, double target)
{
    const int axis = VoH ? 1 : 0;
    QWidget *line = m_mgline[axis];
    if (snapped) {
        if (qzmBox *b = m_host.Box(nearest))
            b->Mark(true);
        line->show();
        line->raise();
        if (VoH)
            Shape(line)->SetLine(0, float(target), m_page->ScaleWidth(), float(target));
        else
            Shape(line)->SetLine(float(target), 0, float(target), m_page->ScaleHeight());
        m_snapBoxes[axis] = nearest;
    } else {
        line->hide();
        if (qzmBox *b = m_host.Box(nearest))
            b->Mark(false);
    }
}

// ------------------------------------------------------------------ boxes

void PageInput::BoxMouseDown(int Index, int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift);
    rf::Document &doc = m_doc;
    if (!doc.IsValidIndex(Index))
        return;
    // Several boxes selected before this press: in link mode each of the
    // banded boxes becomes a parent of the pressed one.
    bool multiLinked = false;
    if (doc.HayMultiSele() && m_host.LinkMode()) {
        rf::LigarMulti(doc, m_host.BandedBoxes(), Index, false);
        multiLinked = true;
    }
    doc.SetBoxValue(Index, rf::BoxProp::BorderStyle, 1);
    doc.SetCuadrosel(Index);

    if (Button == kLeft) {
        m_draggingBoxes = true;
        m_dragMoved = false;
        m_downX = X;
        m_downY = Y;
    } else {
        // Any other button: a fresh box dialog for the pressed box.
        m_host.OpenBoxDialog();
    }
    if (m_host.LinkMode() && !multiLinked)
        rf::Ligar(doc, m_host.LinkSource(), Index);
    if (rf::InResizeCorner(doc.Box(Index), X, Y)) {
        m_resizingBox = true;
        m_draggingBoxes = false;
    }
    if (doc.Facil)
        doc.LsSp = Shape(m_seleShape)->Shape();
    // The font bar shows the pressed box's font without applying it.
    m_host.ShowBoxFont(Index);
    m_host.SetLinkMode(false);
}

void PageInput::BoxMouseMove(int Index, int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Button);
    rf::Document &doc = m_doc;
    if (!doc.IsValidIndex(Index))
        return;
    if (m_draggingBoxes) {
        if (X != m_downX || Y != m_downY)
            m_dragMoved = true;
        const rf::DragResult r = rf::ArrastrarCuadros(doc, Index, X - m_downX, Y - m_downY, Shift, m_host.MagnetOn());
        if (r.magnet) {
            ShowMagnet(false, r.horizontal.snapped, r.horizontal.nearest, r.horizontal.target);
            ShowMagnet(true, r.vertical.snapped, r.vertical.nearest, r.vertical.target);
        }
        if (doc.Facil) {
            const rf::BandRect c = rf::EasyCircle(doc, Index);
            CanvasShape *sele = Shape(m_seleShape);
            sele->setShape(CanvasShape::kCircle);
            sele->SetRect(float(c.Left), float(c.Top), float(c.Width), float(c.Height));
            sele->show();
            sele->raise();
        }
    }
    if (m_resizingBox)
        rf::RedimensionarCuadro(doc, Index, X, Y);
    if (m_draggingBoxes || m_resizingBox) {
        m_host.ComprobarEspacio();
        // The live redraw, only now and then while the boxes move.
        if (rf::LiveRedrawDue(doc.Box(doc.cuadrosel()).Left)) {
            // The redraw clears the page itself, once.
            if (doc.Facil)
                rf::LigarFacil(doc);
            m_host.Redraw(rf::kRedrawDragLive);
        }
    }
    m_host.SetPointerImage(rf::InResizeCorner(doc.Box(Index), X, Y) ? PageInputHost::PointerImage::Resize
                                                                    : PageInputHost::PointerImage::Select);
}

void PageInput::BoxMouseUp(int Index, int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    rf::Document &doc = m_doc;
    {
        // The release ends in a full redraw: the boxes changed here (every
        // box, when the selection is cleared) leave their page and faces to it.
        const rf::Document::RedrawFollows redrawFollows(doc);
        m_mgline[0]->hide();
        m_mgline[1]->hide();
        // The boxes last snapped to may be gone since.
        for (int i : m_snapBoxes)
            if (qzmBox *b = m_host.Box(i))
                b->Mark(false);
        if (doc.Facil) {
            rf::LigarFacil(doc);
            Shape(m_seleShape)->setShape(doc.LsSp.isValid() ? doc.LsSp.toInt() : CanvasShape::kRoundedRectangle);
            m_seleShape->hide();
        }
        // A box dragged above or left of the page could not be scrolled to:
        // the dragged group comes back onto the page, keeping its layout.
        if (m_draggingBoxes && m_dragMoved)
            rf::TraerArrastradosALaPagina(doc);
        m_dragMoved = false;
        if (doc.HayMultiSele()) {
            // After a press and release on a box, that box alone is selected.
            doc.QuitarSele();
            if (doc.IsValidIndex(Index))
                doc.SetBoxValue(Index, rf::BoxProp::BorderStyle, 1);
        }
        m_draggingBoxes = false;
        m_resizingBox = false;
    }
    m_host.Redraw(rf::kRedrawDragEnd);
    if (m_host.PageGrowth() != 0) {
        KeepInView(Index);
        m_host.PageGrowth() = 0;
    }
}

void PageInput::KeepInView(int Index)
{
    // A drag that grew the page ends with the grown end in view. Only a bar
    // that scrolls moves: a disabled one has nothing to scroll.
    const int growth = m_host.PageGrowth();
    QScrollBar *hs = m_host.HScroll();
    QScrollBar *vs = m_host.VScroll();
    if ((growth == 2 || growth == 3) && hs->isEnabled())
        hs->setValue(hs->maximum());
    if ((growth == 1 || growth == 3) && vs->isEnabled())
        vs->setValue(vs->maximum());
    Q_UNUSED(Index);
}

void PageInput::BoxKeyDown(int Index, int KeyCode, int Shift)
{
    Q_UNUSED(Index);
    Q_UNUSED(Shift);
    m_host.CuadroKeyEvent(KeyCode);
}

void PageInput::BoxDblClick(int Index)
{
    const std::unique_ptr<rf::EditingHost> h = m_host.MakeEditingHost();
    const rf::SystemHyperlinkEnvironment env;
    const rf::HyperlinkStep step = rf::CuadroDblClick(m_doc, *h, Index, env);
    // The window asks what the link needs, then the link goes on with the
    // answer; the messages follow when the host goes.
    if (step.question)
        rf::SeguirHyperlink(*h, step, rf::Ask(*step.question, m_host.MessageParent()));
}
