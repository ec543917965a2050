#pragma once
// The property windows of the main window: advanced settings "ad", colour
// picker "cl", shadow pad "sh", alpha shadow "ash", background presets
// "gr", grid "gd", arrows "fl" and the program settings "st". They ask the
// window through rf::PropertyHost (windows/property_host.h).

namespace rf {

// Registers the windows with the named windows; called when a main window
// is made.
void InstallPropertyWindows();

} // namespace rf
