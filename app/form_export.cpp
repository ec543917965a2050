/*
 * Writes the diagram out as JPEG, GIF, web page or word-processor document and tells the user when
 * that fails. Exportaciones does the work: it calls the export functions with the document and
 * host it refers to, and turns their error text into message boxes. The option windows reach it
 * through small adapter objects that live as long as their window, while the save window reaches
 * it through the three writer closures. Form1's members build a temporary Exportaciones for each
 * call, so whatever runs later must hold its own copy or the host pointer.
 */
#include "app/form_export.h"

#include "app/export_host.h"
#include "app/main_window.h"
#include "app/ventanas.h"
#include "app/window_host.h"
#include "export/gif_export.h"
#include "export/html_export.h"
#include "export/jpeg_export.h"
#include "export/word_export.h"
#include "model/document.h"
#include "model/idioma.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "windows/common_dialogs.h"
#include "windows/gif_options.h"
#include "windows/html_options.h"
#include "windows/jpeg_options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace rf {

namespace {

// The JPEG options window's side of the exports.
class ExportJpegOptionsHost final : public QObject, public JpegOptionsHost
{
public:
    // The exports object is kept by value because the caller passes a temporary. The copy still
    // refers to the document and the host, so both must outlive the option window.
    explicit ExportJpegOptionsHost(Exportaciones exports, ExportHost &host) : m_exports(exports), m_host(host) {}
    void GuardarJPG(const QString &ruta, int calidad, const QString &sub, bool gris, const QString &com) override
    {
        m_exports.GuardarJPG(ruta, calidad, sub, gris, com);
    }
    void Ayuda(const QString &tema, bool segunda) override { m_host.Ayuda(tema, segunda); }

private:
    Exportaciones m_exports;
    ExportHost &m_host;
};

// The web page options window's side of the exports.
class ExportHtmlOptionsHost final : public QObject, public HtmlOptionsHost
{
public:
    explicit ExportHtmlOptionsHost(Exportaciones exports, ExportHost &host) : m_exports(exports), m_host(host) {}
    bool GuardarHTML(const QString &ruta) override { return m_exports.GuardarHTMLPagina(ruta); }
    std::optional<uint32_t> ElegirColor() override { return m_host.ElegirColor(); }
    QString ElegirFuente(QWidget *o) override { return pobos::ShowFontDialog(o); }
    void OpcionesGif(QWidget *o) override { m_host.ShowWindow(QStringLiteral("fGif"), 1, o); }
    void Navegar(const QString &url) override { m_exports.AbrirArchivoEscrito(QUrl(url).toLocalFile()); }
    void Ayuda(const QString &tema, bool segunda) override { m_host.Ayuda(tema, segunda); }

private:
    Exportaciones m_exports;
    ExportHost &m_host;
};

void Avisar(const char *key, const QString &path, const QString &detail, QWidget *parent)
{
    // The detail is appended after the replacement, so a "%1" inside the error text stays as it
    // is.
    QString text = modIdioma::LeerMensaje(QString::fromLatin1(key)).replace(QLatin1String("%1"), path);
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    MsgBox(text, MsgCritical, modIdioma::LeerMensaje(QStringLiteral("c6")), parent);
}

// The word-processor export wrote nothing: message 11, titled as an error,
// followed by the file it tried and the reason.
void AvisarWordSinEscribir(const QString &path, const QString &detail, QWidget *parent)
{
    QString text = modIdioma::LeerMensaje(11) + QLatin1Char('\n')
                   + modIdioma::LeerMensaje(QStringLiteral("worderror")).replace(QLatin1String("%1"), path);
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    MsgBox(text, MsgCritical, modIdioma::LeerMensaje(QStringLiteral("c6")), parent);
}

} // namespace

// Each factory makes a new window that deletes itself on close, owned by the given owner or,
// without one, by the main window.
void InstallExportWindows()
{
    Ventanas::Register(QStringLiteral("jp"), [](WindowHost &h, QWidget *owner) -> QWidget * {
        // Made before the dialog, which takes it by reference, and parentless until the dialog
        // exists. As a child it is deleted by the dialog's base class destructor, so it is still
        // there while the dialog's own destructor runs.
        auto *host = new ExportJpegOptionsHost(Exportaciones(h.Doc(), h.Exports()), h.Exports());
        auto *jp = new JpegOptionsDialog(*host, h.Doc().eMenu, owner ? owner : h.Window());
        host->setParent(jp);  // goes with the window
        jp->setAttribute(Qt::WA_DeleteOnClose);
        return jp;
    });
    Ventanas::Register(QStringLiteral("fGif"), [](WindowHost &h, QWidget *owner) -> QWidget * {
        auto *g = new GifOptionsDialog(h.Doc().eMenu, owner ? owner : h.Window());
        g->setAttribute(Qt::WA_DeleteOnClose);
        return g;
    });
    Ventanas::Register(QStringLiteral("ht"), [](WindowHost &h, QWidget *owner) -> QWidget * {
        auto *host = new ExportHtmlOptionsHost(Exportaciones(h.Doc(), h.Exports()), h.Exports());
        auto *ht = new HtmlOptionsDialog(h.Doc(), *host, owner ? owner : h.Window());
        host->setParent(ht);  // goes with the window
        ht->setAttribute(Qt::WA_DeleteOnClose);
        return ht;
    });
}

void Exportaciones::AbrirArchivoEscrito(const QString &path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    // The callback can run after the main window is destroyed. The guarded pointer is then null
    // and the notice is dropped.
    QPointer<QWidget> f(m_host.Window());
    // The file is there: a notice that says where, not an error. It may
    // come a while after the export (when the desktop's handler gives up),
    // while the user is busy elsewhere: it waits beside the windows and
    // takes neither the keys nor the clicks meant for them.
    auto nadaAbrio = [f, full] {
        if (!f)
            return;
        MsgBoxModeless(modIdioma::LeerMensaje(QStringLiteral("nofileopen"))
                           .replace(QLatin1String("%1"), QDir::toNativeSeparators(full)),
                       MsgInformation, modIdioma::LeerMensaje(QStringLiteral("nofileopentitle")), f);
    };
    m_host.AbrirEnEscritorio(QUrl::fromLocalFile(full).toString(), nadaAbrio);
}

SaveWriter Exportaciones::HtmlWriter()
{
    // The closure takes the host pointer, not `this`, because the Exportaciones that made it may
    // be gone when the save window calls it.
    ExportHost *host = &m_host;
    return [host](const QString &path, QWidget *parent) {
        QWidget *ht = host->LoadWindow(QStringLiteral("ht"), parent);
        if (!ht)
            return SaveOutcome::Failed;
        // Set before exec, which does not return until the window is closed.
        ht->setProperty("QueryPath", path);
        auto *dlg = qobject_cast<QDialog *>(ht);
        // The window is registered with WA_DeleteOnClose, so exec deletes it before returning.
        // Only the returned result may be used from here on; a window that is not a QDialog counts
        // as cancelled.
        const int result = dlg ? dlg->exec() : QDialog::Rejected;
        return result == QDialog::Accepted ? SaveOutcome::Done : SaveOutcome::Cancelled;
    };
}

SaveWriter Exportaciones::GifWriter()
{
    // A copy for the closure, which may outlive this object; it refers to the same document and
    // host.
    Exportaciones exports = *this;
    return [exports](const QString &path, QWidget *parent) mutable {
        // Shown modally (1), so the user has answered by the time GifCancelled is read on the next
        // line.
        exports.m_host.ShowWindow(QStringLiteral("fGif"), 1, parent);
        if (mGIFSaveEx::GifCancelled)
            return SaveOutcome::Cancelled;
        return exports.GuardarGIF2Archivo(path) ? SaveOutcome::Done : SaveOutcome::Failed;
    };
}

SaveWriter Exportaciones::JpegWriter()
{
    ExportHost *host = &m_host;
    return [host](const QString &path, QWidget *) {
        // Owned by the main window: the save window closes right after.
        QWidget *jp = host->LoadWindow(QStringLiteral("jp"), host->Window());
        if (!jp)
            return SaveOutcome::Failed;
        // Shown with 0, not modally, so this returns at once. Done therefore means that the
        // options window is open; the file is written later, when that window calls GuardarJPG
        // through its host.
        Ventanas::ShowWindow(jp, 0);
        jp->setProperty("QueryPath", path);
        return SaveOutcome::Done;
    };
}

void Exportaciones::GuardarJPG(const QString &path, int calidad, const QString &subSample, bool grayScale,
                               const QString &lComment)
{
    QString error;
    m_host.HourGlass(true);
    // The rf:: is needed: the member of the same name hides the free function. The hourglass goes
    // off before any message box opens.
    const bool ok = rf::GuardarJPG(m_doc, path, calidad, subSample, grayScale, lComment, m_host.Flatten(), &error);
    m_host.HourGlass(false);
    if (!ok)
        Avisar("jpgerror", path, error, m_host.Window());
}

bool Exportaciones::GuardarGIF2Archivo(const QString &sRuta)
{
    QString error;
    m_host.HourGlass(true);
    const bool ok = rf::GuardarGIF2(m_doc, sRuta, m_host.Flatten(), &error);
    m_host.HourGlass(false);
    if (!ok) {
        QString text = modIdioma::LeerMensaje(QStringLiteral("giferror"));
        if (!error.isEmpty())
            text += QLatin1Char('\n') + error;
        MsgBox(text, MsgCritical, QStringLiteral("Error"), m_host.Window());
    }
    return ok;
}

bool Exportaciones::GuardarHTMLPagina(const QString &Ruta)
{
    QString error;
    bool cancelled = false;
    QWidget *window = m_host.Window();
    // Files beside the page that a box picture would replace and that do
    // not hold pictures are named in one question (default No).
    auto confirm = [window](const QStringList &names) {
        const QString text = modIdioma::LeerMensaje(QStringLiteral("htmlreplace"))
                                 .replace(QLatin1String("%1"), names.join(QLatin1Char('\n')));
        return MsgBox(text, MsgYesNo | MsgExclamation | MsgDefaultButton2,
                      modIdioma::LeerMensaje(QStringLiteral("htmlreplacetitle")), window) == AnswerYes;
    };
    // The page's GIF goes through the member function, so a failed picture shows its own
    // "giferror" message while the page is still being written.
    const bool ok = rf::GuardarHTML(m_doc, Ruta, [this](const QString &gif) { return GuardarGIF2Archivo(gif); },
                                    &error, confirm, &cancelled);
    // A cancelled export also returns false, but without a message, since the user chose it.
    if (!ok && !cancelled)
        Avisar("htmlerror", Ruta, error, window);
    return ok;
}

QString Exportaciones::ExportarWordArchivo(bool guardar, const QString &GuardarRuta)
{
    QString error;
    // The given path counts only when guardar is true and it is not empty. With (true, "") or
    // (false, "/tmp/a") a new document is made.
    const bool nuevo = !guardar || GuardarRuta.isEmpty();
    const QString path = nuevo ? NuevoDocumentoWord(&error) : GuardarRuta;
    if (path.isEmpty()) {
        // No file name exists yet, so the message names the documents folder instead.
        AvisarWordSinEscribir(Paths::dataFolder() + QLatin1Char('/') + QLatin1String(kCarpetaDocumentosWord), error,
                              m_host.Window());
        return QString();
    }
    m_host.HourGlass(true);
    const bool ok = ExportarDocumentoWord(m_doc, path, m_host.Flatten(), &error);
    m_host.HourGlass(false);
    if (!ok) {
        // The empty file made for a new document goes with the failure.
        if (nuevo)
            QFile::remove(path);
        AvisarWordSinEscribir(path, error, m_host.Window());
        return QString();
    }
    AbrirArchivoEscrito(path);
    return path;
}

} // namespace rf

// ---- the main window's export members ----------------------------------

void Form1::GuardarJPG(const QVariant &Ruta, const QVariant &calidad, const QString &subSample,
                       const QVariant &grayScale, const QString &lComment)
{
    // The loose values are converted here: a quality of 79.6 becomes 80, and both 1 and -1 mean
    // grey. Anything that does not convert to a number counts as 0.
    rf::Exportaciones(*m_doc, windowHost().Exports())
        .GuardarJPG(Ruta.toString(), qRound(calidad.toDouble()), subSample, grayScale.toDouble() != 0, lComment);
}

bool Form1::GuardarGIF2Archivo(const QString &sRuta)
{
    return rf::Exportaciones(*m_doc, windowHost().Exports()).GuardarGIF2Archivo(sRuta);
}

void Form1::GuardarGIF2(const QString &sRuta)
{
    // The result can be dropped because the failure has already been shown; the same holds for
    // GuardarHTML and ExportarWord.
    GuardarGIF2Archivo(sRuta);
}

bool Form1::GuardarHTMLPagina(const QString &Ruta)
{
    return rf::Exportaciones(*m_doc, windowHost().Exports()).GuardarHTMLPagina(Ruta);
}

void Form1::GuardarHTML(const QString &Ruta)
{
    GuardarHTMLPagina(Ruta);
}

QString Form1::ExportarWordArchivo(bool guardar, const QString &GuardarRuta)
{
    return rf::Exportaciones(*m_doc, windowHost().Exports()).ExportarWordArchivo(guardar, GuardarRuta);
}

void Form1::ExportarWord(bool guardar, const QString &GuardarRuta)
{
    ExportarWordArchivo(guardar, GuardarRuta);
}

void Form1::mHTML_Click() { Exportar("mHTML"); }
void Form1::mGIF_Click() { Exportar("mGIF"); }
void Form1::mJPG_Click() { Exportar("mJPG"); }
// Passing false always makes a new document, without asking for a path.
void Form1::mExportarWord_Click() { ExportarWord(false, QString()); }
