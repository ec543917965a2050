/*
 * Builds a small fixed dialog with an icon, a read-only text box and one closing button. The
 * constructor does all the setup and leaves the box empty; a caller fills it through `texto()`.
 * The button's click is wired to `aceptar_Click`, which ends the dialog.
 */
#include "windows/help_window.h"

#include "controls/help_button.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

namespace rf {

using dlg::Tw;

HelpWindow::HelpWindow(bool eMenu, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("aa"));
    setWindowTitle(QStringLiteral("Ayuda de Ramifloxia"));
    // 4590 x 3360 twips outside; the inner area without the tool caption.
    setFixedSize(4500 / 15, 2955 / 15);

    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(Tw(120, 120, 240, 240));
    m_image1->setPixmap(hP::Picture(16));

    m_texto = new QPlainTextEdit(this);
    m_texto->setObjectName(QStringLiteral("texto"));
    m_texto->setGeometry(Tw(480, 120, 3900, 2220));
    m_texto->setReadOnly(true);
    m_texto->setFrameShape(QFrame::NoFrame);
    m_texto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_texto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_texto->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The read-only box takes the button colour as its background, so it reads as part of the
    // dialog and not as a field to type in.
    QPalette pal = m_texto->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    m_texto->setPalette(pal);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    f.setItalic(true);
    m_texto->setFont(f);

    m_aceptar = dlg::Button(this, "aceptar", QStringLiteral("Aceptar"), Tw(3165, 2460, 1215, 375));
    m_aceptar->setDefault(true);
    connect(m_aceptar, &QPushButton::clicked, this, &HelpWindow::aceptar_Click);

    // Load: above every other window, then the dialog look.
    modMisc::SetTopMost(this);
    modMisc::ApplyDialogLook(this, eMenu);
}

void HelpWindow::aceptar_Click()
{
    // By Qt's rules `close()` only hides a window that lacks the delete-on-close attribute, so the
    // owner still decides its lifetime.
    close();
}

} // namespace rf
