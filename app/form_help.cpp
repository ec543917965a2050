// Form1: the help window of the dialogs, the help pages and the language
// chooser's side of the main window.
#include "app/form_help.h"

#include "app/help_host.h"
#include "app/main_window.h"
#include "app/ventanas.h"
#include "app/window_host.h"
#include "chrome/toolkit_translation.h"
#include "chrome/translate.h"
#include "controls/file_list_box.h"
#include "model/idioma.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "windows/help_page.h"
#include "windows/help_window.h"
#include "windows/language_chooser.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScreen>

#include <algorithm>

void Form1::Ayuda(const QString &Tema, bool SegundaLinea)
{
    rf::AyudaDialogo(*m_doc, windowHost().Help(), Tema, SegundaLinea);
}

QStringList Form1::ListarArchivos(const QString &folder, const QString &pattern)
{
    // The hidden file list reads the folder's files that match, by name; it
    // keeps that folder and pattern afterwards.
    m_ui.file->setFolder(folder, pattern);
    return m_ui.file->items();
}

void Form1::TraducirPrincipal()
{
    // The toolkit's own texts switch with the language too.
    modIdioma::TraducirToolkit();
    modIdioma::TraducirFormulario(this, QStringLiteral("main"));
}

namespace rf {

void InstallHelpWindows()
{
    Ventanas::Register(QStringLiteral("lG"), [](WindowHost &h, QWidget *owner) -> QWidget * {
        // At the first start the main window is not shown yet: the chooser
        // then stands on its own.
        if (!owner && h.Window()->isVisible())
            owner = h.Window();
        auto *lG = new LanguageChooser(h.Language(), h.Doc().eMenu, owner);
        lG->setAttribute(Qt::WA_DeleteOnClose);
        return lG;
    });
}

void AyudaDialogo(const Document &doc, HelpHost &host, const QString &Tema, bool SegundaLinea)
{
    // The section stays "help" afterwards.
    modIdioma::SeccionActual = QStringLiteral("help");
    // Modal over the dialog that asked, which stays open beneath it.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    if (!owner)
        owner = host.Window();
    auto *aa = new HelpWindow(doc.eMenu, owner);
    aa->setAttribute(Qt::WA_DeleteOnClose);
    Ventanas::Track(QStringLiteral("aa"), aa);
    QString text = modIdioma::LeerTexto(Tema);
    if (SegundaLinea)
        text += modIdioma::LeerTexto(Tema + QLatin1Char('a'));
    aa->texto()->setPlainText(text);
    Ventanas::ShowWindow(aa, 1);
}

QString ArchivoAyuda()
{
    modIdioma::SeccionActual = QStringLiteral("help");
    QString page = QFileInfo(modIdioma::LeerTexto(QStringLiteral("file"))).fileName();
    if (page.isEmpty())
        page = QStringLiteral("Ramifloxia.html");
    return Paths::programFile(QStringLiteral("help/") + page);
}

bool AbrirAyudaPrograma(HelpHost &host)
{
    const QString page = ArchivoAyuda();
    // One help window for the run: asked again, it shows the page of the
    // language now running and comes to the front.
    QWidget &form = *host.Window();
    auto *w = form.findChild<HelpPageWindow *>(QStringLiteral("ayudaPrograma"), Qt::FindDirectChildrenOnly);
    const bool nueva = !w;
    if (nueva) {
        HelpHost *h = &host;
        w = new HelpPageWindow([h](const QUrl &url) { h->Navegar(url.toString()); }, &form);
    }
    if (!w->MostrarPagina(page)) {
        if (nueva)
            delete w;
        MsgBox(modIdioma::LeerMensaje(QStringLiteral("nohelp")).replace(QLatin1String("%1"), QDir::toNativeSeparators(page)),
               MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c6")), &form);
        return false;
    }
    if (nueva) {
        // Centred on the main window, wholly on its screen.
        QRect r(QPoint(), w->size());
        r.moveCenter(form.frameGeometry().center());
        if (QScreen *s = form.screen()) {
            const QRect avail = s->availableGeometry();
            r.setSize(r.size().boundedTo(avail.size()));
            r.moveLeft(std::clamp(r.left(), avail.left(), avail.right() - r.width() + 1));
            r.moveTop(std::clamp(r.top(), avail.top(), avail.bottom() - r.height() + 1));
        }
        w->setGeometry(r);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

} // namespace rf
