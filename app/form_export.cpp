#include "app/form_export.h"

#include "app/command_surface.h"
#include "app/menus.h"
#include "app/main_window.h"
#include "app/ventanas.h"
#include "export/gif_export.h"
#include "export/html_export.h"
#include "export/jpeg_export.h"
#include "export/word_export.h"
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

// The JPEG options window's side of the main window.
class FormJpegOptionsHost final : public QObject, public JpegOptionsHost
{
public:
    explicit FormJpegOptionsHost(Form1 &form) : m_form(form) {}
    void GuardarJPG(const QString &ruta, int calidad, const QString &sub, bool gris, const QString &com) override
    {
        m_form.GuardarJPG(ruta, calidad, sub, gris, com);
    }
    void Ayuda(const QString &tema, bool segunda) override { m_form.Ayuda(tema, segunda); }

private:
    Form1 &m_form;
};

// The web page options window's side of the main window.
class FormHtmlOptionsHost final : public QObject, public HtmlOptionsHost
{
public:
    explicit FormHtmlOptionsHost(Form1 &form) : m_form(form) {}
    bool GuardarHTML(const QString &ruta) override { return m_form.GuardarHTMLPagina(ruta); }
    std::optional<uint32_t> ElegirColor() override { return WinChooseColor(255, m_form, &m_form); }
    QString ElegirFuente(QWidget *o) override { return pobos::ShowFontDialog(o); }
    void OpcionesGif(QWidget *o) override { Ventanas::Show(m_form, QStringLiteral("fGif"), 1, o); }
    void Navegar(const QString &url) override { AbrirArchivoEscrito(m_form, QUrl(url).toLocalFile()); }
    void Ayuda(const QString &tema, bool segunda) override { m_form.Ayuda(tema, segunda); }

private:
    Form1 &m_form;
};

void Avisar(const char *key, const QString &path, const QString &detail, QWidget *parent)
{
    QString text = modIdioma::LeerMensaje(QString::fromLatin1(key)).replace(QLatin1String("%1"), path);
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    MsgBox(text, MsgCritical, modIdioma::LeerMensaje(QStringLiteral("c6")), parent);
}

} // namespace

void InstallExportWindows(Form1 &form)
{
    Q_UNUSED(form);
    Ventanas::Register(QStringLiteral("jp"), [](Form1 &f, QWidget *owner) -> QWidget * {
        auto *host = new FormJpegOptionsHost(f);
        auto *jp = new JpegOptionsDialog(*host, f.doc().eMenu, owner ? owner : &f);
        host->setParent(jp);  // goes with the window
        jp->setAttribute(Qt::WA_DeleteOnClose);
        return jp;
    });
    Ventanas::Register(QStringLiteral("fGif"), [](Form1 &f, QWidget *owner) -> QWidget * {
        auto *g = new GifOptionsDialog(f.doc().eMenu, owner ? owner : &f);
        g->setAttribute(Qt::WA_DeleteOnClose);
        return g;
    });
    Ventanas::Register(QStringLiteral("ht"), [](Form1 &f, QWidget *owner) -> QWidget * {
        auto *host = new FormHtmlOptionsHost(f);
        auto *ht = new HtmlOptionsDialog(f.doc(), *host, owner ? owner : &f);
        host->setParent(ht);  // goes with the window
        ht->setAttribute(Qt::WA_DeleteOnClose);
        return ht;
    });
}

void AbrirArchivoEscrito(Form1 &form, const QString &path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    QPointer<Form1> f(&form);
    auto nadaAbrio = [f, full] {
        if (!f)
            return;
        MsgBox(modIdioma::LeerMensaje(QStringLiteral("nofileopen")).replace(QLatin1String("%1"), QDir::toNativeSeparators(full)),
               MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c6")), f);
    };
    if (MenuCommands *m = MenusOf(form))
        m->Abrir(QUrl::fromLocalFile(full).toString(), nadaAbrio);
    else
        nadaAbrio();
}

SaveWriter HtmlWriter(Form1 &form)
{
    Form1 *f = &form;
    return [f](const QString &path, QWidget *parent) {
        QWidget *ht = Ventanas::Load(*f, QStringLiteral("ht"), parent);
        if (!ht)
            return SaveOutcome::Failed;
        ht->setProperty("QueryPath", path);
        auto *dlg = qobject_cast<QDialog *>(ht);
        const int result = dlg ? dlg->exec() : QDialog::Rejected;
        return result == QDialog::Accepted ? SaveOutcome::Done : SaveOutcome::Cancelled;
    };
}

SaveWriter GifWriter(Form1 &form)
{
    Form1 *f = &form;
    return [f](const QString &path, QWidget *parent) {
        Ventanas::Show(*f, QStringLiteral("fGif"), 1, parent);
        if (mGIFSaveEx::GifCancelled)
            return SaveOutcome::Cancelled;
        return f->GuardarGIF2Archivo(path) ? SaveOutcome::Done : SaveOutcome::Failed;
    };
}

SaveWriter JpegWriter(Form1 &form)
{
    Form1 *f = &form;
    return [f](const QString &path, QWidget *) {
        // Owned by the main window: the save window closes right after.
        QWidget *jp = Ventanas::Load(*f, QStringLiteral("jp"), f);
        if (!jp)
            return SaveOutcome::Failed;
        Ventanas::ShowWindow(jp, 0);
        jp->setProperty("QueryPath", path);
        return SaveOutcome::Done;
    };
}

} // namespace rf

// ---- the main window's export members ----------------------------------

void Form1::GuardarJPG(const QVariant &Ruta, const QVariant &calidad, const QString &subSample,
                       const QVariant &grayScale, const QString &lComment)
{
    const QString path = Ruta.toString();
    QString error;
    HourGlass(true);
    const bool ok = rf::GuardarJPG(*m_doc, path, qRound(calidad.toDouble()), subSample, grayScale.toDouble() != 0,
                                   lComment, FlattenHost(), &error);
    HourGlass(false);
    if (!ok)
        rf::Avisar("jpgerror", path, error, this);
}

bool Form1::GuardarGIF2Archivo(const QString &sRuta)
{
    QString error;
    HourGlass(true);
    const bool ok = rf::GuardarGIF2(*m_doc, sRuta, FlattenHost(), &error);
    HourGlass(false);
    if (!ok) {
        QString text = modIdioma::LeerMensaje(QStringLiteral("giferror"));
        if (!error.isEmpty())
            text += QLatin1Char('\n') + error;
        rf::MsgBox(text, rf::MsgCritical, QStringLiteral("Error"), this);
    }
    return ok;
}

void Form1::GuardarGIF2(const QString &sRuta)
{
    GuardarGIF2Archivo(sRuta);
}

bool Form1::GuardarHTMLPagina(const QString &Ruta)
{
    QString error;
    bool cancelled = false;
    // Files beside the page that a box picture would replace and that do
    // not hold pictures are named in one question (default No).
    auto confirm = [this](const QStringList &names) {
        const QString text = modIdioma::LeerMensaje(QStringLiteral("htmlreplace"))
                                 .replace(QLatin1String("%1"), names.join(QLatin1Char('\n')));
        return rf::MsgBox(text, rf::MsgYesNo | rf::MsgExclamation | rf::MsgDefaultButton2,
                          modIdioma::LeerMensaje(QStringLiteral("htmlreplacetitle")), this) == rf::AnswerYes;
    };
    const bool ok = rf::GuardarHTML(*m_doc, Ruta, [this](const QString &gif) { return GuardarGIF2Archivo(gif); },
                                    &error, confirm, &cancelled);
    if (!ok && !cancelled)
        rf::Avisar("htmlerror", Ruta, error, this);
    return ok;
}

void Form1::GuardarHTML(const QString &Ruta)
{
    GuardarHTMLPagina(Ruta);
}

QString Form1::ExportarWordArchivo(bool guardar, const QString &GuardarRuta)
{
    QString error;
    const bool nuevo = !guardar || GuardarRuta.isEmpty();
    const QString path = nuevo ? rf::NuevoDocumentoWord(&error) : GuardarRuta;
    if (path.isEmpty()) {
        rf::Avisar("worderror",
                   rf::Paths::dataFolder() + QLatin1Char('/') + QLatin1String(rf::kCarpetaDocumentosWord), error,
                   this);
        return QString();
    }
    HourGlass(true);
    const bool ok = rf::ExportarDocumentoWord(*m_doc, path, FlattenHost(), &error);
    HourGlass(false);
    if (!ok) {
        // The empty file made for a new document goes with the failure.
        if (nuevo)
            QFile::remove(path);
        rf::Avisar("worderror", path, error, this);
        return QString();
    }
    rf::AbrirArchivoEscrito(*this, path);
    return path;
}

void Form1::ExportarWord(bool guardar, const QString &GuardarRuta)
{
    ExportarWordArchivo(guardar, GuardarRuta);
}

void Form1::mHTML_Click() { Exportar("mHTML"); }
void Form1::mGIF_Click() { Exportar("mGIF"); }
void Form1::mJPG_Click() { Exportar("mJPG"); }
void Form1::mExportarWord_Click() { ExportarWord(false, QString()); }
