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

// Twips to whole pixels, halves to even.
int Px(double twips)
{
    return rf::CInt(twips / kTw);
}

} // namespace

WindowLayout::WindowLayout(QWidget &window, const rf::Document &doc, const WindowControls &controls,
                           WindowLayoutHost &host)
    : m_window(window), m_doc(&doc), m_host(host), m_client(controls.client), m_tbdock(controls.tbdock),
      m_toolbar(controls.toolbar), m_tool(controls.tool), m_progreso(controls.progreso), m_sep(controls.sep),
      m_sep2(controls.sep2), m_vs(controls.vs), m_hs(controls.hs), m_cdragger(controls.cdragger),
      m_cont(controls.cont), m_sizeg(controls.sizeg)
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
    return float(m_client->width()) * kTw;
}

float WindowLayout::ClientHeight() const
{
    return float(m_client->height()) * kTw;
}

void WindowLayout::Form_Resize()
{
    ResizeInterface();
    ComprobarScrolls(0);
}

void WindowLayout::ResizeInterface()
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

void WindowLayout::ComprobarScrolls(int flags)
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

void WindowLayout::vs_Change()
{
    const int y = rf::CInt(m_alturaBarras / kTw - float(m_vs->value()));
    const int x = Px(m_contLeft);
    m_contLeft = float(x) * kTw;
    m_contTop = float(y) * kTw;
    SyncContGeometry();
}

void WindowLayout::hs_Change()
{
    const int x = -m_hs->value();
    const int y = Px(m_contTop);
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

void WindowLayout::SyncContGeometry()
{
    const QRect want(Px(m_contLeft), Px(m_contTop), Px(m_doc->ContWidth()), Px(m_doc->ContHeight()));
    if (m_cont->geometry() != want) {
        const bool resized = m_cont->size() != want.size();
        // A drop shadow painted beside the page no longer lies behind it.
        m_host.ClearPageShadow();
        m_cont->setGeometry(want);
        if (resized) {
            m_cont->FitImage();
            cont_Resize();
        }
        m_cont->update();
    }
}

void WindowLayout::cont_Resize()
{
    if (m_redimensionandoPagina)
        return;
    m_sizeg->move(m_cont->width() - m_sizeg->width(), m_cont->height() - m_sizeg->height());
    m_sizeg->raise();
}

void WindowLayout::mPantallaCompleta_Click()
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

void WindowLayout::tbdock_SizeChanged()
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

void WindowLayout::CentrarBotones()
{
    for (QToolButton *b : m_tool) {
        const float top = float(m_toolbar->height()) * kTw / 2 - float(b->height()) * kTw / 2;
        b->move(b->x(), Px(top));
    }
}

QRect WindowLayout::PageViewRect() const
{
    if (!m_cont || !m_client || !m_client->isVisible())
        return QRect();
    return QRect(m_cont->mapFrom(m_client, QPoint(0, 0)), m_client->size()).intersected(m_cont->rect());
}
