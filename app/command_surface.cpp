#include "app/command_surface.h"

#include "app/canvas_timers.h"
#include "app/dock_strip.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/toolbar.h"
#include "app/toolbar_windows.h"

namespace rf {

MenuCommands *MenusOf(const Form1 &form)
{
    return form.findChild<MenuCommands *>(QString(), Qt::FindDirectChildrenOnly);
}

MainToolbar *ToolbarOf(const Form1 &form)
{
    return form.findChild<MainToolbar *>(QString(), Qt::FindDirectChildrenOnly);
}

CanvasHandlers *CanvasOf(const Form1 &form)
{
    return form.findChild<CanvasHandlers *>(QString(), Qt::FindDirectChildrenOnly);
}

void InstallCommandSurface(Form1 &form)
{
    if (MenusOf(form))
        return;
    auto *dock = new DockStrip(form.tbdock());
    QObject::connect(dock, &DockStrip::SizeChanged, &form, &Form1::tbdock_SizeChanged);
    auto *menus = new MenuCommands(form);
    menus->Install();
    auto *toolbar = new MainToolbar(form);
    toolbar->Install();
    auto *canvas = new CanvasHandlers(form);
    canvas->Install();
}

} // namespace rf
