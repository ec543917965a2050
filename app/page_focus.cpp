#include "app/page_focus.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace rf {

namespace {

// Watches which window has the keys. While another window of ours has them
// it is remembered; when the main window gets them back and that window is
// gone or hidden (closed, not merely left for another one), the page gets
// the keys.
class PageFocus final : public QObject
{
public:
    PageFocus(QWidget &window, QWidget &page) : QObject(&window), m_window(window), m_page(&page)
    {
        setObjectName(QStringLiteral("PageFocus"));
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &PageFocus::FocusWindowChanged);
    }

    void Give()
    {
        if (m_page)
            m_page->setFocus(Qt::ActiveWindowFocusReason);
    }

private:
    void FocusWindowChanged(QWindow *now)
    {
        // No window of ours has the keys (another program has them, or
        // the change is on its way): nothing to note.
        if (!now)
            return;
        if (now != m_window.windowHandle()) {
            // A menu or a list dropped from a control is part of the window
            // it opened from: the keys go back to where they were.
            if (now->type() == Qt::Popup)
                return;
            m_other = now;
            m_otherSeen = true;
            return;
        }
        const bool closed = m_otherSeen && (!m_other || !m_other->isVisible());
        m_other = nullptr;
        m_otherSeen = false;
        if (closed)
            Give();
    }

    QWidget &m_window;
    QPointer<QWidget> m_page;
    QPointer<QWindow> m_other;  // the window of ours that had the keys last
    bool m_otherSeen = false;   // m_other was set (it may be gone since)
};

}  // namespace

void GiveKeysToPage(QWidget &window, QWidget &page)
{
    auto *focus = window.findChild<PageFocus *>(QStringLiteral("PageFocus"), Qt::FindDirectChildrenOnly);
    if (!focus)
        focus = new PageFocus(window, page);
    focus->Give();
}

}  // namespace rf
