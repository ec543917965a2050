/*
 * Collects the settings for a JPG export: quality, a comment, the chroma sampling and greyscale.
 * The window opens narrow, with the last two lying beyond its right edge until `more_Click` widens
 * it. `command1_Click` hands all values to the host along with `m_queryPath`, which must be set by
 * then; cancelling hands over nothing.
 */
#include "windows/jpeg_options.h"
#include "controls/help_button.h"

#include "chrome/translate.h"
#include "model/idioma.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace rf {

namespace {

// Draws a separator line as a sunken frame. The parent owns it and deletes it, so callers may
// ignore the returned pointer.
QFrame *Rule(QWidget *parent, const char *name, const QRect &r, QFrame::Shape shape)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(shape);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(r);
    return f;
}

} // namespace

// The chosen entry's whole text goes to the host, bracketed note included, for example "2:2
// [Defecto]". Changing a text here changes what the host receives, and changing the order moves
// the default, which is picked by position.
QStringList JpegOptionsDialog::SubSampleItems()
{
    return {QStringLiteral("1:1  [Máxima calidad]"), QStringLiteral("1:2"), QStringLiteral("2:1"),
            QStringLiteral("2:2  [Defecto]"), QStringLiteral("1:3"), QStringLiteral("3:1"),
            QStringLiteral("2:3"), QStringLiteral("3:2"), QStringLiteral("3:3"), QStringLiteral("1:4"),
            QStringLiteral("4:1"), QStringLiteral("2:4"), QStringLiteral("4:2"), QStringLiteral("3:4"),
            QStringLiteral("4:3"), QStringLiteral("4:4  [Máxima compresión]")};
}

JpegOptionsDialog::JpegOptionsDialog(JpegOptionsHost &host, bool eMenu, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_host(host), m_eMenu(eMenu)
{
    using namespace dlg;
    setObjectName(QStringLiteral("jp"));
    setWindowTitle(QStringLiteral("Configuración de JPG"));
    // Only 3600 twips (240 pixels) show at first. Controls placed from 3840 on already exist and
    // keep their values, though the user cannot see them yet.
    setFixedSize(Tw(0, 0, 3600, 3135).size());

    Label(this, "Label1", QStringLiteral("Calidad:"), Tw(240, 120, 615, 255));
    m_hscroll = new QScrollBar(Qt::Horizontal, this);
    m_hscroll->setObjectName(QStringLiteral("HScroll1"));
    m_hscroll->setRange(1, 100);
    m_hscroll->setValue(100);
    m_hscroll->setGeometry(Tw(240, 360, 3135, 255));
    const struct { const char *name; const char *text; int left; } scale[] = {
        {"Label2", "0", 480}, {"Label7", "25", 1080}, {"Label5", "50", 1800}, {"Label8", "75", 2400},
        {"Label6", "100", 3000}};
    for (const auto &s : scale)
        Label(this, s.name, QString::fromLatin1(s.text), Tw(s.left, 600, 400, 240));
    Rule(this, "Line1", Tw(480, 840, 2760, 30), QFrame::HLine);
    Label(this, "Label3", QStringLiteral("Comentario:"), Tw(240, 1200, 975, 255));
    m_text1 = new QPlainTextEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setPlainText(QStringLiteral("Esquema generado con Ramifloxia"));
    m_text1->setGeometry(Tw(240, 1440, 3135, 735));
    Rule(this, "Frame1", Tw(120, 2400, 3375, 30), QFrame::HLine);
    QPushButton *command1 = Button(this, "command1", QStringLiteral("Comprimir"), Tw(120, 2640, 1215, 375));
    QPushButton *command2 = Button(this, "command2", QStringLiteral("Cancelar"), Tw(1440, 2640, 1095, 375));
    m_more = Button(this, "more", QStringLiteral(">"), Tw(2760, 2640, 255, 375));
    hP *hp1 = HelpButton(this, Tw(3120, 2640, 375, 375), true, m_eMenu);
    Rule(this, "Frame2", Tw(3600, 0, 30, 3000), QFrame::VLine);
    Label(this, "Label4", QStringLiteral("Muestreo:"), Tw(3840, 120, 2055, 255));
    m_cbo = new QComboBox(this);
    m_cbo->setObjectName(QStringLiteral("cboSubSample"));
    m_cbo->addItems(SubSampleItems());
    m_cbo->setGeometry(Tw(3840, 480, 2055, 315));
    m_check1 = Check(this, "Check1", QStringLiteral("Escala de grises"), Tw(3840, 960, 2055, 255));
    command1->setDefault(true);

    connect(command1, &QPushButton::clicked, this, &JpegOptionsDialog::command1_Click);
    connect(command2, &QPushButton::clicked, this, &JpegOptionsDialog::command2_Click);
    connect(m_more, &QPushButton::clicked, this, &JpegOptionsDialog::more_Click);
    connect(hp1, &hP::Click, this, &JpegOptionsDialog::hp1_Click);
    connect(m_check1, &QCheckBox::clicked, this, &JpegOptionsDialog::Check1_Click);

    // Load.
    modIdioma::TraducirFormulario(this, QStringLiteral("jp"));
    // The labels are fitted after translation, since the new text may be longer or shorter than
    // the Spanish one.
    for (const char *name : {"Label1", "Label3"})
        FitToText(findChild<QLabel *>(QString::fromLatin1(name)));
    modMisc::ApplyDialogLook(this, m_eMenu);
    // Position 3 is "2:2  [Defecto]". Without this line the box would stay on its first entry,
    // "1:1".
    m_cbo->setCurrentIndex(3);
}

// Greyscale has no colour samples to reduce, so the sampling list is disabled. Its selection stays
// and is still passed on by `command1_Click`.
void JpegOptionsDialog::Check1_Click()
{
    m_cbo->setEnabled(!m_check1->isChecked());
}

void JpegOptionsDialog::command1_Click()
{
    // The host is called while the window is still open, and the window then closes without
    // looking at an outcome.
    m_host.GuardarJPG(m_queryPath, m_hscroll->value(), m_cbo->currentText(), m_check1->isChecked(),
                           m_text1->toPlainText());
    accept();
}

void JpegOptionsDialog::command2_Click()
{
    reject();
}

// Fixing a new size replaces the old limits, so the window can grow from 240 to 407 pixels wide
// (6105 / 15) at the same height. It goes one way only: the button is disabled afterwards.
void JpegOptionsDialog::more_Click()
{
    setFixedSize(dlg::Tw(0, 0, 6105, 3135).size());
    m_more->setEnabled(false);
}

void JpegOptionsDialog::hp1_Click()
{
    m_host.Ayuda(QStringLiteral("jp1"), true);
}

} // namespace rf
