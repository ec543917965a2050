/*
 * Builds a small modal window that asks whether a print job goes on and hands the answer to the
 * caller's function. The constructor creates the text and both buttons and then translates them,
 * so DestinoArchivo has to come afterwards: it replaces the translated text with one that names
 * the file. Each button reports its answer first and closes the window second.
 */
#include "windows/print_confirm.h"

#include "chrome/translate.h"
#include "model/idioma.h"
#include "windows/dialog_parts.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace rf {

PrintConfirmDialog::PrintConfirmDialog(std::function<void(bool)> Confirmar, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_confirmar(std::move(Confirmar))
{
    using namespace dlg;
    setObjectName(QStringLiteral("pr"));
    setWindowTitle(QStringLiteral("Impresión en curso"));
    setModal(true);
    setFixedSize(Tw(0, 0, 4800, 1500).size());
    QLabel *l = Label(this, "Label1", QStringLiteral("El documento ha sido enviado a la impresora predeterminada."),
                      Tw(120, 120, 4560, 660));
    l->setWordWrap(true);
    QPushButton *ok = Button(this, "command1", QStringLiteral("Aceptar"), Tw(480, 900, 1695, 405));
    QPushButton *no = Button(this, "command2", QStringLiteral("Cancelar impresión"), Tw(2520, 900, 1815, 405));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &PrintConfirmDialog::command1_Click);
    connect(no, &QPushButton::clicked, this, &PrintConfirmDialog::command2_Click);
    modIdioma::TraducirFormulario(this, QStringLiteral("pr"));
}

void PrintConfirmDialog::DestinoArchivo(const QString &path)
{
    auto *l = findChild<QLabel *>(QStringLiteral("Label1"));
    if (!l)
        return;
    l->setText(modIdioma::LeerMensaje(QStringLiteral("pdfconfirm"))
                   .replace(QLatin1String("%1"), QDir::toNativeSeparators(path)));
    // A long path takes more lines: the text grows downwards and the
    // buttons and the window follow.
    const int need = l->heightForWidth(l->width());
    // Only growth is handled: for a label 44 high that needs 70, grow is 26, so both buttons move
    // down by 26 and the window gets 26 taller. A text that fits leaves the layout alone.
    const int grow = need - l->height();
    if (grow <= 0)
        return;
    l->resize(l->width(), need);
    for (const char *name : {"command1", "command2"})
        if (auto *b = findChild<QWidget *>(QString::fromLatin1(name)))
            b->move(b->x(), b->y() + grow);
    setFixedSize(width(), height() + grow);
}

void PrintConfirmDialog::command1_Click()
{
    // An empty function is allowed and skipped; calling one would throw std::bad_function_call.
    if (m_confirmar)
        m_confirmar(true);
    accept();
}

void PrintConfirmDialog::command2_Click()
{
    if (m_confirmar)
        m_confirmar(false);
    reject();
}

} // namespace rf
