/*
 * Holds the call service and the main window that the library was handed, and sends calls by name
 * through that service. CallHost turns an error number reported by the service into a HostError,
 * so callers get either a result or an exception.
 */
#include "twain_plugin/host_calls.h"

#include <QPointer>

namespace qzmtwain {

namespace {
rf::PluginCaller *g_caller = nullptr;
// Becomes null by itself when the window is destroyed, so HostObject does not return a dangling
// pointer.
QPointer<QObject> g_host;
} // namespace

rf::PluginCaller *Caller() { return g_caller; }
void SetCaller(rf::PluginCaller *caller) { g_caller = caller; }

QObject *HostObject() { return g_host; }
void SetHostObject(QObject *host) { g_host = host; }

QVariant CallHost(QObject *object, const QString &name, const QVariantList &args, int kind)
{
    if (!g_caller)
        throw HostError(91, QStringLiteral("Object variable or With block variable not set"));
    int number = 0;
    QString text;
    QVariant r = g_caller->Call(object, name, args, kind, &number, &text);
    if (number != 0)
        throw HostError(number, text);
    return r;
}

bool IsSpanish()
{
    // A program that cannot tell its language gets the English texts.
    try {
        const QString lng = CallHost(g_host, QStringLiteral("getlngname")).toString();
        return lng.toLower().contains(QStringLiteral(u"español"));
    } catch (const HostError &) {
        return false;
    }
}

} // namespace qzmtwain
