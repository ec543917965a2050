/*
 * Builds the settings window of the web page export and keeps a small sample beside it in step
 * with the title, heading size and colours. The controls start from fixed defaults, not from the
 * document. Colour, font, GIF and help requests go out through `HtmlOptionsHost`, and a cancelled
 * choice changes nothing. Only `image3_Click` writes to the document, then has the host write the
 * page, so `QueryPath` must be set before the user confirms.
 */
#include "windows/html_options.h"
#include "controls/help_button.h"

#include "chrome/translate.h"
#include "controls/color_swatch.h"
#include "controls/tab_strip.h"
#include "export/html_export.h"
#include "graphics/surface.h"
#include "model/idioma.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>

namespace rf {

namespace {

// Works on a copy of the widget's palette, so its other colour roles stay as they were. Without
// auto-fill a plain child widget would not paint its Window colour, and the change would stay
// unseen.
void SetBack(QWidget *w, qint32 color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, OleColorToQColor(color));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

HtmlOptionsDialog::HtmlOptionsDialog(Document &doc, HtmlOptionsHost &host, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_doc(doc), m_host(host)
{
    using namespace dlg;
    setObjectName(QStringLiteral("ht"));
    setWindowTitle(QStringLiteral("Configuración HTML"));
    setModal(true);
    setFixedSize(Tw(0, 0, 6495, 3870).size());

    m_tabs = new ctlTabs(this);
    m_tabs->setObjectName(QStringLiteral("ctlTabs1"));
    m_tabs->setGeometry(Tw(120, 120, 3855, 2895));
    m_tabs->setTabs(2);
    m_tabs->setTabsWidth(90);
    m_tabs->setTabsHeight(20);
    m_tabs->setCaption(1, QStringLiteral("Configuración"));
    m_tabs->setCaption(2, QStringLiteral("Exportar"));
    // Both frames share one place inside the tab control, and only the selected tab's frame should
    // show. The control is 257 x 193 pixels (3855 / 15, 2895 / 15), so a frame is 241 x 157: 28
    // pixels from the top clear the 20-pixel tabs, and 8 remain at the other sides.
    for (int i = 0; i < 2; ++i) {
        m_frame[i] = new QFrame(m_tabs);
        m_frame[i]->setObjectName(i == 0 ? QStringLiteral("Frame1") : QStringLiteral("Frame3"));
        m_frame[i]->setGeometry(QRect(8, 28, 3855 / 15 - 16, 2895 / 15 - 36));
    }
    QFrame *f1 = m_frame[0];
    Label(f1, "Label1", QStringLiteral("Título:"), Tw(120, 120, 1200, 255));
    m_text1 = Edit(f1, "Text1", QStringLiteral("Mi esquema"), Tw(120, 360, 2895, 285));
    QPushButton *image4 = Button(f1, "Image4", QStringLiteral("A"), Tw(3120, 345, 375, 315));
    Label(f1, "Label4", QStringLiteral("Tamaño:"), Tw(120, 780, 1200, 255));
    m_stam = new QScrollBar(Qt::Horizontal, f1);
    m_stam->setObjectName(QStringLiteral("stam"));
    // The values are the HTML heading levels 1 to 6. The start value 2 has to agree with the "H2"
    // put in `tam` below, because `stam_Change` is not connected yet and will not correct it.
    m_stam->setRange(1, 6);
    m_stam->setValue(2);
    m_stam->setGeometry(Tw(120, 1020, 2895, 255));
    m_tam = Label(f1, "tam", QStringLiteral("H2"), Tw(3120, 1020, 495, 255));
    Label(f1, "Label2", QStringLiteral("Color del título:"), Tw(120, 1440, 1935, 255));
    m_titlecolor = new ctlColorSel(f1);
    m_titlecolor->setObjectName(QStringLiteral("titlecolor"));
    m_titlecolor->setGeometry(Tw(2160, 1410, 855, 315));
    Label(f1, "Label3", QStringLiteral("Color de fondo:"), Tw(120, 1860, 1935, 255));
    m_fondocolor = new ctlColorSel(f1);
    m_fondocolor->setObjectName(QStringLiteral("fondocolor"));
    m_fondocolor->setGeometry(Tw(2160, 1830, 855, 315));

    QFrame *f3 = m_frame[1];
    Label(f3, "Label5", QStringLiteral("Exportar:"), Tw(120, 120, 1200, 255));
    m_cFormat = new QComboBox(f3);
    m_cFormat->setObjectName(QStringLiteral("cFormat"));
    m_cFormat->addItems({QStringLiteral("Capas HTML"), QStringLiteral("Esquema en formato GIF")});
    m_cFormat->setGeometry(Tw(120, 360, 2895, 315));
    m_cGifConfig = Button(f3, "cGifConfig", QStringLiteral("Configuración GIF..."), Tw(120, 840, 2055, 375));

    m_xfondo = new QFrame(this);
    m_xfondo->setObjectName(QStringLiteral("xfondocolor"));
    m_xfondo->setFrameShape(QFrame::StyledPanel);
    m_xfondo->setGeometry(Tw(4140, 240, 2175, 2655));
    m_xtitle = Label(m_xfondo, "xtitle", QStringLiteral("Mi esquema"), Tw(120, 120, 1935, 255));
    QFont xf(QStringLiteral("Arial"));
    xf.setPointSizeF(5.25);
    m_xtitle->setFont(xf);
    auto *sample = new QFrame(m_xfondo);
    sample->setObjectName(QStringLiteral("Picture1"));
    sample->setFrameShape(QFrame::Box);
    sample->setGeometry(Tw(360, 600, 1455, 1695));

    m_cOpenBrowser = Check(this, "cOpenBrowser", QStringLiteral("Mostrar la página al terminar"),
                           Tw(120, 3060, 3855, 255));
    m_cOpenBrowser->setChecked(true);
    QPushButton *image3 = Button(this, "image3", QStringLiteral("Guardar"), Tw(3360, 3390, 1215, 375));
    QPushButton *image2 = Button(this, "image2", QStringLiteral("Cancelar"), Tw(4680, 3390, 1215, 375));
    hP *hp1 = HelpButton(this, Tw(6000, 3390, 375, 375), true, m_doc.eMenu);
    image3->setDefault(true);

    connect(m_text1, &QLineEdit::textChanged, this, &HtmlOptionsDialog::Text1_Change);
    connect(m_stam, &QScrollBar::valueChanged, this, &HtmlOptionsDialog::stam_Change);
    connect(m_titlecolor, &ctlColorSel::Click, this, &HtmlOptionsDialog::titlecolor_Click);
    connect(m_fondocolor, &ctlColorSel::Click, this, &HtmlOptionsDialog::fondocolor_Click);
    connect(image4, &QPushButton::clicked, this, &HtmlOptionsDialog::Image4_Click);
    // `activated` fires only when the user picks an entry, not on `setCurrentIndex`. That is why
    // the load steps below call `cFormat_Click` themselves.
    connect(m_cFormat, &QComboBox::activated, this, [this](int) { cFormat_Click(); });
    connect(m_cGifConfig, &QPushButton::clicked, this, &HtmlOptionsDialog::cGifConfig_Click);
    connect(m_tabs, &ctlTabs::TabClick, this, [this](qint16 o, qint16 n) { ctlTabs1_TabClick(o, n); });
    connect(hp1, &hP::Click, this, &HtmlOptionsDialog::hp1_Click);
    connect(image2, &QPushButton::clicked, this, &HtmlOptionsDialog::image2_Click);
    connect(image3, &QPushButton::clicked, this, &HtmlOptionsDialog::image3_Click);

    // Load.
    modIdioma::TraducirFormulario(this, QStringLiteral("ht"));
    modMisc::ApplyDialogLook(this, m_doc.eMenu);
    m_tabs->Init();
    m_fondocolor->setColor(0xFFFFFF);
    SetBack(m_xfondo, 0xFFFFFF);
    m_titlecolor->setColor(0);
    m_cFormat->setCurrentIndex(0);
    cFormat_Click();
    m_tabs->setSelectedTab(1);
    // Called directly so that the visible frame matches tab 1 from the start, whether or not
    // `setSelectedTab` sends a signal.
    ctlTabs1_TabClick(1, 1);
}

void HtmlOptionsDialog::Text1_Change()
{
    m_xtitle->setText(m_text1->text());
}

// Sets the sample's font to 10 minus the level, so a higher heading looks larger: H1 gives 9
// points, H6 gives 4. The range 1 to 6 keeps the size above zero, which Qt requires.
void HtmlOptionsDialog::stam_Change()
{
    const int v = m_stam->value();
    m_tam->setText(QStringLiteral("H%1").arg(v));
    QFont f = m_xtitle->font();
    f.setPointSizeF(10 - v);
    m_xtitle->setFont(f);
}

void HtmlOptionsDialog::titlecolor_Click()
{
    // The test asks whether a colour was chosen, not what its value is, so black (0) counts as a
    // choice. The swatch keeps the number that is saved later; the label's palette only shows it.
    if (const std::optional<uint32_t> c = m_host.ElegirColor()) {
        m_titlecolor->setColor(qint32(*c));
        QPalette p = m_xtitle->palette();
        p.setColor(QPalette::WindowText, OleColorToQColor(qint32(*c)));
        m_xtitle->setPalette(p);
    }
    m_text1->setFocus();
}

void HtmlOptionsDialog::fondocolor_Click()
{
    if (const std::optional<uint32_t> c = m_host.ElegirColor()) {
        m_fondocolor->setColor(qint32(*c));
        SetBack(m_xfondo, qint32(*c));
    }
    // The focus goes back to the title box after a cancelled choice too.
    m_text1->setFocus();
}

void HtmlOptionsDialog::Image4_Click()
{
    // A cancelled dialog leaves the font as it was.
    const QString face = m_host.ElegirFuente(this);
    if (face.isEmpty())
        return;
    // Changes the family on a copy of the current font, so size and style stay.
    QFont f = m_text1->font();
    f.setFamily(face);
    m_text1->setFont(f);
}

void HtmlOptionsDialog::cFormat_Click()
{
    // The decision rests on the entry's position, not its text, so translated entries work too.
    // Their order must stay: 0 is layers, 1 is the GIF picture.
    m_cGifConfig->setVisible(m_cFormat->currentIndex() == 1);
}

void HtmlOptionsDialog::cGifConfig_Click()
{
    m_host.OpcionesGif(this);
}

// Tab numbers count from 1, while `m_frame` is indexed from 0. The old tab is not needed, since
// the new number alone decides which frame shows.
void HtmlOptionsDialog::ctlTabs1_TabClick(int, int NewTab)
{
    rf::dlg::ShowTabFrame(m_frame, NewTab);
}

void HtmlOptionsDialog::hp1_Click()
{
    m_host.Ayuda(QStringLiteral("ht1"), true);
}

// Nothing has to be undone here, because the handlers above change only this window's own controls
// until the user saves.
void HtmlOptionsDialog::image2_Click()
{
    reject();
}

// The document is filled first, because `GuardarHTML` receives only the path and the choices
// travel in the document. The level is stored in lower case: slider value 2 gives "h2", though the
// label shows "H2".
void HtmlOptionsDialog::image3_Click()
{
    m_doc.HTitulo = m_text1->text();
    m_doc.HTamano = QStringLiteral("h%1").arg(m_stam->value());
    m_doc.HTituloColor = HexColor(m_titlecolor->Color());
    m_doc.HFondoColor = HexColor(m_fondocolor->Color());
    m_doc.HFormatH = m_cFormat->currentIndex() == 0;
    const bool abrir = m_cOpenBrowser->isChecked();
    const bool written = m_host.GuardarHTML(m_queryPath);
    // The window closes whether or not the page was written; a failed write only keeps the browser
    // from opening. Closing comes before `Navegar`, so the modal window is gone when the page
    // appears.
    accept();
    if (abrir && written)
        m_host.Navegar(QUrl::fromLocalFile(m_queryPath).toString());
}

} // namespace rf
