// Form1: the mouse and the keys on the page and on the boxes. A press on
// the empty page starts a rubber band (or, with the middle button, a pan);
// a press on a box selects it, makes it current, completes the link command
// and starts a drag or a resize; moves drag the selected boxes with grid,
// axis locks and the magnet; a release ends the drag with one redraw.
//
// The geometry (band, snapping, magnet, resizing) is app/core/interaction;
// these handlers keep the widgets in step: the band shape `sele`, the guide
// lines `mgline(0)` and `mgline(1)`, the marks of the boxes and the pointer.
#include "app/box_control.h"
#include "app/box_edit_dialog.h"
#include "app/canvas_shape.h"
#include "model/hyperlink.h"
#include "model/interaction.h"
#include "app/form_editing.h"
#include "app/main_window.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "platform/dispatch.h"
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

void Form1::InstallCanvasInput()
{
    // The band and the guide lines: dotted, inverting, mouse-transparent.
    QList<QObject *> old;
    for (QObject *o : m_cont->children()) {
        const QString n = o->objectName();
        if (n == QLatin1String("sele") || n == QLatin1String("mgline(0)") || n == QLatin1String("mgline(1)"))
            old << o;
    }
    qDeleteAll(old);
    m_seleShape = new CanvasShape(CanvasShape::ShapeControl, QStringLiteral("sele"), m_cont);
    Shape(m_seleShape)->setShape(CanvasShape::kRoundedRectangle);
    for (int i = 0; i < 2; ++i)
        m_mgline[i] = new CanvasShape(CanvasShape::LineControl, QStringLiteral("mgline(%1)").arg(i), m_cont);

    connect(m_cont, &PageWidget::mouseDown, this, &Form1::cont_MouseDown);
    connect(m_cont, &PageWidget::mouseMove, this, &Form1::cont_MouseMove);
    connect(m_cont, &PageWidget::MouseUp, this, &Form1::cont_MouseUp);
    connect(m_cont, &PageWidget::KeyDown, this, &Form1::cont_KeyDown);
    connect(m_docDrag, &QTimer::timeout, this, &Form1::DocDrag_Timer);
    m_formSurface = new PaintHook(m_client, [this] { PaintFormSurface(); });
}

void Form1::PaintFormSurface()
{
    if (!m_formShadow)
        return;
    QPainter p(m_client);
    const QRect r(rf::CInt(m_formShadowRect[0] / kTw), rf::CInt(m_formShadowRect[1] / kTw),
                  rf::CInt(m_formShadowRect[2] / kTw), rf::CInt(m_formShadowRect[3] / kTw));
    p.fillRect(r, QColor(128, 128, 128));
}

// ------------------------------------------------------------------- page

void Form1::cont_MouseDown(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift);
    if (Button == kMiddle) {
        m_panning = true;
        const QPoint at = m_cont->mapToGlobal(QPoint(rf::CInt(X / kTw), rf::CInt(Y / kTw)));
        m_panDownX = at.x();
        m_panDownY = at.y();
        m_panVValue = m_vs->value();
        m_panHValue = m_hs->value();
        setMousePointer(vbSizeAll);
        return;
    }
    m_bandX = X;
    m_bandY = Y;
    m_banding = true;
    m_docDrag->start();
}

void Form1::cont_MouseMove(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    setCustomPointerImage(ImagenPuntero::normalcur);
    if (m_banding) {
        const rf::BandRect r = rf::BandFromPoints(m_bandX, m_bandY, X, Y);
        Shape(m_seleShape)->SetRect(float(r.Left), float(r.Top), float(r.Width), float(r.Height));
        m_seleShape->show();
        m_seleShape->raise();
    }
    if (m_panning) {
        // The cursor on the screen: the page moves under it while panning.
        const QPoint at = m_cont->mapToGlobal(QPoint(rf::CInt(X / kTw), rf::CInt(Y / kTw)));
        const auto follow = [](QScrollBar *bar, int start, int travel) {
            const qint64 v = qint64(start) + travel;
            bar->setValue(v > bar->maximum() ? bar->maximum() : (v < bar->minimum() ? bar->minimum() : int(v)));
        };
        follow(m_hs, m_panHValue, m_panDownX - at.x());
        follow(m_vs, m_panVValue, m_panDownY - at.y());
    }
}

void Form1::cont_MouseUp(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift);
    const bool wasBanding = m_banding;
    m_seleShape->hide();
    m_banding = false;
    m_docDrag->stop();
    if (m_panning) {
        // The page's drop shadow on the window, behind the page.
        m_formShadow = true;
        m_formShadowRect[0] = m_contLeft + kPageShadow;
        m_formShadowRect[1] = m_contTop + kPageShadow;
        m_formShadowRect[2] = m_doc->ContWidth();
        m_formShadowRect[3] = m_doc->ContHeight();
        m_client->update();
    }
    m_panning = false;
    if (Button == kMiddle) {
        setMousePointer(vbCustom);
        return;
    }
    // A release that no press on the page began changes nothing.
    if (!wasBanding)
        return;
    if (X == m_bandX && Y == m_bandY) {
        // A click on the empty page: link mode stays armed, no redraw.
        m_doc->QuitarSele();
        return;
    }
    // The band as the release leaves it (the last move may not have been
    // seen at this very point).
    const rf::BandRect r = rf::BandFromPoints(m_bandX, m_bandY, X, Y);
    Shape(m_seleShape)->SetRect(float(r.Left), float(r.Top), float(r.Width), float(r.Height));
    m_bandedBoxes = rf::SeleccionarBanda(*m_doc, r);
    if (m_linkMode) {
        rf::LigarMulti(*m_doc, m_bandedBoxes, m_linkSource, true);
        m_linkMode = false;
        RedibujarTodo(nullptr, false, 0, false);
    }
}

void Form1::cont_KeyDown(int KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    CuadroKeyEvent(KeyCode);
}

void Form1::DocDrag_Timer()
{
    // Against an edge of the window the page moves by itself; the band
    // keeps its anchor on the page and follows at the next mouse move.
    const QPoint c = QCursor::pos();
    const QRect outer = frameGeometry();
    float left = m_contLeft;
    float top = m_contTop;
    if (c.x() > outer.left() + outer.width() - m_vs->width())
        left -= kAutoScrollStep;
    if (c.x() < outer.left() + m_vs->width())
        left += kAutoScrollStep;
    if (c.y() > outer.top() + outer.height() - m_hs->height())
        top -= kAutoScrollStep;
    if (c.y() < outer.top() + m_toolbar->height())
        top += kAutoScrollStep;
    if (left != m_contLeft || top != m_contTop)
        MoveCont(left, top);
}

// ------------------------------------------------------------------- keys

void Form1::CuadroKeyEvent(int KeyCode)
{
    FormEditingHost h(*this);
    rf::CuadroKeyEvent(*m_doc, h, KeyCode);
}

void Form1::cuadro_KeyDown(int Index, int KeyCode, int Shift)
{
    Q_UNUSED(Index);
    Q_UNUSED(Shift);
    CuadroKeyEvent(KeyCode);
}

// ------------------------------------------------------------------ magnet

void Form1::ShowMagnet(bool VoH, bool snapped, int nearest, double target)
{
    const int axis = VoH ? 1 : 0;
    QWidget *line = m_mgline[axis];
    if (snapped) {
        if (qzmBox *b = cuadro(nearest))
            b->Mark(true);
        line->show();
        line->raise();
        if (VoH)
            MoveLine(line, 0, float(target), m_cont->ScaleWidth(), float(target));
        else
            MoveLine(line, float(target), 0, float(target), m_cont->ScaleHeight());
        m_snapBoxes[axis] = nearest;
    } else {
        line->hide();
        if (qzmBox *b = cuadro(nearest))
            b->Mark(false);
    }
}

float Form1::NearestBorder(int Index, bool VoH, float XY)
{
    if (!m_doc->IsValidIndex(Index))
        return XY;
    const rf::MagnetSnap s = rf::NearestBorder(*m_doc, Index, VoH, XY);
    ShowMagnet(VoH, s.snapped, s.nearest, s.target);
    return float(s.result);
}

void Form1::MoveLine(QObject *ctl, float x1, float y1, float x2, float y2)
{
    if (auto *line = qobject_cast<CanvasShape *>(ctl))
        line->SetLine(x1, y1, x2, y2);
}

// ------------------------------------------------------------------ boxes

void Form1::cuadro_mouseDown(int Index, int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift);
    if (!m_doc->IsValidIndex(Index))
        return;
    // Several boxes selected before this press: in link mode each of the
    // banded boxes becomes a parent of the pressed one.
    bool multiLinked = false;
    if (m_doc->HayMultiSele() && m_linkMode) {
        rf::LigarMulti(*m_doc, m_bandedBoxes, Index, false);
        multiLinked = true;
    }
    m_doc->SetBoxValue(Index, rf::BoxProp::BorderStyle, 1);
    m_doc->SetCuadrosel(Index);

    if (Button == kLeft) {
        m_draggingBoxes = true;
        m_downX = X;
        m_downY = Y;
    } else {
        // Any other button: a fresh box dialog for the pressed box.
        BoxEditDialog::Abrir(*this);
    }
    if (m_linkMode && !multiLinked)
        rf::Ligar(*m_doc, m_linkSource, Index);
    if (rf::InResizeCorner(m_doc->Box(Index), X, Y)) {
        m_resizingBox = true;
        m_draggingBoxes = false;
    }
    if (m_doc->Facil)
        m_doc->LsSp = Shape(m_seleShape)->Shape();
    if (QWidget *ft = rf::Ventanas::Find(QStringLiteral("ft"))) {
        // The font bar shows the pressed box's font without applying it.
        const rf::BoxData &b = m_doc->Box(Index);
        rf::DispatchError error;
        rf::Dispatch::tryCall(ft, QStringLiteral("MostrarCuadro"),
                              {b.FontBold, b.FontItalic, b.FontUnderline, int(b.FontSize), b.ForeColor}, &error,
                              rf::CallKind::Method);
    }
    m_linkMode = false;
}

void Form1::cuadro_mouseMove(int Index, int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Button);
    if (!m_doc->IsValidIndex(Index))
        return;
    if (m_draggingBoxes) {
        const rf::DragResult r = rf::ArrastrarCuadros(*m_doc, Index, X - m_downX, Y - m_downY, Shift, m_magnetOn);
        if (r.magnet) {
            ShowMagnet(false, r.horizontal.snapped, r.horizontal.nearest, r.horizontal.target);
            ShowMagnet(true, r.vertical.snapped, r.vertical.nearest, r.vertical.target);
        }
        if (m_doc->Facil) {
            const rf::BandRect c = rf::EasyCircle(*m_doc, Index);
            CanvasShape *sele = Shape(m_seleShape);
            sele->setShape(CanvasShape::kCircle);
            sele->SetRect(float(c.Left), float(c.Top), float(c.Width), float(c.Height));
            sele->show();
            sele->raise();
        }
    }
    if (m_resizingBox)
        rf::RedimensionarCuadro(*m_doc, Index, X, Y);
    if (m_draggingBoxes || m_resizingBox) {
        ComprobarEspacio();
        // The live redraw, only now and then while the boxes move.
        if (rf::LiveRedrawDue(m_doc->Box(m_doc->cuadrosel()).Left)) {
            m_cont->Cls();
            if (m_doc->Facil)
                rf::LigarFacil(*m_doc);
            RedibujarTodo(nullptr, false, 98, false);
        }
    }
    setCustomPointerImage(rf::InResizeCorner(m_doc->Box(Index), X, Y) ? ImagenPuntero::resicon
                                                                      : ImagenPuntero::selicon);
}

void Form1::cuadro_MouseUp(int Index, int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    m_mgline[0]->hide();
    m_mgline[1]->hide();
    // The boxes last snapped to may be gone since.
    for (int i : m_snapBoxes)
        if (qzmBox *b = cuadro(i))
            b->Mark(false);
    if (m_doc->Facil) {
        rf::LigarFacil(*m_doc);
        Shape(m_seleShape)->setShape(m_doc->LsSp.isValid() ? m_doc->LsSp.toInt() : CanvasShape::kRoundedRectangle);
        m_seleShape->hide();
    }
    if (m_doc->HayMultiSele()) {
        // After a press and release on a box, that box alone is selected.
        m_doc->QuitarSele();
        if (m_doc->IsValidIndex(Index))
            m_doc->SetBoxValue(Index, rf::BoxProp::BorderStyle, 1);
    }
    m_draggingBoxes = false;
    m_resizingBox = false;
    RedibujarTodo(nullptr, false, 97, false);
    if (m_pageGrowth != 0) {
        // A drag that grew the page ends with the grown end in view.
        if (m_pageGrowth == 2 || m_pageGrowth == 3)
            m_hs->setValue(m_hs->maximum());
        if (m_pageGrowth == 1 || m_pageGrowth == 3)
            m_vs->setValue(m_vs->maximum());
        m_pageGrowth = 0;
    }
}

void Form1::cuadro_dblClick(int Index)
{
    FormEditingHost h(*this);
    rf::CuadroDblClick(*m_doc, h, Index);
}
