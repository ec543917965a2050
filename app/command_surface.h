#pragma once
// Puts the command surface into a main window: the menu tree, the tool
// bar's behaviour and the canvas handlers. Call once, after the window is
// made and before it is shown (its load translates the menus). The window
// hands in its side of the menus and the tool bar (app/command_host.h)
// and of the canvas handlers (app/canvas_host.h).
#include <memory>

class CommandHost;
class CanvasHost;
class MenuCommands;
class MainToolbar;
class CanvasHandlers;
class QObject;

namespace rf {

class Document;

void InstallCommandSurface(Document &doc, std::unique_ptr<CommandHost> menus, std::unique_ptr<CommandHost> toolbar,
                           std::unique_ptr<CanvasHost> canvas);

// New menus and tool bar behaviour on the window of the hosts, in place of
// those it had.
void ReplaceCommands(std::unique_ptr<CommandHost> menus, std::unique_ptr<CommandHost> toolbar);

// The parts installed in a window (nullptr before InstallCommandSurface).
MenuCommands *MenusOf(const QObject &window);
MainToolbar *ToolbarOf(const QObject &window);
CanvasHandlers *CanvasOf(const QObject &window);

} // namespace rf
