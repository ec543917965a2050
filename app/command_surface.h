#pragma once
// Puts the command surface into a main window: the menu tree, the tool
// bar's behaviour, the dock strip with its bars and the canvas handlers.
// Call once, after the window is
// made and before it is shown (its load translates the menus).
class Form1;
class MenuCommands;
class MainToolbar;
class CanvasHandlers;
class DockStrip;

namespace rf {

void InstallCommandSurface(Form1 &form);

// The parts installed (nullptr before InstallCommandSurface).
MenuCommands *MenusOf(const Form1 &form);
MainToolbar *ToolbarOf(const Form1 &form);
CanvasHandlers *CanvasOf(const Form1 &form);

} // namespace rf
