#pragma once
// The program's named windows ("op", "sv", "ps", "ms", "gd", "fl", "ad",
// "gr", "st", "lG", "ab", "sh", "ash", "cl", "tx", "ft", "al", "ptb"...).
// Each subsystem registers a factory for its windows under their short
// name; the menus, the tool bar and the bars show them by name. A command
// whose window has no factory yet is offered disabled.
//
// A window made here is tracked, so that IsLoaded finds it even while it
// lives docked inside the main window (it is then no top-level window).
#include <QString>

#include <functional>

class QWidget;

namespace rf {
class WindowHost;
}

namespace rf::Ventanas {

// Makes the window (not shown yet) for the main window behind `host`
// (app/window_host.h). Its objectName should be the name.
using Factory = std::function<QWidget *(WindowHost &host, QWidget *owner)>;

void Register(const QString &name, Factory factory);
void Unregister(const QString &name);
bool HasFactory(const QString &name);

// The loaded window of that name (case-insensitive): a tracked window or a
// top-level widget of that objectName; nullptr when none.
QWidget *Find(const QString &name);
bool IsLoaded(const QString &name);
// Tracks a window made elsewhere under a name (it is dropped when destroyed).
void Track(const QString &name, QWidget *window);

// The loaded window, or a new one from the factory (nullptr when there is
// no factory). `owner` is the owner of a new window.
QWidget *Load(WindowHost &host, const QString &name, QWidget *owner = nullptr);

// Loads and shows the window: modal 1 waits until it closes (a QDialog
// through exec, any other window through an event loop), modal 0 returns at
// once. Returns the window (nullptr when there is none; after a modal show
// it may be gone).
QWidget *Show(WindowHost &host, const QString &name, int modal, QWidget *owner = nullptr);

// Shows a window already made: modal as above.
void ShowWindow(QWidget *window, int modal);

} // namespace rf::Ventanas
