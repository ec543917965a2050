#pragma once
// The document windows of the main window: the save window "sv", the open
// window "op" and the recent-documents menu.
class Form1;

namespace rf {

// Registers "sv" and "op" with the named windows and fills the recent-files
// service of the window; called once when the window is made.
void InstallDocumentWindows(Form1 &form);

} // namespace rf
