/*
 * Builds a window of five settings pages and moves their values between the stored settings and
 * the controls. Form_Load fills the controls from the settings file, from the "advanced" section
 * through GS and, for the transparency switch, from the document; guardar_Click stores them by the
 * same routes and then has the document and the main window take them up. Edits live in the
 * controls until then, so cancelling just closes the window. The two paper boxes check their text
 * on each change and refresh the orientation picture. A wheel turn over the window changes the
 * page instead of the control under the pointer.
 */
#include "windows/settings_dialog.h"

#include "chrome/translate.h"
#include "controls/combo_trackbar.h"
#include "controls/tab_strip.h"
#include "controls/updown_box.h"
#include "model/document_convert.h"
#include "model/idioma.h"
#include "model/settings.h"
#include "platform/message_service.h"
#include "platform/input_codes.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

using dlg::Tw;

// Pixels per millimetre of the paper presets (96 pixels an inch).
constexpr double kPixelesPorMm = 3.7795239;

// Form_Load and guardar_Click share these section names; changing one would leave the values users
// have already stored under the old name unread.
const QString kSeccionLimites = QStringLiteral("paperlimits");
const QString kSeccionMisc = QStringLiteral("misc");
const QString kSeccionRueda = QStringLiteral("mousewheel");
const QString kSeccionAvanzado = QStringLiteral("advanced");

// A whole text that spells a number: the plain form with a point first,
// then the regional form. Blanks around it are allowed.
bool EsNumero(const QString &text, double *value = nullptr)
{
    // The order of the two readings settles ambiguous texts: "1.234" is taken as 1.234 even where
    // the region uses the point to group thousands. "1234,56" fails the first reading and becomes
    // 1234.56 in a region with a decimal comma.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = QLocale::system().toDouble(t, &ok);
    // The parser also takes words such as "inf" and "nan" for numbers; they are turned away here
    // because no measure or setting can use them.
    if (!ok || !std::isfinite(v))
        return false;
    // On failure `value` is left untouched, so a caller's starting value stands.
    if (value)
        *value = v;
    return true;
}

// A width or height text is acceptable when it is empty (it is being
// retyped, or the key is absent) or spells a number.
bool MedidaValida(const QString &text)
{
    return text.trimmed().isEmpty() || EsNumero(text);
}

// "equals 1": the text is a number and that number is 1.
bool IgualAUno(const QString &text)
{
    // Compares the number, not the text, so "1", " 1 " and "1.0" count alike.
    double v = 0;
    return EsNumero(text, &v) && v == 1.0;
}

// The text as a whole number (halves to even); `otherwise` when it is no
// number or lies outside min..max.
int Entero(const QString &text, int min, int max, int otherwise)
{
    double v = 0;
    if (!EsNumero(text, &v))
        return otherwise;
    // Halves go to the even neighbour: "2.5" gives 2 and "3.5" gives 4. The range is tested after
    // rounding, so "2.5" still fits 0..2, and before the conversion, because casting a double that
    // does not fit an int is undefined. For example "1200" with 0..1000 gives `otherwise`, not
    // 1000.
    v = std::nearbyint(v);
    if (v < min || v > max)
        return otherwise;
    return int(v);
}

// Writes the exact "1" that Form_Load compares with; any other spelling would break the settings
// that are compared as plain text.
QString Marca(const QCheckBox *c)
{
    return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

QCheckBox *Casilla(QWidget *parent, const QString &name, const QString &text, const QRect &r)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setGeometry(r);
    return c;
}

ucUpDownBox *UpDown(QWidget *parent, const char *name, int min, int max, const QRect &r)
{
    auto *u = new ucUpDownBox(parent);
    u->setObjectName(QString::fromLatin1(name));
    u->setRange(min, max);
    u->setGeometry(r);
    return u;
}

// The order of `items` is part of what is stored, since guardar_Click writes the index: moving or
// inserting an entry would change the meaning of values already saved.
QComboBox *Lista(QWidget *parent, const char *name, const QStringList &items, const QRect &r)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setGeometry(r);
    return c;
}

// The picture of the swap button: two arrows, up and down.
QPixmap FlechasIntercambio()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::black);
    p.drawLine(QPointF(5, 3), QPointF(5, 13));
    p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(8, 6), QPointF(5, 1.5)}));
    p.drawLine(QPointF(11, 3), QPointF(11, 13));
    p.drawPolygon(QPolygonF({QPointF(8, 10), QPointF(14, 10), QPointF(11, 14.5)}));
    return pm;
}

} // namespace

// Index 0 draws the upright sheet, any other index the one lying on its side. The indexes match
// m_pgs, from which ActualizarVista picks.
QPixmap PaginaOrientacion(int index)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // A sheet with a folded top right corner and a few lines of text.
    const QRectF sheet = index == 0 ? QRectF(6.5, 1.5, 19, 28) : QRectF(1.5, 6.5, 28, 19);
    const double fold = 6;
    QPainterPath outline;
    // Runs clockwise and cuts off the top right corner; the grey triangle drawn next fills in the
    // folded flap.
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::white);
    p.drawPath(outline);
    p.setBrush(QColor(208, 208, 208));
    p.drawPolygon(QPolygonF({QPointF(sheet.right() - fold, sheet.top()),
                             QPointF(sheet.right() - fold, sheet.top() + fold),
                             QPointF(sheet.right(), sheet.top() + fold)}));
    p.setPen(QPen(QColor(0, 0, 160), 1));
    // The counts are what fits on the sheet. Upright, the lines run from y = 11.5 to 29 with the
    // lower edge at 29.5; lying down, from 16.5 to 23.5 with the edge at 25.5. One more line would
    // fall outside in both cases.
    const int lines = index == 0 ? 6 : 3;
    for (int i = 0; i < lines; ++i) {
        const double y = sheet.top() + fold + 4 + i * 3.5;
        p.drawLine(QPointF(sheet.left() + 3, y), QPointF(sheet.right() - 3, y));
    }
    return pm;
}

// ------------------------------------------------------------------- window

SettingsDialog::SettingsDialog(Document &doc, PropertyHost &host, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_doc(doc), m_host(host)
{
    using namespace dlg;
    setObjectName(QStringLiteral("st"));
    setWindowTitle(QStringLiteral("Configuración"));
    // Tahoma, or a face of the same width where it is not installed, so
    // that the bold caption of the first tab fits its 100 pixels.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPointSizeF(8.25);
    setFont(font);
    setFixedSize(Tw(0, 0, 8655, 4380).size());

    m_tabs = new ctlTabs(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setGeometry(Tw(120, 120, 8415, 3600));
    m_tabs->setTabs(5);
    m_tabs->setTabsWidth(100);
    m_tabs->setTabsHeight(20);
    m_tabs->setFitContainers(true);
    m_tabs->setFont(font);
    const char *const captions[5] = {"Límites del papel", "Miscelánea", "Rueda ratón", "Visual", "Avanzado"};
    const char *const frames[5] = {"limites", "misc", "mousewheel", "visual", "fadv"};
    for (int i = 0; i < 5; ++i) {
        // The tab strip counts its pages from 1, the frame array from 0.
        m_tabs->setCaption(i + 1, QString::fromUtf8(captions[i]));
        m_frame[i] = new QFrame(m_tabs);
        m_frame[i]->setObjectName(QString::fromLatin1(frames[i]));
        m_frame[i]->setFrameShape(QFrame::NoFrame);
        // The five frames share one place, and tabs_TabClick picks the one to show. The top of 28
        // is the 20 pixel tab row plus a margin of 8, and the same 8 stays free on the other
        // sides: 561 - 16 = 545 wide and 240 - 36 = 204 high.
        m_frame[i]->setGeometry(QRect(8, 28, 8415 / 15 - 16, 3600 / 15 - 36));
    }
    BuildLimits(m_frame[0]);
    BuildMisc(m_frame[1]);
    BuildWheel(m_frame[2]);
    BuildVisual(m_frame[3]);
    BuildAdvanced(m_frame[4]);

    QPushButton *guardar = Button(this, "guardar", QStringLiteral("Guardar"), Tw(5880, 3855, 1275, 375));
    QPushButton *cancelar = Button(this, "cancelar", QStringLiteral("Cancelar"), Tw(7260, 3855, 1275, 375));
    connect(guardar, &QPushButton::clicked, this, &SettingsDialog::guardar_Click);
    connect(cancelar, &QPushButton::clicked, this, &SettingsDialog::cancelar_Click);
    connect(m_tabs, &ctlTabs::TabClick, this, [this](qint16 o, qint16 n) { tabs_TabClick(o, n); });

    // The wheel turns the pages wherever it is used over the window, also
    // over a list or a number box.
    installEventFilter(this);
    // Runs after the pages are built, because a control added later would not get the filter.
    // Widgets that live in a window of their own, such as a popup, are left out so that the wheel
    // keeps its usual effect there.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->window() == this)
            w->installEventFilter(this);

    // Comes last, since it writes into the controls of the five pages and relies on the change
    // handlers being connected.
    Form_Load();
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::BuildLimits(QFrame *page)
{
    using namespace dlg;
    m_dibujarlimites = Check(page, "dibujarlimites", QStringLiteral("Dibujar límites"), Tw(120, 120, 4000, 285));
    Label(page, "Label1", QStringLiteral("Anchura:"), Tw(120, 645, 1095, 285));
    m_lanchura = Edit(page, "lanchura", QString(), Tw(1260, 600, 1335, 315));
    Label(page, "Label2", QStringLiteral("Altura:"), Tw(120, 1125, 1095, 285));
    m_laltura = Edit(page, "laltura", QString(), Tw(1260, 1080, 1335, 315));
    QPushButton *swap = Button(page, "switch", QString(), Tw(2700, 780, 375, 375));
    swap->setIcon(FlechasIntercambio());
    swap->setToolTip(QStringLiteral("Haga clic aquí para intercambiar las medidas"));
    m_pagestyle = Label(page, "pagestyle", QString(), Tw(3360, 675, 480, 480));
    // These two labels stay hidden and merely store the pictures; `pagestyle` is the one the user
    // sees.
    for (int i = 0; i < 2; ++i) {
        m_pgs[i] = new QLabel(page);
        m_pgs[i]->setObjectName(QStringLiteral("pgs(%1)").arg(i));
        m_pgs[i]->setGeometry(Tw(3960 + 540 * i, 675, 480, 480));
        m_pgs[i]->setPixmap(PaginaOrientacion(i));
        m_pgs[i]->hide();
    }
    const char *const presets[3] = {"A4", "A3", "800 x 600"};
    for (int i = 0; i < 3; ++i) {
        // Kept in a variable so that the characters passed to Button remain valid during the call.
        const QByteArray name = QStringLiteral("preset(%1)").arg(i).toLatin1();
        QPushButton *b = Button(page, name.constData(), QString::fromLatin1(presets[i]),
                                Tw(120 + 1320 * i, 1680, 1215, 375));
        connect(b, &QPushButton::clicked, this, [this, i] { preset_Click(i); });
    }
    // Connected once both boxes and the two pictures exist, because the handlers read them
    // together.
    connect(m_lanchura, &QLineEdit::textChanged, this, &SettingsDialog::lanchura_Change);
    connect(m_laltura, &QLineEdit::textChanged, this, &SettingsDialog::laltura_Change);
    connect(swap, &QPushButton::clicked, this, &SettingsDialog::switch_Click);
}

void SettingsDialog::BuildMisc(QFrame *page)
{
    const char *const texts[5] = {
        "Guardar siempre todo en el mismo archivo",
        "Usar siempre el selector de colores de Windows",
        "Recuperar archivos cuando Ramifloxia cierre mal por última vez",
        "Transparentar imágenes GIF y WMF",
        "Magnetizar las ventanas del programa entre sí",
    };
    // A box's index ties its text to a stored key in Form_Load and guardar_Click: 0 saveallinone,
    // 1 usewincolorpicker, 2 recoveraftercrash, 3 imgtransparent, 4 magnetic. Reordering the texts
    // alone would attach them to the wrong settings. The rows lie 330 twips, or 22 pixels, apart.
    for (int i = 0; i < 5; ++i)
        m_stval[i] = Casilla(page, QStringLiteral("stval(%1)").arg(i), QString::fromUtf8(texts[i]),
                             Tw(120, 120 + 330 * i, 7920, 285));
    // Belongs with the megabyte box beside it. Both are stored in the "advanced" section, unlike
    // the five switches above.
    m_stval[5] = Casilla(page, QStringLiteral("stval(5)"), QStringLiteral("No cargar imágenes que ocupen más de:"),
                         Tw(120, 1830, 3900, 285));
    m_tMB = new ucComboTrackbar(page);
    m_tMB->setObjectName(QStringLiteral("tMB"));
    m_tMB->setMin(5);
    m_tMB->setMax(2000);
    m_tMB->setGeometry(Tw(4080, 1800, 1215, 315));
    dlg::Label(page, "Label9", QStringLiteral("MB"), Tw(5370, 1830, 600, 285));
}

void SettingsDialog::BuildWheel(QFrame *page)
{
    using namespace dlg;
    Label(page, "Label3", QStringLiteral("Dirección de movimiento de la rueda del ratón:"), Tw(120, 120, 6000, 285));
    // The index is the value stored as "direction": 0 vertical, 1 horizontal.
    m_mwdir = Lista(page, "mwdir", {QStringLiteral("Vertical"), QStringLiteral("Horizontal")},
                    Tw(240, 420, 2400, 315));
    Label(page, "Label4", QStringLiteral("Cantidad de desplazamiento:"), Tw(120, 945, 3000, 285));
    // Form_Load takes its bounds from this range, so a change here also changes which stored steps
    // are accepted.
    m_mwdesp = UpDown(page, "mwdesp", 0, 1000, Tw(3180, 900, 1095, 315));
}

void SettingsDialog::BuildVisual(QFrame *page)
{
    using namespace dlg;
    Label(page, "Label5", QStringLiteral("Configuración gráfica:"), Tw(120, 60, 6000, 255));
    // The index 0 to 2 is stored as "usemenu"; Form_Load has the same upper bound written out and
    // must be changed along with this list.
    m_cGConfig = Lista(page, "cGConfig",
                       {QStringLiteral("Usar menús y botones apropiados para sistema operativo"),
                        QStringLiteral("Usar siempre los menús mejorados (sólo Windows XP)"),
                        QStringLiteral("Usar siempre los menús clásicos")},
                       Tw(240, 330, 6000, 315));
    Label(page, "Label6", QStringLiteral("Opciones del selector de fuentes:"), Tw(120, 780, 6000, 255));
    m_cFontPreview = Check(page, "cFontPreview", QStringLiteral("Previsualizar la fuente de cada menú"),
                           Tw(240, 1035, 7800, 255));
    m_cTextFont = Check(page, "cTextFont", QStringLiteral("Usar el texto del cuadro en vez del nombre de la fuente"),
                        Tw(240, 1290, 7800, 255));
    m_cFontsPerCol = UpDown(page, "cFontsPerCol", 1, 500, Tw(240, 1560, 900, 315));
    Label(page, "Label7", QStringLiteral("fuentes por columna"), Tw(1230, 1590, 3000, 255));
    Label(page, "Label8", QStringLiteral("Opciones de \"Abrir imagen\":"), Tw(120, 2010, 6000, 255));
    m_cOpenPreview = Check(page, "cOpenPreview", QStringLiteral("Previsualizar imágenes"), Tw(240, 2265, 7800, 255));
    m_cRealSize = Check(page, "cRealSize", QStringLiteral("Previsualizar tamaño real"), Tw(240, 2520, 7800, 255));
}

void SettingsDialog::BuildAdvanced(QFrame *page)
{
    m_cUseGDIP = dlg::Check(page, "cUseGDIP",
                            QStringLiteral("Usar GDI+ para los gráficos de pantalla (sólo si dispone de "
                                           "gdiplus.dll) [Requiere reiniciar Ramifloxia]"),
                            Tw(120, 120, 7950, 285));
}

void SettingsDialog::Form_Load()
{
    modIdioma::TraducirFormulario(this, QStringLiteral("st"));
    modMisc::ApplyDialogLook(this, m_doc.eMenu);
    m_tabs->Init();

    const cini ini;
    const QString file = SettingsFilePath();
    // Two ways of reading: `leer` goes to the settings file and names no default, `gs` covers the
    // "advanced" section and passes the default with the key. guardar_Click has a matching pair
    // for writing, and a key has to use the same route on both sides.
    auto leer = [&](const QString &section, const char *key) {
        return ini.Leer(section, QString::fromLatin1(key), file);
    };
    auto gs = [](const char *key, const char *def) {
        return ::GS(kSeccionAvanzado, QString::fromLatin1(key), QString::fromLatin1(def)).toString();
    };

    // This switch is on just for the exact text "1", while the ones read with IgualAUno also
    // accept forms such as "1.0".
    m_dibujarlimites->setChecked(leer(kSeccionLimites, "drawpaperlimits") == QLatin1String("1"));
    // Goes through the same check as typing, so a stored text that is no number brings up the
    // message and is replaced with "0". The orientation picture is right once the second box has
    // been filled.
    SetMedida(m_laltura, leer(kSeccionLimites, "paperheight"));
    SetMedida(m_lanchura, leer(kSeccionLimites, "paperwidth"));
    m_stval[0]->setChecked(IgualAUno(leer(kSeccionMisc, "saveallinone")));
    m_stval[1]->setChecked(IgualAUno(leer(kSeccionMisc, "usewincolorpicker")));
    m_stval[2]->setChecked(IgualAUno(leer(kSeccionMisc, "recoveraftercrash")));
    // The switch the program runs with (a loaded document may have set it).
    m_stval[3]->setChecked(m_doc.TransImage);
    m_stval[4]->setChecked(IgualAUno(leer(kSeccionMisc, "magnetic")));
    // Direction: the wheel reads "0" (also no number) as vertical and any
    // other number as horizontal; the list shows the same.
    {
        double v = 0;
        const bool numero = EsNumero(leer(kSeccionRueda, "direction"), &v);
        // Rounding comes before the test: "0.4" shows vertical, "2" and "-1" show horizontal.
        // Saving then stores a plain 0 or 1.
        m_mwdir->setCurrentIndex(numero && std::nearbyint(v) != 0 ? 1 : 0);
    }
    // Step: no number is the step the wheel then takes, 0.
    m_mwdesp->setValue(Entero(leer(kSeccionRueda, "desp"), m_mwdesp->minimum(), m_mwdesp->maximum(),
                              m_mwdesp->minimum()));
    // Menu style: a value outside the list starts the classic menus.
    m_cGConfig->setCurrentIndex(Entero(gs("usemenu", "0"), 0, 2, 2));
    m_cFontPreview->setChecked(gs("fontpreview", "1") == QLatin1String("1"));
    m_cTextFont->setChecked(gs("textfont", "0") == QLatin1String("1"));
    // A value outside 1..500 falls back to 20, the same as the default: "0" and "600" both show
    // 20.
    m_cFontsPerCol->setValue(Entero(gs("fontspercol", "20"), m_cFontsPerCol->minimum(),
                                    m_cFontsPerCol->maximum(), 20));
    m_cUseGDIP->setChecked(gs("usegdip", "0") == QLatin1String("1"));
    m_cOpenPreview->setChecked(gs("openpreview", "1") == QLatin1String("1"));
    m_cRealSize->setChecked(gs("realsize", "0") == QLatin1String("1"));
    m_stval[5]->setChecked(gs("imagesizefilter", "1") == QLatin1String("1"));
    m_tMB->setText(gs("imagesizefiltermb", "10"));

    // No tab has been clicked yet, so the first page is brought up by hand; the first argument is
    // not used.
    tabs_TabClick(1, 1);
}

// Either way the box is checked and the picture refreshed: setText does it through textChanged,
// and the direct call covers a text that stays the same, such as an empty value put into a box
// that is still empty.
void SettingsDialog::SetMedida(QLineEdit *box, const QString &text)
{
    // A text equal to the shown one raises no change of its own.
    if (box->text() == text)
        ComprobarNumero(box);
    else
        box->setText(text);
}

void SettingsDialog::ComprobarNumero(QLineEdit *box)
{
    if (!MedidaValida(box->text()) && !m_checking) {
        // The message box runs its own event loop, and the flag keeps a further bad text from
        // opening a second message meanwhile. Putting "0" into the box calls this function again
        // through textChanged; that inner call finds a valid number and goes straight to the
        // picture.
        m_checking = true;
        MsgBox(QStringLiteral("El valor introducido no es un número válido."), MsgCritical,
               modIdioma::LeerMensaje(QStringLiteral("c6")), this);
        box->setText(QStringLiteral("0"));
        m_checking = false;
    }
    // Also reached for a valid or empty text, so the picture follows each edit.
    ActualizarVista();
}

void SettingsDialog::lanchura_Change()
{
    ComprobarNumero(m_lanchura);
}

void SettingsDialog::laltura_Change()
{
    ComprobarNumero(m_laltura);
}

void SettingsDialog::ActualizarVista()
{
    const double ancho = LeadingNumber(m_lanchura->text());
    const double alto = LeadingNumber(m_laltura->text());
    // Equal sides count as upright. 794 by 1123 shows picture 0, 800 by 600 shows picture 1.
    m_pagestyle->setPixmap(m_pgs[alto >= ancho ? 0 : 1]->pixmap());
}

void SettingsDialog::preset_Click(int Index)
{
    struct Medida { double ancho, alto; };
    const Medida medidas[3] = {
        {210 * kPixelesPorMm, 297 * kPixelesPorMm},
        {297 * kPixelesPorMm, 420 * kPixelesPorMm},
        {800, 600},
    };
    // An index without a preset leaves both boxes as they are.
    if (Index < 0 || Index > 2)
        return;
    const Medida m = medidas[Index];
    // QString::number writes a decimal point whatever the region, which is the form EsNumero tries
    // first.
    SetMedida(m_lanchura, QString::number(m.ancho, 'g', 15));
    SetMedida(m_laltura, QString::number(m.alto, 'g', 15));
    // The whole numbers are what stays in the boxes. A4: 210 mm gives 793.70, shown as 794, and
    // 297 mm gives 1122.52, shown as 1123. A3 ends as 1123 by 1587. For 800 by 600 the text is
    // already the same, so SetMedida merely repeats the check.
    SetMedida(m_lanchura, QString::number(std::nearbyint(m.ancho), 'f', 0));
    SetMedida(m_laltura, QString::number(std::nearbyint(m.alto), 'f', 0));
}

void SettingsDialog::switch_Click()
{
    // The height is copied first because the next line overwrites it. Between the two steps both
    // boxes hold the old width, so the picture is final after the second.
    const QString alto = m_laltura->text();
    SetMedida(m_laltura, m_lanchura->text());
    SetMedida(m_lanchura, alto);
}

void SettingsDialog::tabs_TabClick(int OldTab, int NewTab)
{
    Q_UNUSED(OldTab);
    // NewTab counts from 1. The page is noted just when ShowTabFrame reports true; otherwise
    // m_pagina keeps the former one.
    if (rf::dlg::ShowTabFrame(m_frame, NewTab))
        m_pagina = NewTab;
}

void SettingsDialog::WheelMove(bool bDown)
{
    // With page 2 selected, down asks for page 3 and up for page 1.
    m_tabs->setSelectedTab(qint16(m_tabs->SelectedTab() + (bDown ? 1 : -1)));
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        // One page per notch (120 eighths of a degree); fine-grained wheels
        // add up to whole notches.
        const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
        // Without the reset an upward remainder of 80 would use up most of the next downward
        // notch, and the first full turn back would change no page. A dy of 0, as from a sideways
        // wheel, leaves the remainder alone.
        if ((m_wheelRest > 0 && dy < 0) || (m_wheelRest < 0 && dy > 0))
            m_wheelRest = 0;  // turned back: start a new notch
        const int notches = rf::WheelNotches(m_wheelRest, dy);
        // A fast turn can bring several notches in one event, and each turns one page. Negative
        // notches mean the wheel was turned towards the user, which goes to the next page.
        for (int i = 0; i < std::abs(notches); ++i)
            WheelMove(notches < 0);
        // Ends the event here; passed on, it would also change the list or number box under the
        // pointer.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::guardar_Click()
{
    const cini ini;
    const QString file = SettingsFilePath();
    auto grabar = [&](const QString &section, const char *key, const QString &value) {
        ini.Grabar(file, section, QString::fromLatin1(key), value);
    };
    auto ss = [](const char *key, const QString &value) { ::SS(kSeccionAvanzado, QString::fromLatin1(key), value); };

    grabar(kSeccionLimites, "drawpaperlimits", Marca(m_dibujarlimites));
    // Written as shown, without a further check, because the change handler has already replaced a
    // text that is no number. An empty box is stored as empty text.
    grabar(kSeccionLimites, "paperheight", m_laltura->text());
    grabar(kSeccionLimites, "paperwidth", m_lanchura->text());

    grabar(kSeccionMisc, "saveallinone", Marca(m_stval[0]));
    grabar(kSeccionMisc, "usewincolorpicker", Marca(m_stval[1]));
    grabar(kSeccionMisc, "recoveraftercrash", Marca(m_stval[2]));
    grabar(kSeccionMisc, "imgtransparent", Marca(m_stval[3]));
    // The running document gets the switch as well, since Form_Load shows this value and not the
    // one in the file.
    m_doc.TransImage = m_stval[3]->isChecked();
    grabar(kSeccionMisc, "magnetic", Marca(m_stval[4]));

    // A list with nothing selected has index -1; it is stored as 0, the first entry.
    grabar(kSeccionRueda, "direction", QString::number(std::max(0, m_mwdir->currentIndex())));
    grabar(kSeccionRueda, "desp", QString::number(m_mwdesp->value()));

    ss("usemenu", QString::number(std::max(0, m_cGConfig->currentIndex())));
    ss("fontpreview", Marca(m_cFontPreview));
    ss("textfont", Marca(m_cTextFont));
    ss("fontspercol", QString::number(m_cFontsPerCol->value()));
    ss("usegdip", Marca(m_cUseGDIP));
    ss("openpreview", Marca(m_cOpenPreview));
    ss("realsize", Marca(m_cRealSize));
    ss("imagesizefilter", Marca(m_stval[5]));
    // Takes the control's number instead of its text, so what is stored is a plain number.
    ss("imagesizefiltermb", QString::number(m_tMB->Value()));

    // Stays after the last write and before the redraw, so that neither call runs while some
    // values are still the old ones. The redraw records an undo snapshot, which happens on each
    // save, even when nothing was changed.
    m_doc.RecuperarINI();
    m_host.RedibujarTodo();
    // Both buttons end with close(), so the dialog's result code does not tell saving from
    // cancelling.
    close();
}

void SettingsDialog::cancelar_Click()
{
    // Nothing has to be undone, as the edits so far exist just in the controls.
    close();
}

} // namespace rf
