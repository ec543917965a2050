#include "app/form_dialogs.h"

#include "app/main_window.h"
#include "app/ventanas.h"
#include "chrome/idioma.h"
#include "docfile/document_file.h"
#include "docfile/open_dialog.h"
#include "docfile/recent_files.h"
#include "docfile/save_dialog.h"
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
    form.services.ActualizarRecientes = [](Form1 &f) { ActualizarRecientes(RecentItems(f), MenuOf(f, "mReabrir")); };

    Ventanas::Register(QStringLiteral("sv"), [](Form1 &f, QWidget *owner) -> QWidget * {
        auto *sv = new SaveDialog(f.doc(), owner ? owner : &f);
        sv->setAttribute(Qt::WA_DeleteOnClose);
        sv->SetWriter(0, DocumentWriter(f.doc(), f.ThumbnailSource()));
        sv->SetWriter(2, BitmapWriter(f.doc(), f.FlattenHooks()));
        sv->setWindowTitle(modIdioma::LeerMensaje(QStringLiteral("m4")));
        return sv;
    });

    Ventanas::Register(QStringLiteral("op"), [](Form1 &f, QWidget *owner) -> QWidget * {
        OpenHooks hooks;
        hooks.CargarEsquema = [&f](const QString &ruta, int opt) {
            return CargarEsquema(f.doc(), ruta, opt, f.LoadHooks());
        };
        hooks.NuevoReciente = [&f](const QString &ruta, const QString &miniatura) {
            NuevoReciente(ruta, miniatura);
            f.ActualizarRecientes();
        };
        hooks.MostrarMenuMiniaturas = [&f](const QPoint &pos) {
            if (QMenu *m = MenuOf(f, "mThSize"))
                m->popup(pos);
        };
        auto *op = new OpenDialog(f.doc(), std::move(hooks), owner ? owner : &f);
        op->setAttribute(Qt::WA_DeleteOnClose);
        return op;
    });
}

} // namespace rf

// The export items that go through the save window or the clipboard.
void Form1::mBMP_Click()
{
    QWidget *sv = rf::Ventanas::Load(*this, QStringLiteral("sv"));
    if (!sv)
        return;
    sv->setWindowTitle(modIdioma::LeerMensaje(QStringLiteral("m1")));
    sv->setProperty("Tipo", 2);
    rf::Ventanas::ShowWindow(sv, 1);
}

void Form1::mCLP_Click()
{
    GuardarBitmap(QString::fromLatin1(rf::kClipboardBmp));
}

void Form1::mCLPWMF_Click()
{
    GuardarBitmap(QString::fromLatin1(rf::kClipboardWmf));
}
