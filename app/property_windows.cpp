/*
 * Fills the table of named windows with one factory for each property window. The factories differ
 * only in the class they construct; a shared wrapper settles the owner and the lifetime, so a new
 * window needs just one more registration. Nothing is constructed here: a factory runs when its
 * name is asked for.
 */
#include "app/property_windows.h"

#include "app/ventanas.h"
#include "app/window_host.h"
#include "windows/advanced_dialog.h"
#include "windows/arrow_dialog.h"
#include "windows/background_dialog.h"
#include "windows/color_picker.h"
#include "windows/grid_dialog.h"
#include "windows/property_host.h"
#include "windows/settings_dialog.h"
#include "windows/shadow_dialogs.h"

namespace rf {

void InstallPropertyWindows()
{
    // Each window is made when shown and goes away when closed.
    auto reg = [](const char *name, auto make) {
        // The maker is captured by value, since the wrapper runs after this function has returned.
        Ventanas::Register(QString::fromLatin1(name), [make](WindowHost &h, QWidget *owner) -> QWidget * {
            QWidget *w = make(h, owner ? owner : h.Window());
            // Closing deletes the window, so a pointer returned from here must not be used after
            // that.
            w->setAttribute(Qt::WA_DeleteOnClose);
            return w;
        });
    };
    reg("ad", [](WindowHost &h, QWidget *o) { return new AdvancedDialog(h.Doc(), h.Properties(), o); });
    reg("cl", [](WindowHost &h, QWidget *o) { return new ColorPicker(h.Doc(), h.Properties(), o); });
    reg("sh", [](WindowHost &h, QWidget *o) { return new ShadowPad(h.Doc(), h.Properties(), o); });
    reg("ash", [](WindowHost &h, QWidget *o) { return new AlphaShadowDialog(h.Doc(), h.Properties(), o); });
    reg("gr", [](WindowHost &h, QWidget *o) { return new BackgroundDialog(h.Doc(), h.Properties(), o); });
    reg("gd", [](WindowHost &h, QWidget *o) { return new GridDialog(h.Doc(), h.Properties(), o); });
    reg("fl", [](WindowHost &h, QWidget *o) { return new ArrowDialog(h.Doc(), h.Properties(), o); });
    reg("st", [](WindowHost &h, QWidget *o) { return new SettingsDialog(h.Doc(), h.Properties(), o); });
}

} // namespace rf
