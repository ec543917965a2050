#include "app/form_dialogs.h"

#include "app/form_export.h"
#include "app/main_window.h"
#include "app/ventanas.h"
#include "model/idioma.h"
#include "docfile/document_file.h"
#include "windows/about_box.h"
#include "windows/open_dialog.h"
#include "windows/picture_selector.h"
#include "windows/magnetic.h"
#include "docfile/recent_files.h"
#include "app/recent_menu.h"
#include "windows/save_dialog.h"
#include "export/bitmap_export.h"
#include "export/flatten.h"

#include <QAction>
#include <QMenu>

namespace rf {

namespace {

QList<QAction *> RecentItems(const Form1 &form)
{
    QList<QAction *> items;
    for (int i = 0; i < 4; ++i)
        if (QAction *a = form.MenuItem(QStringLiteral("mRa(%1)").arg(i)))
            items << a;
    return items;
}

QMenu *MenuOf(const Form1 &form, const char *name)
{
    QAction *a = form.MenuItem(QString::fromLatin1(name));
    return a ? a->menu() : nullptr;
}

} // namespace

void InstallDocumentWindows(Form1 &form)
{
    InstallExportWindows(form);
    form.services.ActualizarRecientes = [](Form1 &f) { ActualizarRecientes(RecentItems(f), MenuOf(f, "mReabrir")); };

    Ventanas::Register(QStringLiteral("sv"), [](Form1 &f, QWidget *owner) -> QWidget * {
        auto *sv = new SaveDialog(f.doc(), owner ? owner : &f);
        sv->setAttribute(Qt::WA_DeleteOnClose);
        sv->SetWriter(0, DocumentWriter(f.doc(), f.ThumbnailSource()));
        sv->SetWriter(2, BitmapWriter(f.doc(), f.FlattenHost()));
        sv->SetWriter(1, HtmlWriter(f));
        sv->SetWriter(3, GifWriter(f));
        sv->SetWriter(5, JpegWriter(f));
        sv->setWindowTitle(modIdioma::LeerMensaje(QStringLiteral("m4")));
        Form1 *fp = &f;
        sv->Ayuda = [fp](const QString &tema, bool segunda) { fp->Ayuda(tema, segunda); };
        return sv;
    });

    Ventanas::Register(QStringLiteral("op"), [](Form1 &f, QWidget *owner) -> QWidget * {
        OpenHooks hooks;
        hooks.CargarEsquema = [&f](const QString &ruta, int opt) {
            return CargarEsquema(f.doc(), ruta, opt, f.LoadHost());
        };
        hooks.NuevoReciente = [&f](const QString &ruta, const QString &miniatura) {
            NuevoReciente(ruta, miniatura);
            f.ActualizarRecientes();
        };
        hooks.MostrarMenuMiniaturas = [&f](const QPoint &pos) {
            if (QMenu *m = MenuOf(f, "mThSize"))
                m->popup(pos);
        };
        hooks.Ayuda = [&f](const QString &tema, bool segunda) { f.Ayuda(tema, segunda); };
        auto *op = new OpenDialog(f.doc(), std::move(hooks), owner ? owner : &f);
        op->setAttribute(Qt::WA_DeleteOnClose);
        return op;
    });

    // The picture selector: modeless; a second use of the menu item brings
    // the open one forward.
    Ventanas::Register(QStringLiteral("ms"), [](Form1 &f, QWidget *owner) -> QWidget * {
        PictureSelectorHooks hooks;
        hooks.NuevoCuadro = [&f] { f.NuevoCuadro(0); };
        hooks.RedibujarTodo = [&f] { f.RedibujarTodo(QVariant(), false, rf::kRedrawOrdinary, false); };
        hooks.HourGlass = [&f](bool on) { f.HourGlass(on); };
        hooks.MostrarMenuMiniaturas = [&f](const QPoint &pos) {
            if (QMenu *m = MenuOf(f, "mThSize")) {
                // The holder's title stays disabled in the menu bar; the
                // pop-up itself must take clicks.
                m->setEnabled(true);
                m->popup(pos);
            }
        };
        hooks.RegistrarMagnetico = [&f](QWidget *window) { f.oMagnetic().AddWindow(window, &f); };
        hooks.mainWindow = &f;
        auto *ms = new PictureSelector(f.doc(), std::move(hooks), owner ? owner : &f);
        ms->setAttribute(Qt::WA_DeleteOnClose);
        return ms;
    });

    // The About box: modeless; its hidden words call the window's members
    // by name. A second use of the menu item brings the open one forward.
    Ventanas::Register(QStringLiteral("ab"), [](Form1 &f, QWidget *owner) -> QWidget * {
        return new AboutBox(&f, owner ? owner : &f);
    });
}

} // namespace rf

namespace {

// The row of the File/Export table for a menu item.
const rf::ExportMenuEntry *ExportEntry(const char *name)
{
    for (const rf::ExportMenuEntry &e : rf::ExportMenuTable())
        if (qstrcmp(e.name, name) == 0)
            return &e;
    return nullptr;
}

} // namespace

// An export item of the File/Export table: the save window with the entry's
// caption and Tipo, or the clipboard in the entry's mode.
void Form1::Exportar(const char *item)
{
    const rf::ExportMenuEntry *e = ExportEntry(item);
    if (!e)
        return;
    if (e->action == rf::ExportAction::Clipboard) {
        GuardarBitmap(QString::fromLatin1(e->clipboardMode));
        return;
    }
    QWidget *sv = rf::Ventanas::Load(*this, QStringLiteral("sv"));
    if (!sv)
        return;
    sv->setWindowTitle(modIdioma::LeerMensaje(QString::fromLatin1(e->captionKey)));
    sv->setProperty("Tipo", e->tipo);
    rf::Ventanas::ShowWindow(sv, e->action == rf::ExportAction::SaveDialogModeless ? 0 : 1);
}

void Form1::mBMP_Click() { Exportar("mBMP"); }
void Form1::mCLP_Click() { Exportar("mCLP"); }
void Form1::mCLPWMF_Click() { Exportar("mCLPWMF"); }
