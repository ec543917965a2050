#include "app/command_surface.h"

#include "app/canvas_timers.h"
#include "app/command_call.h"
#include "app/dock_strip.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/toolbar.h"
#include "app/toolbar_windows.h"
#include "chrome/translate.h"

namespace rf {

namespace {

constexpr modIdioma::FilaTraduccion kTablaSuperficie[] = {
    {"103", "tool(15)", modIdioma::Destino::ToolTip},
    {"104", "tool(16)", modIdioma::Destino::ToolTip},
    {"105", "tool(17)", modIdioma::Destino::ToolTip},
};

} // namespace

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

void TraducirSuperficie(Form1 &form)
{
    modIdioma::TraducirObjetos(&form, QStringLiteral("main"), kTablaSuperficie);
}

void InstallCommandSurface(Form1 &form)
{
    if (MenusOf(form))
        return;
    auto *dock = new DockStrip(form.tbdock());
    QObject::connect(dock, &DockStrip::SizeChanged, &form, [&form] {
        Comandos::Call(&form, QStringLiteral("tbdock_SizeChanged"));
    });
    auto *menus = new MenuCommands(form);
    menus->Install();
    auto *toolbar = new MainToolbar(form);
    toolbar->Install();
    auto *canvas = new CanvasHandlers(form);
    canvas->Install();
    form.services.SetupToolbars = [](Form1 &f) {
        Barras::SetupToolbars(f);
        // Translation of the start has run by now.
        TraducirSuperficie(f);
        if (MenuCommands *m = MenusOf(f))
            m->RefreshAvailability();
        if (MainToolbar *t = ToolbarOf(f))
            t->RefreshAvailability();
    };
    form.services.SaveToolbars = [](Form1 &f) { Barras::SaveToolbars(f); };
}

} // namespace rf
