#include "platform/repaint_now.h"

#include <QApplication>
#include <QWidget>

void RepaintShownWindows()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // What the window system already told (a window closed, the part it
    // covered to paint again) is taken in first, the keys and the mouse
    // left waiting: nothing the user does runs before the work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !w->isMinimized() && w->windowType() != Qt::ToolTip)
            w->repaint();
    }
}
