/*
 * Edits the document's arrow settings through the controls of a small window. The constructor
 * builds the controls and ends with Form_Load, which copies the settings into them; from then on
 * the controls hold the only edited state. fijar_Click checks the width first and then writes all
 * five settings back, while the other ways of closing leave the document as it was. Heights are
 * shown in units of 15 twips and stored in twips.
 */
#include "windows/arrow_dialog.h"
#include "controls/help_button.h"

#include "chrome/translate.h"
#include "controls/color_swatch.h"
#include "controls/updown_box.h"
#include "model/idioma.h"
#include "platform/message_service.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

} // namespace

ArrowDialog::ArrowDialog(Document &doc, PropertyHost &host, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_doc(doc), m_host(host)
{
    using namespace dlg;
    setObjectName(QStringLiteral("fl"));
    setWindowTitle(QStringLiteral("Flechas"));
    setFixedSize(Tw(0, 0, 3285, 3705).size());
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(Tw(120, 120, 3045, 2655));
    m_dibujarflechas = Check(frame, "dibujarflechas", QStringLiteral("Dibujar flechas"), Tw(120, 180, 2700, 315));
    m_dibujarflechas->setLayoutDirection(Qt::RightToLeft);  // the box at the right of its caption
    Label(frame, "Label1", QStringLiteral("Altura:"), Tw(120, 720, 1200, 285));
    m_altura = new ucUpDownBox(frame);
    m_altura->setObjectName(QStringLiteral("altura"));
    m_altura->setRange(0, 100);
    m_altura->setGeometry(Tw(1440, 660, 1455, 345));
    Label(frame, "Label2", QStringLiteral("Anchura:"), Tw(120, 1200, 1200, 285));
    m_anchura = Edit(frame, "anchura", QStringLiteral("30"), Tw(1440, 1140, 1455, 345));
    Label(frame, "Label3", QStringLiteral("Color:"), Tw(120, 1680, 1200, 285));
    m_fcolor = new ctlColorSel(frame);
    m_fcolor->setObjectName(QStringLiteral("fcolor"));
    m_fcolor->setGeometry(Tw(1440, 1590, 1005, 405));
    m_fill = Check(frame, "cFillArrows", QStringLiteral("Rellenar flechas"), Tw(120, 2160, 2700, 315));
    QPushButton *fijar = Button(this, "fijar", QStringLiteral("Fijar"), Tw(120, 2955, 1215, 405));
    QPushButton *cancelar = Button(this, "cancelar", QStringLiteral("Cancelar"), Tw(1440, 2955, 1215, 405));
    hP *hp1 = HelpButton(this, Tw(2760, 2955, 405, 405), true, m_doc.eMenu);
    // Enter in the window then acts as a click on this button, also while the width is being
    // typed.
    fijar->setDefault(true);
    connect(fijar, &QPushButton::clicked, this, [this] { fijar_Click(); });
    connect(cancelar, &QPushButton::clicked, this, &ArrowDialog::cancelar_Click);
    connect(m_fcolor, &ctlColorSel::Click, this, &ArrowDialog::fcolor_Click);
    connect(hp1, &hP::Click, this, &ArrowDialog::hp1_Click);
    // Comes last because it translates and fills the controls created above.
    Form_Load();
}

void ArrowDialog::Form_Load()
{
    modIdioma::TraducirFormulario(this, QStringLiteral("fl"));
    modMisc::ApplyDialogLook(this, m_doc.eMenu);
    m_dibujarflechas->setChecked(m_doc.Flechas);
    // Halves to even, within the box's range.
    const double h = std::nearbyint(m_doc.AlturaFlechas / 15.0);
    // A stored 300 twips shows as 20, and 37.5 twips is 2.5, which rounds to 2. Anything above
    // 1500 twips shows as 100, so accepting the window then stores 1500.
    m_altura->setValue(int(std::clamp(h, 0.0, 100.0)));
    // Up to 15 significant digits, without trailing zeros: 30.0 shows as "30" and 0.1 as "0.1".
    m_anchura->setText(QString::number(m_doc.AnchuraFlechas, 'g', 15));
    m_fcolor->setColor(m_doc.ColorFlechas);
    m_fill->setChecked(m_doc.RellenarFlechas);
}

// Changes the swatch only; the document gets the colour in fijar_Click. An empty result from the
// host leaves the swatch as it is.
void ArrowDialog::fcolor_Click()
{
    if (const std::optional<uint32_t> c = m_host.ElegirColor())
        m_fcolor->setColor(qint32(*c));
}

bool ArrowDialog::fijar_Click()
{
    bool ok = false;
    // Parsed before the first write, so a refused width leaves all five settings untouched rather
    // than half of them changed.
    const double anchura = dlg::ParseNumber(m_anchura->text(), &ok);
    if (!ok) {
        // A width that is no number must not reach the arrow drawing.
        MsgBox(modIdioma::LeerMensaje(QStringLiteral("badarrow")), MsgExclamation,
               modIdioma::LeerMensaje(QStringLiteral("c6")), this);
        // Focus and selection go to the refused text, so that typing replaces it.
        m_anchura->setFocus();
        m_anchura->selectAll();
        return false;
    }
    // Takes in a height that was typed but not yet committed, so value() below matches what the
    // box shows.
    m_altura->interpretText();
    m_doc.Flechas = m_dibujarflechas->isChecked();
    // The box's range of 0 to 100 becomes 0 to 1500 twips here, the reverse of the division in
    // Form_Load.
    m_doc.AlturaFlechas = 15.0 * m_altura->value();
    m_doc.AnchuraFlechas = anchura;
    m_doc.ColorFlechas = m_fcolor->Color();
    m_doc.RellenarFlechas = m_fill->isChecked();
    close();
    return true;
}

void ArrowDialog::cancelar_Click()
{
    close();
}

void ArrowDialog::hp1_Click()
{
    m_host.Ayuda(QStringLiteral("fl1"), false);
}

} // namespace rf
