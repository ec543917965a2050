/*
 * Adds a menu entry to the host program and, when that entry is chosen, opens the scanner window
 * on the host that Main stored.
 */
#include "twain_plugin/ctwain.h"

#include "twain_plugin/frm_twain.h"
#include "twain_plugin/host_calls.h"

namespace qzmtwain {

ctwain::ctwain(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ctwain"));
}

void ctwain::Main(QObject *QZMObject, qint32 lPID)
{
    // EntryPoint takes no arguments, so the host must be stored here before the menu entry can
    // call it.
    SetHostObject(QZMObject);
    const QString caption = IsSpanish() ? QStringLiteral(u"Añadir imagen desde dispositivo TWAIN...")
                                        : QStringLiteral("Acquire image from TWAIN device...");
    // A failure goes back to the program's call of Main.
    CallHost(QZMObject, QStringLiteral("addpluginmenu"), {lPID, caption, QStringLiteral("EntryPoint")},
             rf::PluginCaller::Method);
}

void ctwain::EntryPoint()
{
    frmTWAIN::ShowFor(HostObject());
}

} // namespace qzmtwain
