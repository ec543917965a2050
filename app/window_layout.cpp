// The layout of the main window and the scrolling of its page.
#include "app/window_layout.h"
#include "app/window_controls.h"
#include "app/window_layout_host.h"
#include "app/page_widget.h"
#include "model/document.h"
#include "platform/rounding.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSizeGrip>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

namespace {

constexpr float kTw = rf::kTwipsPerPixel;

} // namespace

WindowLayout::WindowLayout(QWidget &window, const rf::Document &doc, const WindowControls &controls,
                           WindowLayoutHost &host)
    : m_window(window), m_doc(&doc), m_host(host), m_ui(controls)
{
}

Qt::WindowStates WindowLayout::windowState() const
{
    return m_window.windowState();
}

void WindowLayout::setWindowState(Qt::WindowStates state)
{
    m_window.setWindowState(state);
}

QAction *WindowLayout::MenuItem(const QString &name)
{
    return m_host.MenuItem(name);
}

float WindowLayout::ClientWidth() const
{
    return float(m_ui.client->width()) * kTw;
}

float WindowLayout::ClientHeight() const
{
    return float(m_ui.client->height()) * kTw;
}

void WindowLayout::Form_Resize()
{
    ResizeInterface();
    ComprobarScrolls(0);
    // The window shows more or less of the page, wherever the page lies.
    m_host.PageMoved();
}

void WindowLayout::ResizeInterface()
{
    const float W = ClientWidth();
    const float H = ClientHeight();
    // Aligned controls follow the window's width.
    // Whether the strip is meant to show, also while the window itself is
    // still hidden (bars restored at start are laid out before the window
    // shows): the tool bar goes under the strip either way.
    const int dockH = m_ui.tbdock->isHidden() ? 0 : m_ui.tbdock->height();
    m_ui.tbdock->setGeometry(0, 0, m_ui.client->width(), m_ui.tbdock->height());
    m_ui.toolbar->setGeometry(0, dockH, m_ui.client->width(), m_ui.toolbar->height());

    const float vsW = float(m_ui.vs->width()) * kTw;
    const float hsH = float(m_ui.hs->height()) * kTw;
    // Each statement on its own: one that cannot be done is skipped.
    m_ui.vs->move(m_ui.vs->x(), rf::TwipsToPixels(m_alturaBarras));
    m_ui.vs->move(rf::TwipsToPixels(W - vsW), m_ui.vs->y());
    if (H - hsH - m_alturaBarras >= 0)
        m_ui.vs->resize(m_ui.vs->width(), rf::TwipsToPixels(H - hsH - m_alturaBarras));
    if (H - hsH >= 0)
        m_ui.hs->move(0, rf::TwipsToPixels(H - hsH));
    if (W - vsW >= 0)
        m_ui.hs->resize(rf::TwipsToPixels(W - vsW), m_ui.hs->height());
    m_ui.sep->resize(rf::TwipsToPixels(W), m_ui.sep->height());
    m_ui.sep2->resize(rf::TwipsToPixels(W), m_ui.sep2->height());
    const float progW = float(m_ui.toolbar->width()) * kTw - float(m_ui.progreso->x()) * kTw - 120;
    if (progW >= 0)
        m_ui.progreso->resize(rf::TwipsToPixels(progW), m_ui.progreso->height());
    m_ui.cdragger->move(m_ui.client->width() - m_ui.cdragger->width(), m_ui.client->height() - m_ui.cdragger->height());

    m_ui.tbdock->raise();
    m_ui.toolbar->raise();
    m_ui.vs->raise();
    m_ui.hs->raise();
    m_ui.cdragger->raise();
}

void WindowLayout::ComprobarScrolls(int flags)
{
    const float W = ClientWidth();
    const float H = ClientHeight();
    const float vsW = float(m_ui.vs->width()) * kTw;
    const float hsH = float(m_ui.hs->height()) * kTw;
    const float pageW = m_doc->ContWidth();
    const float pageH = m_doc->ContHeight();

    // A bar whose page fits has nothing to scroll: it goes back to 0 with
    // the page, or a position kept from a smaller window (or read from a
    // stale maximum) would leave the page out of sight with no bar to
    // bring it back.
    if (float(H - m_alturaBarras - hsH) >= pageH) {
        m_ui.vs->setEnabled(false);
        m_ui.vs->setMaximum(0);
    } else {
        m_ui.vs->setMaximum(rf::CInt((pageH - H + hsH + m_alturaBarras) / kTw));
        m_ui.vs->setEnabled(true);
        if (flags != 1)
            vs_Change();
    }
    if (float(W - vsW) >= pageW) {
        m_ui.hs->setEnabled(false);
        m_ui.hs->setMaximum(0);
    } else {
        m_ui.hs->setMaximum(rf::CInt((pageW - W + vsW) / kTw));
        m_ui.hs->setEnabled(true);
        if (flags != 1)
            hs_Change();
    }
}

void WindowLayout::vs_Change()
{
    const int y = rf::CInt(m_alturaBarras / kTw - float(m_ui.vs->value()));
    const int x = rf::TwipsToPixels(m_contLeft);
    m_contLeft = float(x) * kTw;
    m_contTop = float(y) * kTw;
    SyncContGeometry();
}

void WindowLayout::hs_Change()
{
    const int x = -m_ui.hs->value();
    const int y = rf::TwipsToPixels(m_contTop);
    m_contLeft = float(x) * kTw;
    m_contTop = float(y) * kTw;
    SyncContGeometry();
}

void WindowLayout::MoveCont(float left, float top)
{
    m_contLeft = left;
    m_contTop = top;
    SyncContGeometry();
}

bool WindowLayout::SyncContGeometry()
{
    const QRect want(rf::TwipsToPixels(m_contLeft), rf::TwipsToPixels(m_contTop), rf::TwipsToPixels(m_doc->ContWidth()), rf::TwipsToPixels(m_doc->ContHeight()));
    bool fitted = true;
    if (m_ui.cont->geometry() != want) {
        const QSize before = m_ui.cont->size();
        const bool resized = before != want.size();
        // A drop shadow painted beside the page no longer lies behind it.
        m_host.ClearPageShadow();
        m_ui.cont->setGeometry(want);
        if (resized) {
            // No picture of that size to be had: the page keeps its size.
            fitted = m_ui.cont->FitImage();
            if (!fitted)
                m_ui.cont->resize(before);
            cont_Resize();
        }
        m_ui.cont->update();
        m_host.PageMoved();
    }
    if (fitted)
        m_shownPage = QSizeF(m_doc->ContWidth(), m_doc->ContHeight());
    return fitted;
}

void WindowLayout::cont_Resize()
{
    if (m_redimensionandoPagina)
        return;
    m_ui.sizeg->move(m_ui.cont->width() - m_ui.sizeg->width(), m_ui.cont->height() - m_ui.sizeg->height());
    m_ui.sizeg->raise();
}

void WindowLayout::mPantallaCompleta_Click()
{
    QAction *item = MenuItem(QStringLiteral("mPantallaCompleta"));
    const bool checked = item ? item->isChecked() : bool(windowState() & Qt::WindowMaximized);
    if (checked) {
        if (item)
            item->setChecked(false);
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
        m_ui.toolbar->show();
    } else {
        if (item)
            item->setChecked(true);
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        m_ui.toolbar->hide();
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

void WindowLayout::tbdock_SizeChanged()
{
    // The tool bar counts while it shows; in full screen it is hidden and
    // the page moves up into its place.
    const int toolbarH = m_ui.toolbar->isHidden() ? 0 : m_ui.toolbar->height();
    if (DockRowCount(m_ui.tbdock) != 0) {
        m_alturaBarras = float(m_ui.tbdock->height() + toolbarH) * kTw;
        m_ui.tbdock->show();
    } else {
        m_alturaBarras = float(toolbarH) * kTw;
        m_ui.tbdock->hide();
    }
    vs_Change();
    ResizeInterface();
}

void WindowLayout::CentrarBotones()
{
    for (QToolButton *b : m_ui.tool) {
        const float top = float(m_ui.toolbar->height()) * kTw / 2 - float(b->height()) * kTw / 2;
        b->move(b->x(), rf::TwipsToPixels(top));
    }
}

QRect WindowLayout::PageViewRect() const
{
    if (!m_ui.cont || !m_ui.client || !m_ui.client->isVisible())
        return QRect();
    return QRect(m_ui.cont->mapFrom(m_ui.client, QPoint(0, 0)), m_ui.client->size()).intersected(m_ui.cont->rect());
}
