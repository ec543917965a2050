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
#include "windows/save_dialog.h"
#include "export/bitmap_export.h"
#include "export/flatten.h"

#include <QAction>
#include <QMenu>

namespace rf {

namespace {

QMenu *MenuOf(const Form1 &form, const char *name)
{
    QAction *a = form.MenuItem(QString::fromLatin1(name));
    return a ? a->menu() : nullptr;
}

// The open dialog's side of the main window.
class FormOpenHost final : public QObject, public OpenHost
{
public:
    explicit FormOpenHost(Form1 &form) : m_form(form) {}
    LoadResult CargarEsquema(const QString &ruta, int opt) override
    {
        return rf::CargarEsquema(m_form.doc(), ruta, opt, m_form.LoadHost());
    }
    void NuevoReciente(const QString &ruta, const QString &miniatura) override
    {
        rf::NuevoReciente(ruta, miniatura);
        m_form.ActualizarRecientes();
    }
    void MostrarMenuMiniaturas(const QPoint &pos) override
    {
        if (QMenu *m = MenuOf(m_form, "mThSize"))
            m->popup(pos);
    }
    void Ayuda(const QString &tema, bool segunda) override { m_form.Ayuda(tema, segunda); }

private:
    Form1 &m_form;
};

// The save dialog's side of the main window.
class FormSaveHost final : public QObject, public SaveHost
{
public:
    explicit FormSaveHost(Form1 &form) : m_form(form) {}
    void Ayuda(const QString &tema, bool segunda) override { m_form.Ayuda(tema, segunda); }

private:
    Form1 &m_form;
};

// The picture selector's side of the main window.
class FormPictureSelectorHost final : public QObject, public PictureSelectorHost
{
public:
    explicit FormPictureSelectorHost(Form1 &form) : m_form(form) {}
    void NuevoCuadro() override { m_form.NuevoCuadro(0); }
    void RedibujarTodo() override { m_form.RedibujarTodo(QVariant(), false, 0, false); }
    void HourGlass(bool on) override { m_form.HourGlass(on); }
    void MostrarMenuMiniaturas(const QPoint &pos) override
    {
        if (QMenu *m = MenuOf(m_form, "mThSize")) {
            // The holder's title stays disabled in the menu bar; the
            // pop-up itself must take clicks.
            m->setEnabled(true);
            m->popup(pos);
        }
    }
    void RegistrarMagnetico(QWidget *window) override { m_form.oMagnetic().AddWindow(window, &m_form); }
    QWidget *MainWindow() override { return &m_form; }

private:
    Form1 &m_form;
};

} // namespace

void InstallDocumentWindows(Form1 &form)
{
    InstallExportWindows(form);

    Ventanas::Register(QStringLiteral("sv"), [](Form1 &f, QWidget *owner) -> QWidget * {
        auto *host = new FormSaveHost(f);
        auto *sv = new SaveDialog(f.doc(), *host, owner ? owner : &f);
        host->setParent(sv);  // goes with the window
        sv->setAttribute(Qt::WA_DeleteOnClose);
        sv->SetWriter(0, DocumentWriter(f.doc(), f.ThumbnailSource()));
        sv->SetWriter(2, BitmapWriter(f.doc(), f.FlattenHost()));
        sv->SetWriter(1, HtmlWriter(f));
        sv->SetWriter(3, GifWriter(f));
        sv->SetWriter(5, JpegWriter(f));
        sv->setWindowTitle(modIdioma::LeerMensaje(QStringLiteral("m4")));
        return sv;
    });

    Ventanas::Register(QStringLiteral("op"), [](Form1 &f, QWidget *owner) -> QWidget * {
        auto *host = new FormOpenHost(f);
        auto *op = new OpenDialog(f.doc(), *host, owner ? owner : &f);
        host->setParent(op);  // goes with the window
        op->setAttribute(Qt::WA_DeleteOnClose);
        return op;
    });

    // The picture selector: modeless; a second use of the menu item brings
    // the open one forward.
    Ventanas::Register(QStringLiteral("ms"), [](Form1 &f, QWidget *owner) -> QWidget * {
        auto *host = new FormPictureSelectorHost(f);
        auto *ms = new PictureSelector(f.doc(), *host, owner ? owner : &f);
        host->setParent(ms);  // goes with the window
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
