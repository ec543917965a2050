#include "app/property_windows.h"

#include "app/font_bar.h"
#include "controls/color_swatch.h"
#include "app/main_window.h"
#include "app/page_widget.h"
#include "app/ventanas.h"
#include "platform/dispatch.h"
#include "windows/advanced_dialog.h"
#include "windows/arrow_dialog.h"
#include "windows/background_dialog.h"
#include "windows/color_picker.h"
#include "windows/common_dialogs.h"
#include "windows/grid_dialog.h"
#include "windows/image_file_dialog.h"
#include "windows/property_hooks.h"
#include "windows/settings_dialog.h"
#include "windows/shadow_dialogs.h"

namespace rf {

PropertyHooks PropertyHooksOf(Form1 &form)
{
    Form1 *f = &form;
    PropertyHooks h;
    h.RedibujarTodo = [f] { f->RedibujarTodo(); };
    h.ElegirColor = [f] { return WinChooseColor(255, *f, f); };
    h.Ayuda = [f](const QString &tema, bool segunda) { f->Ayuda(tema, segunda); };
    h.AplicarPropiedad = [f](int code, const QVariant &v) { f->AplicarPropiedad(code, v); };
    h.MostrarVentana = [f](const QString &name, int modal, QWidget *owner) {
        Ventanas::Show(*f, name, modal, owner);
    };
    h.ElegirImagen = [](QWidget *owner, const QString &title, const QString &folder) {
        return modImageOpenDlg::ShowImageFileDialog(owner, modImageOpenDlg::ImageFileFilters(), title, folder);
    };
    h.ColorBarraFuente = [](uint32_t color) {
        if (auto *ft = qobject_cast<FontBar *>(Ventanas::Find(QStringLiteral("ft"))))
            if (ctlColorSel *col = ft->col())
                col->setColor(qint32(color));
    };
    h.FondoPagina = [f](uint32_t color) {
        if (PageWidget *cont = f->cont())
            cont->setBackColor(qint32(color));
    };
    return h;
}

void InstallPropertyWindows(Form1 &form)
{
    // Each window is made when shown and goes away when closed.
    auto reg = [](const char *name, auto make) {
        Ventanas::Register(QString::fromLatin1(name), [make](Form1 &f, QWidget *owner) -> QWidget * {
            QWidget *w = make(f, owner ? owner : static_cast<QWidget *>(&f));
            w->setAttribute(Qt::WA_DeleteOnClose);
            return w;
        });
    };
    reg("ad", [](Form1 &f, QWidget *o) { return new AdvancedDialog(f.doc(), PropertyHooksOf(f), o); });
    reg("cl", [](Form1 &f, QWidget *o) { return new ColorPicker(f.doc(), PropertyHooksOf(f), o); });
    reg("sh", [](Form1 &f, QWidget *o) { return new ShadowPad(f.doc(), PropertyHooksOf(f), o); });
    reg("ash", [](Form1 &f, QWidget *o) { return new AlphaShadowDialog(f.doc(), PropertyHooksOf(f), o); });
    reg("gr", [](Form1 &f, QWidget *o) { return new BackgroundDialog(f.doc(), PropertyHooksOf(f), o); });
    reg("gd", [](Form1 &f, QWidget *o) { return new GridDialog(f.doc(), PropertyHooksOf(f), o); });
    reg("fl", [](Form1 &f, QWidget *o) { return new ArrowDialog(f.doc(), PropertyHooksOf(f), o); });
    reg("st", [](Form1 &f, QWidget *o) { return new SettingsDialog(f.doc(), PropertyHooksOf(f), o); });
    (void)form;
}

} // namespace rf
