/*
 * Counts nested requests for the wait cursor, so that Qt's stack of override cursors gets one
 * entry however deep the calls go. Without a QGuiApplication the count still runs, but no cursor
 * is touched.
 */
#include "platform/hourglass.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace {
int g_hourGlassDepth = 0;
}

void HourGlass(bool Activate)
{
    const bool gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (Activate) {
        if (g_hourGlassDepth++ == 0 && gui)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else if (g_hourGlassDepth > 0) {
        // Calls of true, true, false, false give depths 1, 2, 1, 0, and only the last restores the
        // pointer.
        if (--g_hourGlassDepth == 0 && gui)
            QGuiApplication::restoreOverrideCursor();
    }
    // Let the new pointer show at once (pending events run here once).
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

int HourGlassDepth()
{
    return g_hourGlassDepth;
}
