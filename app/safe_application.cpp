/*
 * Wraps event delivery so that an exception from a handler ends in one message box; the event then
 * counts as not handled and the loop continues.
 */
#include "app/safe_application.h"

#include "model/idioma.h"
#include "platform/message_service.h"

#include <exception>
#include <new>

RamifloxiaApplication::RamifloxiaApplication(int &argc, char **argv) : QApplication(argc, argv) {}

void RamifloxiaApplication::ReportFailure(const char *what, bool outOfMemory)
{
    // A report that fails in turn (no memory for the message box) is dropped.
    static bool reporting = false;
    // A failure that arrives while a report is still open returns here, so boxes do not pile up.
    if (reporting)
        return;
    reporting = true;
    try {
        const QString text = outOfMemory ? modIdioma::LeerMensaje(QStringLiteral("f8")) : QString::fromUtf8(what);
        rf::MsgBox(text, rf::MsgCritical, modIdioma::LeerMensaje(QStringLiteral("c6")), nullptr);
    } catch (...) {
    }
    reporting = false;
}

bool RamifloxiaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        // Caught before std::exception, its base class, which would otherwise take it.
        ReportFailure(nullptr, true);
    } catch (const std::exception &e) {
        ReportFailure(e.what(), false);
    }
    return false;
}
