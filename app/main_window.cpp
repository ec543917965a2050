// Form1: the main window's controls, layout, scrolling and the faces of the
// document's boxes. Start-up and exit are in form_load.cpp, the full redraw
// in redraw.cpp.
#include "app/main_window.h"
#include "app/bar_host.h"  // the window owns its BarHost
#include "app/canvas_host.h"
#include "app/canvas_timers.h"
#include "windows/common_dialogs.h"
#include "docfile/document_file.h"
#include "export/flatten.h"
#include "render/redraw.h"

#include "app/box_control.h"
#include "app/box_edit_dialog.h"
#include "app/command_host.h"
#include "app/command_surface.h"
#include "app/dock_strip.h"
#include "model/document_convert.h"
#include "model/interaction.h"
#include "platform/hourglass.h"
#include "model/settings.h"
#include "app/icon_strip.h"
#include "app/link_list.h"
#include "app/canvas_shape.h"
#include "model/editing.h"
#include "app/page_input.h"
#include "app/page_input_host.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "app/window_host.h"
#include "app/window_controls.h"
#include "app/window_controls_host.h"
#include "controls/file_list_box.h"
#include "graphics/cont.h"
#include "graphics/surface.h"
#include "platform/rounding.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr float kTw = rf::kTwipsPerPixel;

// Twips to whole pixels, halves to even.
int Px(double twips)
{
    return rf::CInt(twips / kTw);
}

// What a box asks of the window (app/box_control.h).
class FormBoxHost final : public BoxHost
{
public:
    explicit FormBoxHost(Form1 &form) : m_form(form) {}

    rf::Document &Doc() override { return m_form.doc(); }
    QWidget *Window() override { return &m_form; }
    PageWidget *Page() override { return m_form.cont(); }
    rf::clsCont *PageSurface() override { return m_form.cont() ? m_form.cCont() : nullptr; }
    bool DrawFacesLater() override { return m_form.DrawFacesLater(); }
    bool PageShapesLater() override { return m_form.PageShapesLater(); }
    QRect PageViewRect() override { return m_form.PageViewRect(); }
    void DibujarFormaEnPagina(int sForma, qint32 sColor, float sx, float sy, float sWidth, float sHeight) override
    {
        m_form.DibujarForma(*m_form.cCont(), sForma, sColor, sx, sy, sWidth, sHeight);
    }
    void BoxMouseDown(int index, int Button, int Shift, float X, float Y) override
    {
        if (PageInput *in = m_form.pageInput())
            in->BoxMouseDown(index, Button, Shift, X, Y);
    }
    void BoxMouseMove(int index, int Button, int Shift, float X, float Y) override
    {
        if (PageInput *in = m_form.pageInput())
            in->BoxMouseMove(index, Button, Shift, X, Y);
    }
    void BoxMouseUp(int index, int Button, int Shift, float X, float Y) override
    {
        if (PageInput *in = m_form.pageInput())
            in->BoxMouseUp(index, Button, Shift, X, Y);
    }
    void BoxKeyDown(int index, int KeyCode, int Shift) override
    {
        if (PageInput *in = m_form.pageInput())
            in->BoxKeyDown(index, KeyCode, Shift);
    }
    void BoxDblClick(int index) override
    {
        if (PageInput *in = m_form.pageInput())
            in->BoxDblClick(index);
    }

private:
    Form1 &m_form;
};

} // namespace

Form1::Form1(FormServices &formServices, QWidget *parent)
    : QMainWindow(parent), services(formServices), m_doc(std::make_unique<rf::Document>())
{
    setObjectName(QStringLiteral("Form1"));
    // Plug-ins reach the toolkit's widgets through the control face of plug-ins.
    m_controlFace = MakeControlFace();
    m_controlFaceInstalled = std::make_unique<rf::DispatchFaceInstallation>(*m_controlFace);
    setWindowTitle(QStringLiteral("Ramifloxia 5"));
    resize(Px(9195), Px(7845));
    m_doc->AddObserver(this);
    // The services the lower layers ask of the window, handed down once.
    m_redrawHost = MakeFormRedrawHost(*this);
    m_flattenHost = MakeFormFlattenHost(*this);
    m_loadHost = MakeFormLoadHost(*this);
    m_windowHost = MakeFormWindowHost(*this);
    BuildControls();
    BuildMenus();
    SyncContGeometry();  // the page's picture first: the boxes paint on it
    SyncBoxes();
    // The page's mouse and keys, and the band and guide lines on it.
    m_inputHost = MakeFormPageInputHost(*this);
    m_input = new PageInput(*m_doc, *m_inputHost, m_cont, m_docDrag);
    // The dock strip reports its first size as soon as it exists.
    tbdock_SizeChanged();
    // The dock strip of the bars, then the menus, the tool bar's behaviour
    // and the canvas handlers, then the named windows.
    connect(new DockStrip(tbdock()), &DockStrip::SizeChanged, this, &Form1::tbdock_SizeChanged);
    rf::InstallCommandSurface(*m_doc, MakeFormCommandHost(*this), MakeFormCommandHost(*this), MakeFormCanvasHost(*this));
    InstallFormWindows();
}

Form1::~Form1()
{
    // The event filters and hooks that call back into this window go before
    // anything else: the child widgets destroyed after this body still send
    // events, and this window is no longer whole by then.
    if (m_client)
        m_client->removeEventFilter(this);
    delete m_input;
    m_input = nullptr;
    qDeleteAll(findChildren<CanvasHandlers *>(QString(), Qt::FindDirectChildrenOnly));
    // The box dialog watches the document: it goes first.
    qDeleteAll(findChildren<BoxEditDialog *>(QString(), Qt::FindDirectChildrenOnly));
    m_doc->RemoveObserver(this);
    // The boxes and the page go with the widgets; the surfaces first, as
    // they point into the page.
    if (m_cCont)
        m_cCont->Release();
}

void Form1::BuildControls()
{
    m_controlsHost = MakeFormControlsHost(*this);
    const WindowControls c = BuildWindowControls(*this, *m_doc, *this, *m_controlsHost);
    m_client = c.client;
    m_tbdock = c.tbdock;
    m_toolbar = c.toolbar;
    m_tool = c.tool;
    m_cuadrosel = c.cuadrosel;
    m_progreso = c.progreso;
    m_sep = c.sep;
    m_sep2 = c.sep2;
    m_sel = c.sel;
    m_icn = c.icn;
    m_file = c.file;
    m_pictemp = c.pictemp;
    m_vs = c.vs;
    m_hs = c.hs;
    m_cdragger = c.cdragger;
    m_cont = c.cont;
    m_lista = c.lista;
    m_sizeg = c.sizeg;
    m_timerFlash = c.timerFlash;
    m_docDrag = c.docDrag;
    m_cursorCheck = c.cursorCheck;
    m_copiaSeguridad = c.copiaSeguridad;
}

void Form1::BuildMenus()
{
    m_mFont = BuildWindowMenus(*this, *m_controlsHost);
}

QTimer *Form1::timer(const QString &name) const
{
    for (QTimer *t : {m_timerFlash, m_docDrag, m_cursorCheck, m_copiaSeguridad})
        if (t->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

qzmBox *Form1::cuadro(int index) const
{
    if (index < 0 || index >= int(m_cuadro.size()))
        return nullptr;
    return m_cuadro[size_t(index)];
}

rf::clsCont *Form1::cCont()
{
    if (!m_cCont)
        m_cCont = std::make_unique<rf::clsCont>(&m_cont->Image());
    return m_cCont.get();
}

float Form1::ClientWidth() const
{
    return float(m_client->width()) * kTw;
}

float Form1::ClientHeight() const
{
    return float(m_client->height()) * kTw;
}

QString Form1::cuadroselText() const
{
    return m_cuadrosel->text();
}

void Form1::setCuadroselText(const QString &text)
{
    m_cuadrosel->setText(text);
}

// ------------------------------------------------------------------ pointer

void Form1::setMousePointer(int v)
{
    m_pointer.setMousePointer(v);
}

void Form1::setCustomPointerImage(ImagenPuntero i)
{
    m_pointer.setCustomPointerImage(i);
}

// ------------------------------------------------------------------- layout

void Form1::Form_Resize()
{
    ResizeInterface();
    ComprobarScrolls(0);
}

void Form1::ResizeInterface()
{
    const float W = ClientWidth();
    const float H = ClientHeight();
    // Aligned controls follow the window's width.
    // Whether the strip is meant to show, also while the window itself is
    // still hidden (bars restored at start are laid out before the window
    // shows): the tool bar goes under the strip either way.
    const int dockH = m_tbdock->isHidden() ? 0 : m_tbdock->height();
    m_tbdock->setGeometry(0, 0, m_client->width(), m_tbdock->height());
    m_toolbar->setGeometry(0, dockH, m_client->width(), m_toolbar->height());

    const float vsW = float(m_vs->width()) * kTw;
    const float hsH = float(m_hs->height()) * kTw;
    // Each statement on its own: one that cannot be done is skipped.
    m_vs->move(m_vs->x(), Px(m_alturaBarras));
    m_vs->move(Px(W - vsW), m_vs->y());
    if (H - hsH - m_alturaBarras >= 0)
        m_vs->resize(m_vs->width(), Px(H - hsH - m_alturaBarras));
    if (H - hsH >= 0)
        m_hs->move(0, Px(H - hsH));
    if (W - vsW >= 0)
        m_hs->resize(Px(W - vsW), m_hs->height());
    m_sep->resize(Px(W), m_sep->height());
    m_sep2->resize(Px(W), m_sep2->height());
    const float progW = float(m_toolbar->width()) * kTw - float(m_progreso->x()) * kTw - 120;
    if (progW >= 0)
        m_progreso->resize(Px(progW), m_progreso->height());
    m_cdragger->move(m_client->width() - m_cdragger->width(), m_client->height() - m_cdragger->height());

    m_tbdock->raise();
    m_toolbar->raise();
    m_vs->raise();
    m_hs->raise();
    m_cdragger->raise();
}

void Form1::ComprobarScrolls(int flags)
{
    const float W = ClientWidth();
    const float H = ClientHeight();
    const float vsW = float(m_vs->width()) * kTw;
    const float hsH = float(m_hs->height()) * kTw;
    const float pageW = m_doc->ContWidth();
    const float pageH = m_doc->ContHeight();

    // A bar whose page fits has nothing to scroll: it goes back to 0 with
    // the page, or a position kept from a smaller window (or read from a
    // stale maximum) would leave the page out of sight with no bar to
    // bring it back.
    if (float(H - m_alturaBarras - hsH) >= pageH) {
        m_vs->setEnabled(false);
        m_vs->setMaximum(0);
    } else {
        m_vs->setMaximum(rf::CInt((pageH - H + hsH + m_alturaBarras) / kTw));
        m_vs->setEnabled(true);
        if (flags != 1)
            vs_Change();
    }
    if (float(W - vsW) >= pageW) {
        m_hs->setEnabled(false);
        m_hs->setMaximum(0);
    } else {
        m_hs->setMaximum(rf::CInt((pageW - W + vsW) / kTw));
        m_hs->setEnabled(true);
        if (flags != 1)
            hs_Change();
    }
}

void Form1::vs_Change()
{
    const int y = rf::CInt(m_alturaBarras / kTw - float(m_vs->value()));
    const int x = Px(m_contLeft);
    m_contLeft = float(x) * kTw;
    m_contTop = float(y) * kTw;
    SyncContGeometry();
}

void Form1::vs_Scroll()
{
    vs_Change();
}

void Form1::hs_Change()
{
    const int x = -m_hs->value();
    const int y = Px(m_contTop);
    m_contLeft = float(x) * kTw;
    m_contTop = float(y) * kTw;
    SyncContGeometry();
}

void Form1::hs_Scroll()
{
    hs_Change();
}

void Form1::MoveCont(float left, float top)
{
    m_contLeft = left;
    m_contTop = top;
    SyncContGeometry();
}

void Form1::SyncContGeometry()
{
    const QRect want(Px(m_contLeft), Px(m_contTop), Px(m_doc->ContWidth()), Px(m_doc->ContHeight()));
    if (m_cont->geometry() != want) {
        const bool resized = m_cont->size() != want.size();
        // A drop shadow painted beside the page no longer lies behind it.
        if (m_input)
            m_input->ClearPageShadow();
        m_cont->setGeometry(want);
        if (resized) {
            m_cont->FitImage();
            cont_Resize();
        }
        m_cont->update();
    }
}

void Form1::cont_Resize()
{
    if (m_redimensionandoPagina)
        return;
    m_sizeg->move(m_cont->width() - m_sizeg->width(), m_cont->height() - m_sizeg->height());
    m_sizeg->raise();
}

void Form1::Form_MouseMove(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    m_pointer.Form_MouseMove(X, Y, ClientWidth(), ClientHeight());
}

void Form1::Form_DblClick()
{
    mPantallaCompleta_Click();
}

QAction *Form1::MenuItem(const QString &name) const
{
    for (QAction *a : menuBar()->findChildren<QAction *>())
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

void Form1::mPantallaCompleta_Click()
{
    QAction *item = MenuItem(QStringLiteral("mPantallaCompleta"));
    const bool checked = item ? item->isChecked() : bool(windowState() & Qt::WindowMaximized);
    if (checked) {
        if (item)
            item->setChecked(false);
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
        m_toolbar->show();
    } else {
        if (item)
            item->setChecked(true);
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        m_toolbar->hide();
    }
    // The bar area changed height: the page and the scroll bars follow.
    tbdock_SizeChanged();
    ComprobarScrolls(0);
}

static int DockRowCount(QWidget *tbdock)
{
    // The dock strip holds no rows of bars until bars are docked into it.
    const QVariant rows = tbdock->property("RowCount");
    return rows.isValid() ? rows.toInt() : 0;
}

void Form1::tbdock_SizeChanged()
{
    // The tool bar counts while it shows; in full screen it is hidden and
    // the page moves up into its place.
    const int toolbarH = m_toolbar->isHidden() ? 0 : m_toolbar->height();
    if (DockRowCount(m_tbdock) != 0) {
        m_alturaBarras = float(m_tbdock->height() + toolbarH) * kTw;
        m_tbdock->show();
    } else {
        m_alturaBarras = float(toolbarH) * kTw;
        m_tbdock->hide();
    }
    vs_Change();
    ResizeInterface();
}

void Form1::TimerFlash_Timer()
{
    for (qzmBox *b : m_cuadro)
        b->ToogleRm();
}

void Form1::CursorCheck_Timer()
{
    m_pointer.CursorCheck_Timer();
}

void Form1::CentrarBotones()
{
    for (QToolButton *b : m_tool) {
        const float top = float(m_toolbar->height()) * kTw / 2 - float(b->height()) * kTw / 2;
        b->move(b->x(), Px(top));
    }
}

void Form1::ObtenerFuentes()
{
    ::ObtenerFuentes(m_mFont);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client) {
        switch (event->type()) {
        case QEvent::Resize:
            Form_Resize();
            break;
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(event);
            Form_MouseMove(rf::ButtonBitsOf(me->buttons()), rf::ShiftBitsOf(me->modifiers()),
                           float(me->position().x()) * kTw, float(me->position().y()) * kTw);
            break;
        }
        case QEvent::MouseButtonDblClick: {
            // A double click that a bar left unhandled comes up to here; it
            // is on the bar's own area, not on the window's surface.
            auto *me = static_cast<QMouseEvent *>(event);
            QWidget *hit = m_client->childAt(me->position().toPoint());
            const auto within = [hit](QWidget *area) { return hit == area || area->isAncestorOf(hit); };
            if (hit && (within(m_toolbar) || within(m_tbdock)))
                return true;
            Form_DblClick();
            return true;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --------------------------------------------------------- settings access

QVariant Form1::GS(const QString &gsSection, const QString &gsKey, const QVariant &gsDefault)
{
    return ::GS(gsSection, gsKey, gsDefault);
}

void Form1::SS(const QString &ssSection, const QString &ssKey, const QVariant &ssValue)
{
    ::SS(ssSection, ssKey, ssValue);
}

void Form1::HourGlass(bool Activate)
{
    ::HourGlass(Activate);
}

qint32 Form1::WinApplyColor(int wacColor)
{
    return qint32(::WinApplyColor(uint8_t(wacColor), *this, this));
}

void Form1::ApplyBoxColor(int code, uint32_t color)
{
    AplicarPropiedad(code, qint32(color));
}

QString Form1::UtoH()
{
    return ::UtoH();
}

void Form1::HtoU(const QString &strHex)
{
    ::HtoU(strHex);
}

QString Form1::ZHex(qint32 lHex, qint16 iZeros)
{
    return ::ZHex(lHex, iZeros);
}

// ------------------------------------------------------ document and faces

void Form1::ResetDefault()
{
    m_doc->ResetDefault();
    setMousePointer(PunteroCustom);
    SyncContGeometry();
    cont_Resize();
}

void Form1::NuevoEsquema()
{
    m_doc->NuevoEsquema();
    setMousePointer(PunteroCustom);
    SyncContGeometry();
    cont_Resize();
    BorrarUndo();
    RedibujarTodo(nullptr, false, rf::kRedrawOrdinary, false);
}

void Form1::RecuperarINI()
{
    m_doc->RecuperarINI();
}

void Form1::LetUpdateCuadros(bool bValor)
{
    m_doc->LetUpdateCuadros(bValor);
}

void Form1::SyncBoxes()
{
    while (int(m_cuadro.size()) > m_doc->Count()) {
        delete m_cuadro.back();
        m_cuadro.pop_back();
    }
    while (int(m_cuadro.size()) < m_doc->Count()) {
        auto *b = new qzmBox(std::make_unique<FormBoxHost>(*this), int(m_cuadro.size()), m_cont);
        m_cuadro.push_back(b);
    }
    for (qzmBox *b : m_cuadro)
        b->RefreshAll();
    m_sizeg->raise();
}

void Form1::BoxPropertyChanged(int index, rf::BoxProp prop)
{
    if (qzmBox *b = cuadro(index))
        b->OnPropertyChanged(prop);
}

void Form1::BoxReplaced(int index)
{
    if (qzmBox *b = cuadro(index))
        b->RefreshAll();
}

void Form1::BoxUpdateRequested(int index)
{
    if (qzmBox *b = cuadro(index))
        b->UpdateCtl();
}

void Form1::FacesLater(bool later)
{
    m_facesLater += later ? 1 : -1;
    if (m_facesLater == 0 && m_sizegRaiseLater) {
        m_sizegRaiseLater = false;
        m_sizeg->raise();
    }
}

QRect Form1::PageViewRect() const
{
    if (!m_cont || !m_client || !m_client->isVisible())
        return QRect();
    return QRect(m_cont->mapFrom(m_client, QPoint(0, 0)), m_client->size()).intersected(m_cont->rect());
}

void Form1::BoxAdded(int index)
{
    if (index != int(m_cuadro.size())) {
        SyncBoxes();
        return;
    }
    auto *b = new qzmBox(std::make_unique<FormBoxHost>(*this), index, m_cont);
    m_cuadro.push_back(b);
    b->RefreshAll();
    // The grip stays the page's last child. Raising it costs a pass over
    // every child of the page: while a whole diagram comes in it is raised
    // once at the end, which leaves the same order.
    if (m_facesLater > 0)
        m_sizegRaiseLater = true;
    else
        m_sizeg->raise();
}

void Form1::BoxRemoved(int index)
{
    if (index != int(m_cuadro.size()) - 1) {
        SyncBoxes();
        return;
    }
    delete m_cuadro.back();
    m_cuadro.pop_back();
}

void Form1::LinksChanged()
{
    m_lista->Refresh();
}

void Form1::PageSizeChanged()
{
    SyncContGeometry();
}

void Form1::CurrentBoxChanged(int index)
{
    const QSignalBlocker block(m_cuadrosel);
    m_cuadrosel->setText(QString::number(index));
}

bool Form1::IsFormLoaded(const QString &name) const
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    // Docked bars are no top-level windows.
    return rf::Ventanas::IsLoaded(name);
}

// ------------------------------------------------ the page's mouse and keys
// The handlers by name; the page and the boxes report to PageInput itself.

void Form1::cont_MouseDown(int Button, int Shift, float X, float Y)
{
    if (m_input)
        m_input->PageMouseDown(Button, Shift, X, Y);
}

void Form1::cont_MouseMove(int Button, int Shift, float X, float Y)
{
    if (m_input)
        m_input->PageMouseMove(Button, Shift, X, Y);
}

void Form1::cont_MouseUp(int Button, int Shift, float X, float Y)
{
    if (m_input)
        m_input->PageMouseUp(Button, Shift, X, Y);
}

void Form1::cont_KeyDown(int KeyCode, int Shift)
{
    if (m_input)
        m_input->PageKeyDown(KeyCode, Shift);
}

void Form1::DocDrag_Timer()
{
    if (m_input)
        m_input->DocDragTick();
}

void Form1::cuadro_mouseDown(int Index, int Button, int Shift, float X, float Y)
{
    if (m_input)
        m_input->BoxMouseDown(Index, Button, Shift, X, Y);
}

void Form1::cuadro_mouseMove(int Index, int Button, int Shift, float X, float Y)
{
    if (m_input)
        m_input->BoxMouseMove(Index, Button, Shift, X, Y);
}

void Form1::cuadro_MouseUp(int Index, int Button, int Shift, float X, float Y)
{
    if (m_input)
        m_input->BoxMouseUp(Index, Button, Shift, X, Y);
}

void Form1::cuadro_KeyDown(int Index, int KeyCode, int Shift)
{
    if (m_input)
        m_input->BoxKeyDown(Index, KeyCode, Shift);
}

void Form1::cuadro_dblClick(int Index)
{
    if (m_input)
        m_input->BoxDblClick(Index);
}

void Form1::CuadroKeyEvent(int KeyCode)
{
    rf::CuadroKeyEvent(*m_doc, *MakeFormEditingHost(*this), KeyCode);
}

float Form1::NearestBorder(int Index, bool VoH, float XY)
{
    if (!m_doc->IsValidIndex(Index))
        return XY;
    const rf::MagnetSnap s = rf::NearestBorder(*m_doc, Index, VoH, XY);
    if (m_input)
        m_input->ShowMagnet(VoH, s.snapped, s.nearest, s.target);
    return float(s.result);
}

void Form1::MoveLine(QObject *ctl, float x1, float y1, float x2, float y2)
{
    if (auto *line = qobject_cast<CanvasShape *>(ctl))
        line->SetLine(x1, y1, x2, y2);
}

int Form1::SnapBoxes(int i) const
{
    return m_input ? m_input->SnapBoxes(i) : 0;
}

bool Form1::Banding() const
{
    return m_input && m_input->Banding();
}

bool Form1::Panning() const
{
    return m_input && m_input->Panning();
}

bool Form1::DraggingBoxes() const
{
    return m_input && m_input->DraggingBoxes();
}

bool Form1::ResizingBox() const
{
    return m_input && m_input->ResizingBox();
}

QWidget *Form1::sele() const
{
    return m_input ? m_input->Sele() : nullptr;
}

QWidget *Form1::mgline(int i) const
{
    return m_input ? m_input->Mgline(i) : nullptr;
}
