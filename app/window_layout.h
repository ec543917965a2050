#pragma once
// The layout of the main window: the page's place in the client area and
// its scroll bars, the bars' height, the controls aligned to the window's
// width, and full screen. Positions are twips.
#include <QRect>
#include <QSizeF>
#include <Qt>

class QAction;
class QString;
class QWidget;
class WindowLayoutHost;
struct WindowControls;

namespace rf {
class Document;
}

class WindowLayout
{
public:
    // `window` is the main window; `controls` its controls (kept by
    // reference: the window holds them for its whole life); `doc` gives
    // the page's size.
    WindowLayout(QWidget &window, const rf::Document &doc, const WindowControls &controls, WindowLayoutHost &host);

    // Position of the page in the client area.
    float ContLeft() const { return m_contLeft; }
    float ContTop() const { return m_contTop; }
    void MoveCont(float left, float top);
    // Client area.
    float ClientWidth() const;
    float ClientHeight() const;
    // Height of the tool bar and the dock strip of bars.
    float AlturaBarras() const { return m_alturaBarras; }
    // While the page is being resized by hand, its grip stays put.
    bool RedimensionandoPagina() const { return m_redimensionandoPagina; }
    void setRedimensionandoPagina(bool v) { m_redimensionandoPagina = v; }

    void Form_Resize();
    void ResizeInterface();
    void ComprobarScrolls(int flags);
    void vs_Change();
    void hs_Change();
    // The page's widget follows its place and the document's page size.
    // False when the page picture cannot be had at that size: the page
    // then keeps the size it had, that of ShownPage().
    bool SyncContGeometry();
    // The document's page size (twips) the page last took.
    QSizeF ShownPage() const { return m_shownPage; }
    void cont_Resize();
    void mPantallaCompleta_Click();
    void tbdock_SizeChanged();
    void CentrarBotones();
    // The part of the page the window shows, in the page's pixels (empty
    // while the window is hidden).
    QRect PageViewRect() const;

private:
    Qt::WindowStates windowState() const;
    void setWindowState(Qt::WindowStates state);
    QAction *MenuItem(const QString &name);

    QWidget &m_window;
    const rf::Document *m_doc;
    WindowLayoutHost &m_host;
    // The window's controls, which outlive the layout.
    const WindowControls &m_ui;

    float m_contLeft = 0;
    float m_contTop = 0;
    float m_alturaBarras = 0;
    bool m_redimensionandoPagina = false;
    QSizeF m_shownPage;
};
