#pragma once
// The bars of the dock strip: which are shown at start, showing one on
// request, and their state kept from one run to the next in section
// "toolbars" of the settings file (keys "<bar>:loaded", "<bar>:docked",
// "<bar>:row").
#include <QString>

class Form1;
class DockStrip;
class QWidget;

namespace rf::Barras {

// The dock strip installed in the main window's `tbdock`, or nullptr.
DockStrip *DockOf(const Form1 &form);

// At start: the enhanced look, then "ft", "al", "ptb" when loaded last time.
void SetupToolbars(Form1 &form);
// Shows bar "ft", "al" or "ptb" in the strip (any other key does nothing).
// A bar the strip holds already is shown where it is, not added again.
void LoadToolbar(Form1 &form, const QString &id);
// At exit: the state of every bar the strip holds.
void SaveToolbars(Form1 &form);

// The bar window of a key while it exists.
QWidget *BarWindowOf(const Form1 &form, const QString &id);

} // namespace rf::Barras
