/*
 * Lets the user set up a GIF export and leaves the choices in global settings instead of returning
 * them. Dither mode, transparency and interlacing are written at each click, the comment only on
 * acceptance, so a cancel takes back none of the clicks and GifCancelled tells the two endings
 * apart. The constructor builds, translates and fits the controls in that order, then selects its
 * starting dither mode and interlacing through the same handlers that serve the clicks.
 */
#include "windows/gif_options.h"

#include <algorithm>

#include "chrome/translate.h"
#include "export/dither8bpp.h"
#include "export/gif_export.h"
#include "model/idioma.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace rf {

namespace {

QGroupBox *Frame(QWidget *parent, const char *name, const QString &title, const QRect &r)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(r);
    return g;
}

} // namespace

// The flags name no close button, so the window is left by its two buttons or by a keystroke that
// ends in reject.
GifOptionsDialog::GifOptionsDialog(bool eMenu, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    using namespace dlg;
    setObjectName(QStringLiteral("fGif"));
    setWindowTitle(QStringLiteral("Opciones de la imagen GIF"));
    setModal(true);
    // This is 267 by 318 pixels. The fixed size makes the minimum and maximum widths equal, which
    // FitToText and FitTitle test before they widen the window.
    setFixedSize(Tw(0, 0, 4005, 4770).size());
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);

    QGroupBox *frame1 = Frame(this, "Frame1", QStringLiteral("Método de colores"), Tw(240, 240, 3495, 1335));
    // The options share this parent and no other radio button has it, so Qt keeps exactly one of
    // them checked at a time.
    auto *picture1 = new QWidget(frame1);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setGeometry(Tw(240, 360, 3135, 855));
    const char *const dither[3] = {"Sólidos (más rápido)", "Ordenados", "Floyd-Steinberg (alta calidad)"};
    // The index is at once the number in the object name, the row (285 twips or 19 pixels apart)
    // and the mode handed to SetDitherMode, so the order of the texts must match the modes. The
    // lambda copies it, as the loop variable is gone by the time of a click.
    for (int i = 0; i < 3; ++i) {
        m_dither[i] = Option(picture1, QStringLiteral("oDither(%1)").arg(i), QString::fromUtf8(dither[i]),
                             Tw(0, 285 * i, 2895, 255));
        connect(m_dither[i], &QRadioButton::clicked, this, [this, i] { oDither_Click(i); });
    }
    QGroupBox *frame2 = Frame(this, "Frame2", QStringLiteral("Configuración GIF"), Tw(240, 1680, 3495, 2295));
    m_transparent = Check(frame2, "cTransparent", QStringLiteral("Color transparente (fondo)"), Tw(240, 360, 3135, 255));
    m_interlaced =
        Check(frame2, "cInterlaced", QStringLiteral("GIF entrelazado (carga progresiva)"), Tw(240, 720, 3135, 255));
    Label(frame2, "Label3", QStringLiteral("Comentario:"), Tw(240, 1200, 3015, 255));
    m_comment = new QPlainTextEdit(frame2);
    m_comment->setObjectName(QStringLiteral("tComment"));
    m_comment->setPlainText(QStringLiteral("Esquema generado con Ramifloxia\r\n"));
    m_comment->setGeometry(Tw(240, 1440, 3015, 735));
    QPushButton *command1 = Button(this, "command1", QStringLiteral("Aceptar"), Tw(240, 4200, 1215, 375));
    QPushButton *command2 = Button(this, "command2", QStringLiteral("Cancelar"), Tw(1560, 4200, 1095, 375));
    command1->setDefault(true);

    connect(m_transparent, &QCheckBox::clicked, this, &GifOptionsDialog::cTransparent_Click);
    connect(m_interlaced, &QCheckBox::clicked, this, &GifOptionsDialog::cInterlaced_Click);
    connect(command1, &QPushButton::clicked, this, &GifOptionsDialog::command1_Click);
    connect(command2, &QPushButton::clicked, this, &GifOptionsDialog::command2_Click);

    // Load.
    modMisc::ApplyDialogLook(this, eMenu);
    modIdioma::TraducirFormulario(this, QStringLiteral("fgif"));
    dlg::FitToText(m_transparent);
    dlg::FitToText(m_interlaced);
    // The two frames keep one width when the second widened for its text,
    // and fill a window widened for its title.
    {
        // The title comes first because the window width it leaves enters the maximum. In a window
        // 300 wide with frame1 at x 16, 300 - 32 = 268 is available, so frames of 233 both become
        // 268 and the comment box, also at x 16, becomes 236.
        dlg::FitTitle(this);
        const int w = std::max({frame1->width(), frame2->width(), width() - 2 * frame1->x()});
        frame1->resize(w, frame1->height());
        frame2->resize(w, frame2->height());
        m_comment->resize(w - 2 * m_comment->x(), m_comment->height());
    }
    // setChecked emits no clicked signal, so the handlers are called directly to carry these
    // starting values to the export settings.
    m_dither[1]->setChecked(true);
    oDither_Click(1);
    m_interlaced->setChecked(true);
    cInterlaced_Click();
}

void GifOptionsDialog::oDither_Click(int Index)
{
    // The index may come from a call by name, so it is checked before it reaches the array.
    if (Index < 0 || Index > 2)
        return;
    m_dither[Index]->setChecked(true);
    mDither8bpp::SetDitherMode(Index);
}

void GifOptionsDialog::cTransparent_Click()
{
    mGIFSaveEx::GifTransparent = m_transparent->isChecked();
}

void GifOptionsDialog::cInterlaced_Click()
{
    mGIFSaveEx::GifInterlaced = m_interlaced->isChecked();
}

void GifOptionsDialog::command1_Click()
{
    mGIFSaveEx::GifComment = m_comment->toPlainText();
    mGIFSaveEx::GifCancelled = false;
    // Once this is set, a later reject goes straight to the base class and cannot mark an accepted
    // window as cancelled.
    m_done = true;
    accept();
}

void GifOptionsDialog::command2_Click()
{
    mGIFSaveEx::GifCancelled = true;
    m_done = true;
    QDialog::reject();
}

// The first reject that did not come from a button is sent through command2_Click, so that
// GifCancelled is set. That method calls the base class version, so the two cannot call each other
// in a loop.
void GifOptionsDialog::reject()
{
    if (!m_done) {
        command2_Click();
        return;
    }
    QDialog::reject();
}

} // namespace rf
