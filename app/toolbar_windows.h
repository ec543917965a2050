#pragma once
// The bars of the dock strip: which are shown at start, showing one on
// request, and their state kept from one run to the next in section
// "toolbars" of the settings file (keys "<bar>:loaded", "<bar>:docked",
// "<bar>:row"). The main window hands its BarHost (app/bar_host.h); the
// forms of these functions that take the window itself are declared with
// the window's class.
#include <QString>

class BarHost;
class DockStrip;
class QWidget;

namespace rf::Barras {

// The dock strip installed in the main window's `tbdock`, or nullptr.
DockStrip *DockOf(BarHost &host);

// At start: the enhanced look, then "ft", "al", "ptb" when loaded last time.
void SetupToolbars(BarHost &host);
// Shows bar "ft", "al" or "ptb" in the strip (any other key does nothing).
// A bar the strip holds already is shown where it is, not added again.
void LoadToolbar(BarHost &host, const QString &id);
// At exit: the state of every bar the strip holds.
void SaveToolbars(BarHost &host);

// The bar window of a key while it exists.
QWidget *BarWindowOf(BarHost &host, const QString &id);

} // namespace rf::Barras
