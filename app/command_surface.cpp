/*
 * Builds a window's menus, tool bar behaviour and canvas handlers from the hosts it is given, and
 * finds them again by searching the window's direct children. Installing stops at once when menus
 * are found. Replacing swaps the menus and the tool bar but leaves the canvas handlers alone.
 */
#include "app/command_surface.h"

#include "app/canvas_host.h"
#include "app/canvas_timers.h"
#include "app/command_host.h"
#include "app/menus.h"
#include "app/toolbar.h"

#include <QWidget>

namespace rf {

MenuCommands *MenusOf(const QObject &window)
{
    return window.findChild<MenuCommands *>(QString(), Qt::FindDirectChildrenOnly);
}

MainToolbar *ToolbarOf(const QObject &window)
{
    return window.findChild<MainToolbar *>(QString(), Qt::FindDirectChildrenOnly);
}

CanvasHandlers *CanvasOf(const QObject &window)
{
    return window.findChild<CanvasHandlers *>(QString(), Qt::FindDirectChildrenOnly);
}

void InstallCommandSurface(Document &doc, std::unique_ptr<CommandHost> menus, std::unique_ptr<CommandHost> toolbar,
                           std::unique_ptr<CanvasHost> canvas)
{
    // Read before the hosts are moved on, which leaves `menus` empty.
    QWidget *window = menus->Window();
    if (MenusOf(*window))
        return;
    ReplaceCommands(std::move(menus), std::move(toolbar));
    (new CanvasHandlers(window, doc, std::move(canvas)))->Install();
}

void ReplaceCommands(std::unique_ptr<CommandHost> menus, std::unique_ptr<CommandHost> toolbar)
{
    QWidget *window = menus->Window();
    // The old parts go first, so a search by type cannot find them beside the new ones.
    delete MenusOf(*window);
    delete ToolbarOf(*window);
    auto *m = new MenuCommands(std::move(menus));
    m->Install();
    auto *t = new MainToolbar(std::move(toolbar));
    t->Install();
}

} // namespace rf
