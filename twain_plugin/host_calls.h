#pragma once
// The main program reached by name, through the call service the program
// hands the library when it loads it.
#include "plugins/plugin_interface.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <exception>

namespace qzmtwain {

// A failed call into the program: its error number and description.
struct HostError : public std::exception
{
    int number = 0;
    QString text;
    HostError(int n, const QString &t) : number(n), text(t) {}
    const char *what() const noexcept override { return "host call failed"; }
};

// The program's call service; nullptr until the program has handed it.
rf::PluginCaller *Caller();
void SetCaller(rf::PluginCaller *caller);

// Calls `name` on `object` through the program's call service; throws
// HostError when the call fails or the service is missing.
QVariant CallHost(QObject *object, const QString &name, const QVariantList &args = {},
                  int kind = rf::PluginCaller::Any);

// The main window handed to `Main` (the plug-in's one host reference).
QObject *HostObject();
void SetHostObject(QObject *host);

// Whether the program speaks Spanish: its language file name, in lower
// case, contains "español". Asked anew at every use.
bool IsSpanish();

} // namespace qzmtwain
