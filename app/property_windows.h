#pragma once
// The property windows of the main window: advanced settings "ad", colour
// picker "cl", shadow pad "sh", alpha shadow "ash", background presets
// "gr", grid "gd", arrows "fl" and the program settings "st".
class Form1;

namespace rf {

struct PropertyHooks;

// What the property windows ask of the main window, filled for `form`.
PropertyHooks PropertyHooksOf(Form1 &form);

// Registers the windows with the named windows; called once when the main
// window is made.
void InstallPropertyWindows(Form1 &form);

} // namespace rf
