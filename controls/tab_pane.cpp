/*
 * Switches off a container's background fill while a pane lives, and does the same for frames
 * nested in it. Init and CreateTabStripPane call each other to build the tree; Terminate takes it
 * down, children first.
 */
#include "controls/tab_pane.h"

#include <QFrame>

namespace {

int g_hookCount = 0;

// QLabel derives from QFrame, so labels count too.
bool IsFrameOrPicture(const QWidget *w)
{
    return qobject_cast<const QFrame *>(w) != nullptr;
}

} // namespace

cTabStripPane::~cTabStripPane()
{
    Terminate();
}

int cTabStripPane::HookCount()
{
    return g_hookCount;
}

bool cTabStripPane::Init(QWidget *reference, QWidget *container, const QList<QWidget *> &controls)
{
    m_tab = reference;
    m_container = container;
    // Without a container the pane stays inactive and uncounted, so Terminate has nothing to undo.
    if (!container)
        return true;
    m_isFrame = IsFrameOrPicture(container);
    // Direct children only; the child's own Init finds deeper frames in the same list.
    for (QWidget *c : controls)
        if (c && c != container && c->parentWidget() == container && IsFrameOrPicture(c))
            if (auto child = CreateTabStripPane(reference, c, controls))
                m_children.push_back(std::move(child));
    // The container stops painting the window colour over the tab body.
    m_hadAutoFill = container->autoFillBackground();
    container->setAutoFillBackground(false);
    m_active = true;
    ++g_hookCount;
    container->update();
    return true;
}

void cTabStripPane::Terminate()
{
    if (!m_active)
        return;
    // Cleared first, so the destructor's call after an explicit Terminate does not lower the count
    // twice.
    m_active = false;
    m_children.clear();
    if (m_container)
        m_container->setAutoFillBackground(m_hadAutoFill);
    if (g_hookCount > 0)
        --g_hookCount;
    m_tab = nullptr;
}

std::unique_ptr<cTabStripPane> CreateTabStripPane(QWidget *reference, QWidget *container,
                                                  const QList<QWidget *> &controls)
{
    auto pane = std::make_unique<cTabStripPane>();
    if (!pane->Init(reference, container, controls))
        return nullptr;
    return pane;
}
