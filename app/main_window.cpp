// Form1: the main window. It builds its parts (the controls, their layout,
// the pointer and the faces of the boxes, each an object of its own) and
// answers by name for them. Start-up and exit are in form_load.cpp, the full
// redraw in redraw.cpp.
#include "app/main_window.h"

#include "app/owed_page.h"
#include "render/kept_page.h"
#include "app/bar_host.h"  // the window owns its BarHost
#include "app/canvas_host.h"
#include "app/canvas_timers.h"
#include "windows/common_dialogs.h"
#include "docfile/document_file.h"
#include "docfile/undo.h"
#include "export/flatten.h"
#include "render/redraw.h"

#include "app/box_control.h"
#include "app/box_edit_dialog.h"
#include "app/command_host.h"
#include "app/command_surface.h"
#include "app/menus.h"
#include "app/dock_strip.h"
#include "model/interaction.h"
#include "platform/hourglass.h"
#include "model/settings.h"
#include "app/link_list.h"
#include "app/canvas_shape.h"
#include "model/editing.h"
#include "app/page_input.h"
#include "app/page_input_host.h"
#include "app/document_work.h"
#include "app/page_pictures.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "app/window_host.h"
#include "app/window_controls.h"
#include "app/window_controls_host.h"
#include "app/window_layout_host.h"
#include "app/box_faces.h"
#include "app/box_faces_host.h"
#include "graphics/cont.h"
#include "graphics/surface.h"
#include "platform/rounding.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

namespace {

constexpr float kTw = rf::kTwipsPerPixel;

} // namespace

Form1::Form1(FormServices &formServices, QWidget *parent)
    : QMainWindow(parent), services(formServices), m_doc(std::make_unique<rf::Document>())
{
    setObjectName(QStringLiteral("Form1"));
    // Plug-ins reach the toolkit's widgets through the control face of plug-ins.
    m_controlFace = MakeControlFace();
    m_controlFaceInstalled = std::make_unique<rf::DispatchFaceInstallation>(*m_controlFace);
    setWindowTitle(QStringLiteral("Ramifloxia 5"));
    resize(rf::TwipsToPixels(9195), rf::TwipsToPixels(7845));
    m_doc->AddObserver(this);
    // The services the lower layers ask of the window, handed down once.
    m_work = std::make_unique<DocumentWork>(MakeFormPagePicturesHost(*this), [this] { return MakeUndoLevels(); });
    m_redrawHost = MakeFormRedrawHost(*this);
    m_flattenHost = MakeFormFlattenHost(*this);
    m_loadHost = MakeFormLoadHost(*this);
    m_windowHost = MakeFormWindowHost(*this);
    BuildControls();
    BuildMenus();
    MakeOwedPage();
    SyncContGeometry();  // the page's picture first: the boxes paint on it
    SyncBoxes();
    // The page's mouse and keys, and the band and guide lines on it.
    m_inputHost = MakeFormPageInputHost(*this);
    m_input = new PageInput(*m_doc, *m_inputHost, m_ui.cont, m_ui.docDrag);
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
    // The background work stops first, in its own order (helpers killed,
    // threads joined, the undo store's writes ended): nothing arrives at a
    // window being taken apart. The owner itself goes last, with the
    // levels' files and what they kept of the document.
    m_work->Stop();
    // Nothing is drawn later on a page being taken apart.
    if (m_ui.cont) {
        m_ui.cont->SetBeforeUse(nullptr);
        m_ui.cont->SetOnResized(nullptr);
    }
    m_owed.reset();
    // The event filters and hooks that call back into this window go before
    // anything else: the child widgets destroyed after this body still send
    // events, and this window is no longer whole by then.
    if (m_ui.client)
        m_ui.client->removeEventFilter(this);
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
    m_work.reset();
}

void Form1::BuildControls()
{
    m_controlsHost = MakeFormControlsHost(*this);
    m_ui = BuildWindowControls(*this, *m_doc, *this, *m_controlsHost);
    m_layoutHost = MakeFormLayoutHost(*this);
    m_layout = std::make_unique<WindowLayout>(*this, *m_doc, m_ui, *m_layoutHost);
    m_facesHost = MakeFormBoxFacesHost(*this);
    m_faces = std::make_unique<BoxFaces>(*m_doc, *m_facesHost, m_ui.cont, m_ui.sizeg);
}

void Form1::BuildMenus()
{
    m_mFont = BuildWindowMenus(*this, *m_controlsHost);
}

QTimer *Form1::timer(const QString &name) const
{
    for (QTimer *t : {m_ui.timerFlash, m_ui.docDrag, m_ui.cursorCheck, m_ui.copiaSeguridad})
        if (t->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

qzmBox *Form1::cuadro(int index) const { return m_faces->cuadro(index); }

rf::clsCont *Form1::cCont()
{
    // Whoever asks for the page's surface reads it or draws on it: what is
    // left to draw is drawn first.
    if (m_owed && RedrawsUnderWay() == 0)
        m_owed->BeforeUse(m_ui.cont->Pixels().rect(), false);
    return PageSurfaceAsItIs();
}

rf::clsCont *Form1::PageSurfaceAsItIs()
{
    if (!m_cCont)
        m_cCont = std::make_unique<rf::clsCont>(&m_ui.cont->Pixels());
    return m_cCont.get();
}

void Form1::MakeOwedPage()
{
    OwedPage::Host host;
    host.owed = [this] {
        const rf::render::KeptPage *kept = m_work ? &m_work->KeptDrawing() : nullptr;
        return kept ? kept->Owed() : QRegion();
    };
    host.view = [this] { return PageViewRect(); };
    host.busy = [this] { return RedrawsUnderWay() > 0 || QApplication::activeModalWidget() != nullptr; };
    host.redraw = [this] {
        // Nothing changed since the last redraw but what it left to draw:
        // only that, and the faces over it, may look other than they do.
        // The rest of the page and the faces elsewhere come out as they
        // were, and the window shows them without a paint.
        std::optional<PageWidget::ShowingOnly> only;
        if (m_doc->Revision() == m_revisionDrawn && m_settingsDrawn
            && *m_settingsDrawn == rf::render::DrawingSettings(*m_doc))
            only.emplace(*m_ui.cont, m_leftToDraw);
        rf::TellNotices(RedibujarSinAvisar(false, rf::kRedrawNoUndo, false), this);
        // What the record still leaves to draw in sight is drawn as soon as
        // the window is free, as when the window paints it.
        if (only) {
            only.reset();
            const QRect inSight = m_ui.cont->InSight();
            if (m_owed->Owed().intersects(inSight))
                QTimer::singleShot(0, this, [this, inSight] {
                    if (m_owed)
                        m_owed->BeforeUse(inSight, true);
                });
        }
    };
    m_owed = std::make_unique<OwedPage>(std::move(host), nullptr);
    m_ui.cont->SetBeforeUse([this](const QRect &r, bool showing) {
        if (m_owed)
            m_owed->BeforeUse(r, showing);
    });
    // The page took another size keeping what it shows: the redraws' record
    // and the grid dots' follow it.
    m_ui.cont->SetOnResized([this](qint64 keyBefore, qint64 keyAfter, QSize before, QSize after) {
        if (rf::render::KeptPage *kept = RedrawHost().Kept())
            kept->PageResized(keyBefore, keyAfter, before, after);
        m_ui.cont->GridDots().Rekey(keyBefore, keyAfter);
    });
}

float Form1::ClientWidth() const { return m_layout->ClientWidth(); }
float Form1::ClientHeight() const { return m_layout->ClientHeight(); }

QString Form1::cuadroselText() const
{
    return m_ui.cuadrosel->text();
}

void Form1::setCuadroselText(const QString &text)
{
    m_ui.cuadrosel->setText(text);
}

// ------------------------------------------------------------------ pointer

void Form1::setMousePointer(int v) { m_pointer.setMousePointer(v); }
void Form1::setCustomPointerImage(ImagenPuntero i) { m_pointer.setCustomPointerImage(i); }

// ------------------------------------------------------------------- layout

void Form1::Form_Resize() { m_layout->Form_Resize(); }
void Form1::ResizeInterface() { m_layout->ResizeInterface(); }
void Form1::ComprobarScrolls(int flags) { m_layout->ComprobarScrolls(flags); }
void Form1::vs_Change() { m_layout->vs_Change(); }

void Form1::vs_Scroll()
{
    vs_Change();
}

void Form1::hs_Change() { m_layout->hs_Change(); }

void Form1::hs_Scroll()
{
    hs_Change();
}

void Form1::MoveCont(float left, float top) { m_layout->MoveCont(left, top); }
void Form1::SyncContGeometry() { m_layout->SyncContGeometry(); }
void Form1::cont_Resize() { m_layout->cont_Resize(); }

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
    // The items of the menu tree are kept by name; items added later (the
    // fonts, the plug-ins' entries) are looked for in the menu bar.
    if (MenuCommands *commands = rf::MenusOf(*this))
        if (QAction *a = commands->Item(name))
            return a;
    for (QAction *a : menuBar()->findChildren<QAction *>())
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

void Form1::mPantallaCompleta_Click() { m_layout->mPantallaCompleta_Click(); }
void Form1::tbdock_SizeChanged() { m_layout->tbdock_SizeChanged(); }
void Form1::TimerFlash_Timer() { m_faces->TimerFlash_Timer(); }
void Form1::CursorCheck_Timer()
{
    if (CanvasHandlers *canvas = CanvasOf(*this))
        canvas->CursorCheck_Timer();
}
void Form1::CentrarBotones() { m_layout->CentrarBotones(); }

void Form1::ObtenerFuentes()
{
    ::ObtenerFuentes(m_mFont);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui.client) {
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
            QWidget *hit = m_ui.client->childAt(me->position().toPoint());
            const auto within = [hit](QWidget *area) { return hit == area || area->isAncestorOf(hit); };
            if (hit && (within(m_ui.toolbar) || within(m_ui.tbdock)))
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

void Form1::SyncBoxes() { m_faces->SyncBoxes(); }
void Form1::BoxPropertyChanged(int index, rf::BoxProp prop) { m_faces->BoxPropertyChanged(index, prop); }
void Form1::BoxReplaced(int index) { m_faces->BoxReplaced(index); }
void Form1::BoxUpdateRequested(int index) { m_faces->BoxUpdateRequested(index); }
void Form1::FacesLater(bool later) { m_faces->FacesLater(later); }
QRect Form1::PageViewRect() const { return m_layout->PageViewRect(); }

bool Form1::PageLeftToDraw(const QRect &r) const
{
    if (!m_owed || r.isEmpty())
        return false;
    const QRegion owed = m_owed->Owed();
    return !owed.isEmpty() && (QRegion(r) - owed).isEmpty();
}

void Form1::BoxAdded(int index) { m_faces->BoxAdded(index); }
void Form1::BoxRemoved(int index) { m_faces->BoxRemoved(index); }

void Form1::LinksChanged()
{
    m_ui.lista->Refresh();
}

void Form1::PageSizeChanged()
{
    if (m_layout->SyncContGeometry())
        return;
    // The machine cannot hold a page picture of that size: the page keeps
    // the size it had, in the document too (this sets it again, and so
    // comes back here once, the picture fitting). A box that asked for
    // the larger page stays partly off it.
    const QSizeF kept = m_layout->ShownPage();
    m_doc->SetContSize(float(kept.width()), float(kept.height()));
    // Told when the redraw or command under way is over; once for a
    // drag that asks again at every move.
    if (!m_pageRefusedToTell) {
        m_pageRefusedToTell = true;
        QTimer::singleShot(0, this, [this] {
            m_pageRefusedToTell = false;
            rf::AvisarSinMemoria(this);
        });
    }
}

void Form1::CurrentBoxChanged(int index)
{
    const QSignalBlocker block(m_ui.cuadrosel);
    m_ui.cuadrosel->setText(QString::number(index));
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
