/*
 * Edits a copy of the document's grid settings in its controls and writes them back together once
 * both steps are valid. Form_Load ends the constructor by replacing the initial texts with the
 * document's values, turned from twips into pixels by dividing by 15; fijar_Click multiplies by 15
 * again. Closing in another way leaves the document untouched. Document and host are held by
 * reference, so both must outlive the window.
 */
#include "windows/grid_dialog.h"
#include "controls/help_button.h"

#include "chrome/translate.h"
#include "model/idioma.h"
#include "platform/message_service.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace rf {

namespace {

// A step as the user wrote it: a number above zero, else nothing.
bool StepOf(const QString &text, double &step)
{
    bool ok = false;
    // `step` is written even when the result is false: text that is no number leaves 0 and "-3"
    // leaves -3, so it may be used only after true.
    step = dlg::ParseNumber(text, &ok);
    return ok && step > 0;
}

} // namespace

GridDialog::GridDialog(Document &doc, PropertyHost &host, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_doc(doc), m_host(host)
{
    using namespace dlg;
    setObjectName(QStringLiteral("gd"));
    setWindowTitle(QStringLiteral("Cuadrícula"));
    setFixedSize(Tw(0, 0, 2895, 2070).size());
    Label(this, "Label1", QStringLiteral("Ancho:"), Tw(120, 180, 900, 285));
    m_ancho = Edit(this, "ancho", QStringLiteral("10"), Tw(1080, 120, 1575, 315));
    Label(this, "Label2", QStringLiteral("Alto:"), Tw(120, 600, 900, 285));
    m_alto = Edit(this, "alto", QStringLiteral("10"), Tw(1080, 540, 1575, 315));
    m_dibujar = Check(this, "dibujar", QStringLiteral("Dibujar"), Tw(120, 960, 1300, 285));
    m_activar = Check(this, "activar", QStringLiteral("Activar"), Tw(1440, 960, 1300, 285));
    QPushButton *fijar = Button(this, "fijar", QStringLiteral("Fijar"), Tw(120, 1440, 1095, 375));
    QPushButton *cancelar = Button(this, "cancelar", QStringLiteral("Cancelar"), Tw(1275, 1440, 1095, 375));
    // Only the corner of this rectangle counts: HelpButton makes the control 25 by 25 pixels, not
    // the 24 that 360 twips would give.
    hP *hp1 = HelpButton(this, Tw(2430, 1440, 360, 375), true, m_doc.eMenu);
    fijar->setDefault(true);
    connect(fijar, &QPushButton::clicked, this, [this] { fijar_Click(); });
    connect(cancelar, &QPushButton::clicked, this, &GridDialog::cancelar_Click);
    connect(hp1, &hP::Click, this, &GridDialog::hp1_Click);
    Form_Load();
}

void GridDialog::Form_Load()
{
    modIdioma::TraducirFormulario(this, QStringLiteral("gd"));
    modMisc::ApplyDialogLook(this, m_doc.eMenu);
    // Fifteen significant digits keep a fractional step without padding a whole one: 150 twips
    // show as 10, 100 twips as 6.66666666666667.
    m_ancho->setText(QString::number(m_doc.GridX / 15.0, 'g', 15));
    m_alto->setText(QString::number(m_doc.GridY / 15.0, 'g', 15));
    m_dibujar->setChecked(m_doc.GridP);
    m_activar->setChecked(m_doc.Grid);
}

bool GridDialog::fijar_Click()
{
    double x = 0, y = 0;
    // Both fields are parsed before either is judged, so the focus can go to the wrong one; when
    // both are wrong it goes to the width.
    const bool goodX = StepOf(m_ancho->text(), x);
    const bool goodY = StepOf(m_alto->text(), y);
    if (!goodX || !goodY) {
        // A step of zero or a text that is no number gives no usable grid:
        // nothing is written and the user corrects the field.
        QLineEdit *bad = goodX ? m_alto : m_ancho;
        MsgBox(modIdioma::LeerMensaje(QStringLiteral("badgrid")), MsgExclamation,
               modIdioma::LeerMensaje(QStringLiteral("c6")), this);
        bad->setFocus();
        bad->selectAll();
        return false;
    }
    // Nothing is written before this point, so the document never holds one new step beside a
    // refused one. An entry of 12 is stored as 180.
    m_doc.GridX = x * 15;
    m_doc.GridY = y * 15;
    m_doc.GridP = m_dibujar->isChecked();
    m_doc.Grid = m_activar->isChecked();
    close();
    return true;
}

void GridDialog::cancelar_Click()
{
    close();
}

void GridDialog::hp1_Click()
{
    m_host.Ayuda(QStringLiteral("gd1"), false);
}

} // namespace rf
