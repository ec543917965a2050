/*
 * Turns timer ticks and Qt events round the page into calls on the window's CanvasHost and changes
 * to the document. Install hooks the object up as event filter of the page, the surface round it
 * and the size grip; eventFilter then converts pixels to twips and passes each event to its
 * handler. A grip drag runs through press, moves and release, tied together by the host's resizing
 * flag. A drop or a finished resize ends in a full redraw.
 */
#include "app/canvas_timers.h"

#include "app/canvas_host.h"
#include "model/codes.h"
#include "model/document.h"
#include "model/document_convert.h"
#include "model/settings.h"
#include "platform/rounding.h"
#include "platform/input_codes.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr float kTw = rf::kTwipsPerPixel;
constexpr float kMinPage = 2250;  // twips

// A value read as a whole number; 0 when it is no number.
int WholeNumber(const QString &text)
{
    const double v = rf::LeadingNumber(text);
    // Tested before the conversion, so that CLng gets no value beyond the range of a 32-bit
    // integer.
    if (!std::isfinite(v) || std::abs(v) > 2147483647.0)
        return 0;
    return rf::CLng(v);
}

} // namespace

CanvasHandlers::CanvasHandlers(QObject *parent, rf::Document &doc, CanvasHost &host)
    : QObject(parent), m_doc(doc), m_host(host)
{
    setObjectName(QStringLiteral("CanvasHandlers"));
}

// The reference is bound before the pointer is moved into m_ownHost; it stays valid because the
// move passes on ownership and leaves the host where it is. The pointer must not be null.
CanvasHandlers::CanvasHandlers(QObject *parent, rf::Document &doc, std::unique_ptr<CanvasHost> host)
    : CanvasHandlers(parent, doc, *host)
{
    m_ownHost = std::move(host);
}

// Defined here, where CanvasHost is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
CanvasHandlers::~CanvasHandlers() = default;

const QStringList &CanvasHandlers::PictureExtensions()
{
    static const QStringList ext = {"bmp", "jpg", "gif", "wmf", "ico"};
    return ext;
}

// Meant to run once, with the page and its surface in place: a second call would connect the timer
// again and run the check twice per tick. The timer and the grip may be missing.
void CanvasHandlers::Install()
{
    if (QTimer *t = m_host.CursorCheckTimer())
        connect(t, &QTimer::timeout, this, &CanvasHandlers::CursorCheck_Timer);
    QWidget *cont = m_host.Page();
    cont->setAcceptDrops(true);
    cont->installEventFilter(this);
    m_host.ClientArea()->installEventFilter(this);
    if (QLabel *grip = m_host.SizeGrip()) {
        grip->installEventFilter(this);
        grip->setMouseTracking(false);
    }
}

void CanvasHandlers::CursorCheck_Timer()
{
    QWidget *under = QApplication::widgetAt(QCursor::pos());
    // The window is passed as a number, the low 31 bits of its address, so it is never negative; 0
    // means that no widget of the program is under the pointer.
    m_host.SetWindowUnderPointer(under ? qint32(reinterpret_cast<quintptr>(under) & 0x7FFFFFFF) : 0);
    // widgetAt gives the innermost widget, so over a child of the page, too, the default pointer
    // is wanted.
    const int want = under == m_host.Page() ? CanvasHost::PointerCustom : CanvasHost::PointerDefault;
    // The hourglass of a running command is left alone.
    if (m_host.MousePointer() == CanvasHost::PointerHourglass)
        return;
    if (m_host.MousePointer() != want)
        m_host.SetMousePointer(want);
}

void CanvasHandlers::Rueda_WheelMove(bool bDown)
{
    const int step = WholeNumber(::GS(QStringLiteral("mousewheel"), QStringLiteral("desp"), QString()).toString());
    const int direction =
        WholeNumber(::GS(QStringLiteral("mousewheel"), QStringLiteral("direction"), QString()).toString());
    QScrollBar *bar = direction == 0 ? m_host.VScroll() : m_host.HScroll();
    // Summed in 64 bits, so a very large step from the settings cannot overflow before the range
    // test. With a maximum of 100, a bar at 95 and a step of 10 give 105, and the bar stays at 95.
    const qint64 v = qint64(bar->value()) + (bDown ? step : -qint64(step));
    // Beyond the bar's range the notch does nothing (no clamping).
    if (v < bar->minimum() || v > bar->maximum())
        return;
    bar->setValue(int(v));
}

void CanvasHandlers::sizeg_MouseDown(int, int, float, float)
{
    m_host.SetResizingPage(true);
}

void CanvasHandlers::sizeg_MouseMove(int, int, float X, float Y)
{
    if (!m_host.ResizingPage())
        return;
    QLabel *g = m_host.SizeGrip();
    // Puts the grip's lower right corner at the pointer. A grip 10 pixels wide at 200, with X at
    // 75 twips, goes to 3000 + 75 - 150 = 2925 twips, pixel 195, so its right edge is at 205.
    const float left = float(g->x()) * kTw + X - float(g->width()) * kTw;
    const float top = float(g->y()) * kTw + Y - float(g->height()) * kTw;
    g->move(rf::CInt(left / kTw), rf::CInt(top / kTw));
    // Measured from the grip after its move, so the page size follows the rounded pixel position.
    // The minimum of 150 pixels holds for the page only; the grip itself can go further in.
    const float w = std::max(float(g->x() + g->width()) * kTw, kMinPage);
    const float h = std::max(float(g->y() + g->height()) * kTw, kMinPage);
    m_doc.SetContSize(w, h);
}

void CanvasHandlers::sizeg_MouseUp(int, int, float, float)
{
    // The flag is cleared first, so the calls below run with the resize over. The moves only hand
    // the size to the document; placing the page and redrawing it wait until here.
    m_host.SetResizingPage(false);
    m_host.MoveCont(0, m_host.BarsHeight());
    m_host.Redraw(rf::kRedrawOrdinary);
    m_host.PageResized();
}

void CanvasHandlers::cont_OLEDragDrop(const QStringList &files, float X, float Y)
{
    // Only the first file counts. A picture file becomes a new box at the
    // drop point that names the file in its Tag; the picture itself is not
    // read, so the box is whatever NuevoCuadro made it. The letter case of
    // the extension does not matter (".GIF" is a GIF file).
    const QString path = files.isEmpty() ? QString() : files.first();
    // Just the last three characters are compared, without looking for a dot, so a name ending in
    // ".jpeg" gives "peg" and makes no box.
    const QString ext = path.right(3).toLower();
    if (path.size() >= 3 && PictureExtensions().contains(ext)) {
        m_host.NuevoCuadro(0);
        rf::Document &d = m_doc;
        // Read after NuevoCuadro, because the values below go to the last index, which must be the
        // new box.
        const int n = d.UBound();
        d.SetBoxValue(n, rf::BoxProp::Caption, QString());
        d.SetBoxValue(n, rf::BoxProp::Tag, path);
        d.SetBoxValue(n, rf::BoxProp::Left, X);
        d.SetBoxValue(n, rf::BoxProp::Top, Y);
    }
    m_host.Redraw(rf::kRedrawOrdinary);
}

// Returning true ends an event here, before the watched widget sees it; whatever is not handled
// goes on to the base class.
bool CanvasHandlers::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool mouse =
        type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    if (mouse && watched == m_host.SizeGrip()) {
        // Only mouse events reach the cast.
        auto *me = static_cast<QMouseEvent *>(event);
        const auto X = [me] { return float(me->position().x()) * kTw; };
        const auto Y = [me] { return float(me->position().y()) * kTw; };
        switch (type) {
        case QEvent::MouseButtonPress:
            sizeg_MouseDown(rf::ButtonBitsOf(me->buttons()), 0, X(), Y());
            return true;
        case QEvent::MouseMove:
            sizeg_MouseMove(rf::ButtonBitsOf(me->buttons()), 0, X(), Y());
            return true;
        case QEvent::MouseButtonRelease:
            sizeg_MouseUp(rf::ButtonBitsOf(me->buttons()), 0, X(), Y());
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::Wheel && (watched == m_host.Page() || watched == m_host.ClientArea())) {
        auto *we = static_cast<QWheelEvent *>(event);
        // One call per notch of 120.
        const int notches = rf::WheelNotches(m_wheelRest, we->angleDelta().y());
        for (int i = 0; i < std::abs(notches); ++i)
            Rueda_WheelMove(notches < 0);
        return true;
    }
    if (watched == m_host.Page()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            // Enter and move events both derive from QDropEvent, so one cast serves. Every drag is
            // accepted here, whatever it carries; the contents are looked at only on the drop.
            static_cast<QDropEvent *>(event)->acceptProposedAction();
            return true;
        case QEvent::Drop: {
            auto *de = static_cast<QDropEvent *>(event);
            QStringList files;
            // Addresses that are not local files are left out; if none remain, the handler still
            // runs with an empty list.
            for (const QUrl &u : de->mimeData()->urls())
                if (u.isLocalFile())
                    files << u.toLocalFile();
            de->acceptProposedAction();
            const QPointF p = de->position();
            cont_OLEDragDrop(files, float(p.x()) * kTw, float(p.y()) * kTw);
            return true;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
