#include "app/form_dialogs.h"

#include "app/document_windows_host.h"
#include "app/form_export.h"
#include "app/main_window.h"
#include "app/ventanas.h"
#include "app/window_host.h"
#include "model/idioma.h"
#include "docfile/document_file.h"
#include "windows/about_box.h"
#include "windows/open_dialog.h"
#include "windows/picture_selector.h"
#include "docfile/recent_files.h"
#include "windows/save_dialog.h"
#include "export/bitmap_export.h"
#include "export/flatten.h"

#include <QMenu>

namespace rf {

namespace {

// The open dialog's side of the main window.
class DocumentOpenHost final : public QObject, public OpenHost
{
public:
    DocumentOpenHost(Document &doc, DocumentWindowsHost &host) : m_doc(doc), m_host(host) {}
    LoadResult CargarEsquema(const QString &ruta, int opt) override
    {
        return rf::CargarEsquema(m_doc, ruta, opt, m_host.Loading());
    }
    void NuevoReciente(const QString &ruta, const QString &miniatura) override
    {
        rf::NuevoReciente(ruta, miniatura);
        m_host.ActualizarRecientes();
    }
    void MostrarMenuMiniaturas(const QPoint &pos) override
    {
        if (QMenu *m = m_host.MenuMiniaturas())
            m->popup(pos);
    }
    void Ayuda(const QString &tema, bool segunda) override { m_host.Ayuda(tema, segunda); }

private:
    Document &m_doc;
    DocumentWindowsHost &m_host;
};

// The picture selector's side of the main window.
class DocumentPictureSelectorHost final : public QObject, public PictureSelectorHost
{
public:
    explicit DocumentPictureSelectorHost(DocumentWindowsHost &host) : m_host(host) {}
    void NuevoCuadro() override { m_host.NuevoCuadro(); }
    void RedibujarTodo() override { m_host.RedibujarTodo(); }
    void HourGlass(bool on) override { m_host.HourGlass(on); }
    void MostrarMenuMiniaturas(const QPoint &pos) override
    {
        if (QMenu *m = m_host.MenuMiniaturas()) {
            // The holder's title stays disabled in the menu bar; the
            // pop-up itself must take clicks.
            m->setEnabled(true);
            m->popup(pos);
        }
    }
    void RegistrarMagnetico(QWidget *window) override { m_host.RegistrarMagnetico(window); }
    QWidget *MainWindow() override { return m_host.Window(); }

private:
    DocumentWindowsHost &m_host;
};

// The save dialog's side of the main window.
class DocumentSaveHost final : public QObject, public SaveHost
{
public:
    explicit DocumentSaveHost(DocumentWindowsHost &host) : m_host(host) {}
    void Ayuda(const QString &tema, bool segunda) override { m_host.Ayuda(tema, segunda); }

private:
    DocumentWindowsHost &m_host;
};

// The row of the File/Export table for a menu item.
const ExportMenuEntry *ExportEntry(const char *name)
{
    for (const ExportMenuEntry &e : ExportMenuTable())
        if (qstrcmp(e.name, name) == 0)
            return &e;
    return nullptr;
}

} // namespace

void InstallDocumentWindows()
{
    InstallExportWindows();

    Ventanas::Register(QStringLiteral("sv"), [](WindowHost &h, QWidget *owner) -> QWidget * {
        DocumentWindowsHost &d = h.Documents();
        Exportaciones exports(h.Doc(), h.Exports());
        auto *host = new DocumentSaveHost(d);
        auto *sv = new SaveDialog(h.Doc(), *host, owner ? owner : h.Window());
        host->setParent(sv);  // goes with the window
        sv->setAttribute(Qt::WA_DeleteOnClose);
        sv->SetWriter(0, DocumentWriter(h.Doc(), d.ThumbnailSource()));
        sv->SetWriter(2, BitmapWriter(h.Doc(), d.Flatten()));
        sv->SetWriter(1, exports.HtmlWriter());
        sv->SetWriter(3, exports.GifWriter());
        sv->SetWriter(5, exports.JpegWriter());
        sv->setWindowTitle(modIdioma::LeerMensaje(QStringLiteral("m4")));
        return sv;
    });

    Ventanas::Register(QStringLiteral("op"), [](WindowHost &h, QWidget *owner) -> QWidget * {
        auto *host = new DocumentOpenHost(h.Doc(), h.Documents());
        auto *op = new OpenDialog(h.Doc(), *host, owner ? owner : h.Window());
        host->setParent(op);  // goes with the window
        op->setAttribute(Qt::WA_DeleteOnClose);
        return op;
    });

    // The picture selector: modeless; a second use of the menu item brings
    // the open one forward.
    Ventanas::Register(QStringLiteral("ms"), [](WindowHost &h, QWidget *owner) -> QWidget * {
        auto *host = new DocumentPictureSelectorHost(h.Documents());
        auto *ms = new PictureSelector(h.Doc(), *host, owner ? owner : h.Window());
        host->setParent(ms);  // goes with the window
        ms->setAttribute(Qt::WA_DeleteOnClose);
        return ms;
    });

    // The About box: modeless; its hidden words call the window's members
    // by name. A second use of the menu item brings the open one forward.
    Ventanas::Register(QStringLiteral("ab"), [](WindowHost &h, QWidget *owner) -> QWidget * {
        return new AboutBox(h.Window(), owner ? owner : h.Window());
    });
}

void Exportar(DocumentWindowsHost &host, const char *item)
{
    const ExportMenuEntry *e = ExportEntry(item);
    if (!e)
        return;
    if (e->action == ExportAction::Clipboard) {
        host.CopiarPortapapeles(QString::fromLatin1(e->clipboardMode));
        return;
    }
    QWidget *sv = host.LoadWindow(QStringLiteral("sv"), nullptr);
    if (!sv)
        return;
    sv->setWindowTitle(modIdioma::LeerMensaje(QString::fromLatin1(e->captionKey)));
    sv->setProperty("Tipo", e->tipo);
    Ventanas::ShowWindow(sv, e->action == ExportAction::SaveDialogModeless ? 0 : 1);
}

} // namespace rf

// An export item of the File/Export table (rf::Exportar).
void Form1::Exportar(const char *item)
{
    rf::Exportar(windowHost().Documents(), item);
}

void Form1::mBMP_Click() { Exportar("mBMP"); }
void Form1::mCLP_Click() { Exportar("mCLP"); }
void Form1::mCLPWMF_Click() { Exportar("mCLPWMF"); }
