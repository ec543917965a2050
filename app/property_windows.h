#pragma once
// The property windows of the main window: advanced settings "ad", colour
// picker "cl", shadow pad "sh", alpha shadow "ash", background presets
// "gr", grid "gd", arrows "fl" and the program settings "st".
class Form1;

namespace rf {

class PropertyHost;

// What the property windows ask of the main window: `form`'s side, made on
// first use and kept while the window lives.
PropertyHost &PropertyHostOf(Form1 &form);

// Registers the windows with the named windows; called once when the main
// window is made.
void InstallPropertyWindows(Form1 &form);

} // namespace rf
