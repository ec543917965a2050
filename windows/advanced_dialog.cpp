#include "windows/advanced_dialog.h"
#include "controls/help_button.h"

#include "chrome/translate.h"
#include "docfile/thumbnails.h"
#include "controls/color_swatch.h"
#include "controls/separator.h"
#include "controls/tab_strip.h"
#include "controls/updown_box.h"
#include "graphics/raster.h"
#include "model/idioma.h"
#include "pictures/picture_loader.h"
#include "render/shadows.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

constexpr double kTw = 15.0;

QColor ToQColor(qint32 ole)
{
    uint32_t rgb = 0;
    if (!TranslateColor(ole, rgb))
        rgb = 0;
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// Pen style of a line control: 1 solid, 2 dash, 3 dot, 4 dash-dot,
// 5 dash-dot-dot.
Qt::PenStyle PenOf(int borderStyle)
{
    switch (borderStyle) {
    case 2: return Qt::DashLine;
    case 3: return Qt::DotLine;
    case 4: return Qt::DashDotLine;
    case 5: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

QPixmap SampleLine(int style, int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1, PenOf(style + 1)));
    p.drawLine(0, h / 2, w, h / 2);
    return pm;
}

// The inclination pictures: the middle of a curve pulled less and less.
QPixmap InclinationPicture(int divisor)
{
    QPixmap pm(48, 24);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    QPainterPath path(QPointF(4, 20));
    path.quadTo(QPointF(24, 20 - 64.0 / divisor / 2), QPointF(44, 4));
    p.drawPath(path);
    return pm;
}

// The shadow pictures beside the three kinds.
QPixmap ShadowPicture(int kind)
{
    QPixmap pm(40, 28);
    pm.fill(Qt::white);
    QPainter p(&pm);
    if (kind == 0) {
        p.fillRect(QRect(10, 9, 26, 16), QColor(128, 128, 128));
    } else {
        for (int i = 0; i < 5; ++i)
            p.fillRect(QRect(9 + i, 8 + i, 26 - 2 * i, 16 - 2 * i),
                       QColor(220 - 25 * i, 220 - 25 * i, 220 - 25 * i, kind == 2 ? 160 : 255));
    }
    p.fillRect(QRect(4, 3, 26, 16), QColor(255, 224, 192));
    p.setPen(Qt::black);
    p.drawRect(QRect(4, 3, 25, 15));
    return pm;
}

} // namespace

// ------------------------------------------------------------------ preview

AdvancedPreview::AdvancedPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
}

QRectF AdvancedPreview::Shape(int i) const
{
    switch (i) {
    case 1: return QRectF(840, 600, 1095, 495);
    case 2: return QRectF(150, 1920, 1095, 495);
    default: return QRectF(1530, 1920, 1095, 495);
    }
}

void AdvancedPreview::resizeEvent(QResizeEvent *)
{
    FitDrawing();
}

// The drawing follows the widget's size. A hidden widget gets its resize
// event only when it is first shown, while the dialog draws its shadows as it
// loads, so every drawing call sizes the drawing first.
void AdvancedPreview::FitDrawing()
{
    if (m_drawing.size() == size())
        return;
    QImage d(size(), QImage::Format_ARGB32);
    d.fill(Qt::transparent);
    if (!m_drawing.isNull()) {
        QPainter p(&d);
        p.drawImage(0, 0, m_drawing);
    }
    m_drawing = d;
}

void AdvancedPreview::Cls()
{
    FitDrawing();
    m_drawing.fill(Qt::transparent);
    update();
}

void AdvancedPreview::DibujarSombraSuave(int shape)
{
    FitDrawing();
    const QRectF s = Shape(shape);
    for (int i = 0; i <= 120; i += 15) {
        const int g = 206 - i;
        DibujarRectRayado(m_drawing, s.left() + 60 + i / 2.0, s.top() + 60 + i / 2.0, s.width() - i,
                          s.height() - i, qRgb(g, g, g));
    }
    update();
}

void AdvancedPreview::setLineStyle(int penStyle)
{
    m_lineStyle = penStyle;
    update();
}

void AdvancedPreview::setLineColor(qint32 ole)
{
    m_lineColor = ole;
    update();
}

void AdvancedPreview::setPicture(const QImage &img)
{
    m_picture = img;
    update();
}

void AdvancedPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_picture.isNull())
        p.drawImage(0, 0, m_picture);
    p.drawImage(0, 0, m_drawing);
    auto px = [](const QRectF &r) {
        return QRectF(r.left() / kTw, r.top() / kTw, r.width() / kTw, r.height() / kTw);
    };
    const QRectF parent = px(Shape(1));
    p.setPen(QPen(ToQColor(m_lineColor), 1, PenOf(m_lineStyle)));
    for (int i = 2; i <= 3; ++i) {
        const QRectF c = px(Shape(i));
        p.drawLine(QPointF(c.center().x(), c.top()), QPointF(parent.center().x(), parent.bottom()));
    }
    p.setPen(Qt::black);
    p.setBrush(ToQColor(0x00C0E0FF));
    p.drawRect(parent);
    p.setBrush(ToQColor(0x0080C0FF));
    p.drawRect(px(Shape(2)));
    p.drawRect(px(Shape(3)));
}

void DibujarRectRayado(QImage &img, double x, double y, double w, double h, QRgb colour)
{
    if (img.isNull())
        return;
    QPainter p(&img);
    p.setPen(QColor(colour));
    for (double r = y; r <= y + h; r += kTw) {
        const double d = r - y;
        double from = x, to = x + w;
        if (d < kTw) {
            from = x + kTw - d;
            to = x + w + d - kTw;
        } else if (d > h - kTw) {
            from = x + kTw - (h - d);
            to = x + w - kTw + (h - d);
        }
        p.drawLine(QPointF(from / kTw, r / kTw), QPointF(to / kTw, r / kTw));
    }
}

// ------------------------------------------------------------------- window

AdvancedDialog::AdvancedDialog(Document &doc, PropertyHost &host, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_doc(doc), m_host(host)
{
    using namespace dlg;
    setObjectName(QStringLiteral("ad"));
    setWindowTitle(QStringLiteral("Configuraciones avanzadas"));
    setFixedSize(Tw(0, 0, 9015, 4095).size());

    m_tabs = new ctlTabs(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setGeometry(Tw(120, 120, 8775, 3255));
    m_tabs->setTabs(5);
    m_tabs->setTabsWidth(115);
    m_tabs->setTabsHeight(20);
    QFont tabFont(QStringLiteral("Tahoma"));
    tabFont.setPointSizeF(8.25);
    m_tabs->setFont(tabFont);
    const char *const captions[5] = {"Lineas de unión", "Fondo del esquema", "Sombras", "Modo fácil", "Borde"};
    for (int i = 0; i < 5; ++i) {
        m_tabs->setCaption(i + 1, QString::fromUtf8(captions[i]));
        m_frame[i] = new QFrame(m_tabs);
        m_frame[i]->setObjectName(QStringLiteral("Frame%1").arg(i + 1));
        m_frame[i]->setGeometry(QRect(8, 24, 5640 / 15, 2850 / 15));
    }
    BuildLines(m_frame[0]);
    BuildBackground(m_frame[1]);
    BuildShadows(m_frame[2]);
    BuildEasy(m_frame[3]);
    BuildBorders(m_frame[4]);

    m_preview = new AdvancedPreview(this);
    m_preview->setGeometry(Tw(5880, 540, 2895, 2715));
    auto *prevCaption = Label(m_preview, "Label4", QStringLiteral("Vista previa:"), Tw(90, 60, 2700, 285));
    prevCaption->setAttribute(Qt::WA_TransparentForMouseEvents);

    QPushButton *image2 = Button(this, "image2", QStringLiteral("Cerrar y aplicar cambios"), Tw(120, 3525, 2655, 405));
    QPushButton *cprev = Button(this, "cprev", QStringLiteral("Previsualizar"), Tw(2880, 3525, 1815, 405));
    hP *hp1 = HelpButton(this, Tw(8490, 3525, 405, 405), true, m_doc.eMenu);
    connect(image2, &QPushButton::clicked, this, &AdvancedDialog::image2_Click);
    connect(cprev, &QPushButton::clicked, this, &AdvancedDialog::cprev_Click);
    connect(hp1, &hP::Click, this, &AdvancedDialog::hp1_Click);
    connect(m_tabs, &ctlTabs::TabClick, this, [this](qint16 o, qint16 n) { tabs_TabClick(o, n); });

    Form_Load();
}

AdvancedDialog::~AdvancedDialog() = default;

ucUpDownBox *AdvancedDialog::UpDown(QWidget *page, const char *name, int min, int max, const QRect &r)
{
    auto *u = new ucUpDownBox(page);
    u->setObjectName(QString::fromLatin1(name));
    u->setRange(min, max);
    u->setGeometry(r);
    return u;
}

void AdvancedDialog::BuildLines(QFrame *page)
{
    using namespace dlg;
    Label(page, "Label1", QStringLiteral("Tipo de línea:"), Tw(120, 60, 2300, 255));
    for (int i = 0; i < 5; ++i) {
        m_xsel[i] = Option(page, QStringLiteral("xsel(%1)").arg(i), QString(), Tw(120, 360 + i * 270, 300, 255));
        auto *sample = new QLabel(page);
        sample->setObjectName(QStringLiteral("xline(%1)").arg(i));
        sample->setGeometry(Tw(450, 360 + i * 270, 1800, 255));
        sample->setPixmap(SampleLine(i, sample->width(), sample->height()));
        connect(m_xsel[i], &QRadioButton::clicked, this, [this, i] { xsel_Click(i); });
    }
    auto *vsep = new FlatApply(page);
    vsep->setObjectName(QStringLiteral("FlatApply1"));
    vsep->setGeometry(Tw(2460, 60, 30, 1695));
    Label(page, "Label2", QStringLiteral("Grosor de línea:"), Tw(2640, 90, 1500, 255));
    m_xsize = UpDown(page, "xsize", 1, 20, Tw(4200, 45, 900, 315));
    Label(page, "Label3", QStringLiteral("Color:"), Tw(2640, 525, 1500, 255));
    m_xcolor = new ctlColorSel(page);
    m_xcolor->setObjectName(QStringLiteral("xcolor"));
    m_xcolor->setGeometry(Tw(4200, 450, 900, 375));
    m_cUsarColorCuadro = Check(page, "cUsarColorCuadro", QStringLiteral("Usar el color del cuadro:"), Tw(2640, 945, 2700, 285));
    m_cUsarQueCuadro = new QComboBox(page);
    m_cUsarQueCuadro->setObjectName(QStringLiteral("cUsarQueCuadro"));
    m_cUsarQueCuadro->setGeometry(Tw(2880, 1305, 2220, 315));
    m_cUsarQueCuadro->addItems({QStringLiteral("De origen"), QStringLiteral("De destino")});
    auto *hsep = new FlatApply(page);
    hsep->setObjectName(QStringLiteral("FlatApply2"));
    hsep->setGeometry(Tw(120, 1740, 6375, 30));
    Label(page, "Label9", QStringLiteral("Anchura de la líneas orgánicas:"), Tw(120, 1875, 3600, 255));
    m_anchura2linea = UpDown(page, "anchura2linea", 1, 5000, Tw(4200, 1830, 900, 300));
    Label(page, "Label15", QStringLiteral("Inclinación:"), Tw(120, 2205, 3600, 255));
    m_inclinacionorg = UpDown(page, "inclinacionorg", 1, 100, Tw(4200, 2160, 900, 300));
    m_inclinacionmnu = Button(page, "inclinacionmnu", QStringLiteral("▾"), Tw(5130, 2160, 300, 300));
    Label(page, "Label14", QStringLiteral("Grosor de uniones codo (% de anchura):"), Tw(120, 2535, 3600, 255));
    m_uPAnchura = UpDown(page, "uPAnchura", 2, 99, Tw(4200, 2490, 900, 300));

    m_incmenu = new QMenu(this);
    m_incmenu->setObjectName(QStringLiteral("incmenu"));
    for (int i = 0; i < 4; ++i) {
        QAction *a = m_incmenu->addAction(QIcon(InclinationPicture(4 - i)), QString::number(4 - i));
        a->setObjectName(QStringLiteral("incmn(%1)").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { incmn_Click(i); });
    }
    m_incmenu->setStyleSheet(QStringLiteral("QMenu{icon-size:48px;}"));

    auto changed = [this](ucUpDownBox *box, auto write) {
        connect(box, &ucUpDownBox::Change, this, [this, box, write] {
            if (!m_loading)
                write(box->value());
        });
    };
    changed(m_xsize, [this](int v) { m_doc.GrosorLinea = v; });
    changed(m_anchura2linea, [this](int v) { m_doc.Ancho2Linea = v; });
    changed(m_inclinacionorg, [this](int v) { m_doc.InclinacionLineasOrganicas = quint8(v); });
    changed(m_uPAnchura, [this](int v) { m_doc.PAnchura = v; });
    connect(m_xcolor, &ctlColorSel::Click, this, &AdvancedDialog::xcolor_Click);
    connect(m_cUsarColorCuadro, &QCheckBox::clicked, this, &AdvancedDialog::cUsarColorCuadro_Click);
    connect(m_cUsarQueCuadro, &QComboBox::activated, this, [this](int) { cUsarQueCuadro_Click(); });
    connect(m_inclinacionmnu, &QPushButton::clicked, this, &AdvancedDialog::inclinacionmnu_Click);
}

void AdvancedDialog::BuildBackground(QFrame *page)
{
    using namespace dlg;
    const char *const captions[3] = {"Color de fondo", "Imágen de fondo", "Gradiente de color"};
    for (int i = 0; i < 3; ++i) {
        m_tipofondo[i] = Option(page, QStringLiteral("tipofondo(%1)").arg(i), QString::fromUtf8(captions[i]),
                                Tw(120, 180 + i * 540, 2200, 285));
        connect(m_tipofondo[i], &QRadioButton::clicked, this, [this, i] { tipofondo_Click(i); });
    }
    m_fondocolor = new ctlColorSel(page);
    m_fondocolor->setObjectName(QStringLiteral("fondocolor"));
    m_fondocolor->setGeometry(Tw(2400, 135, 900, 375));
    m_imgfondo = Edit(page, "imgfondo", QString(), Tw(2400, 675, 2640, 315));
    QPushButton *selimg = Button(page, "selimgfondo", QStringLiteral("..."), Tw(5100, 675, 420, 315));
    QPushButton *command1 = Button(page, "command1", QStringLiteral("Seleccionar..."), Tw(2400, 1200, 1800, 375));
    QLabel *note = Label(page, "Label5", QStringLiteral("Nota: Estos fondos no son imprimibles, excepto el color."),
                         Tw(120, 1860, 5400, 600));
    note->setWordWrap(true);
    connect(m_fondocolor, &ctlColorSel::Click, this, &AdvancedDialog::fondocolor_Click);
    connect(selimg, &QPushButton::clicked, this, &AdvancedDialog::selimgfondo_Click);
    connect(command1, &QPushButton::clicked, this, &AdvancedDialog::command1_Click);
}

void AdvancedDialog::BuildShadows(QFrame *page)
{
    using namespace dlg;
    const char *const labels[3] = {"Label7", "Label8", "Label16"};
    const char *const captions[3] = {"Sombra simple", "Sombra compleja", "Sombra avanzada"};
    for (int i = 0; i < 3; ++i) {
        const int top = 120 + i * 600;
        m_sombrat[i] = Option(page, QStringLiteral("sombrat(%1)").arg(i), QString(), Tw(120, top + 90, 300, 285));
        auto *pic = new QLabel(page);
        pic->setObjectName(QStringLiteral("shimg(%1)").arg(i));
        pic->setGeometry(Tw(480, top, 600, 420));
        pic->setPixmap(ShadowPicture(i));
        Label(page, labels[i], QString::fromUtf8(captions[i]), Tw(1200, top + 90, 3000, 285));
        connect(m_sombrat[i], &QRadioButton::clicked, this, [this, i] { sombrat_Click(i); });
    }
    QPushButton *shcfg = Button(page, "shcfg", QStringLiteral("Configurar sombra..."), Tw(120, 2040, 2400, 405));
    connect(shcfg, &QPushButton::clicked, this, &AdvancedDialog::shcfg_Click);
}

void AdvancedDialog::BuildEasy(QFrame *page)
{
    using namespace dlg;
    Label(page, "Label10", QStringLiteral("Radio de unión automática:"), Tw(120, 180, 3200, 255));
    m_radiofacil = UpDown(page, "radiofacil", 10, 5000, Tw(3360, 135, 1080, 315));
    connect(m_radiofacil, &ucUpDownBox::Change, this, [this] {
        if (!m_loading)
            m_doc.radiofacil = m_radiofacil->value() * 15.0;
    });
}

void AdvancedDialog::BuildBorders(QFrame *page)
{
    using namespace dlg;
    m_dibujarborde = Check(page, "dibujarborde", QStringLiteral("Dibujar borde de cuadros"), Tw(120, 120, 3600, 285));
    Label(page, "Label11", QStringLiteral("Grosor del borde:"), Tw(120, 600, 1800, 255));
    m_wgrosorborde = UpDown(page, "wgrosorborde", 1, 20, Tw(2040, 555, 900, 315));
    Label(page, "Label12", QStringLiteral("Estilo:"), Tw(120, 1035, 1800, 255));
    m_westiloborde = new QComboBox(page);
    m_westiloborde->setObjectName(QStringLiteral("westiloborde"));
    m_westiloborde->setGeometry(Tw(2040, 990, 2100, 315));
    m_westiloborde->addItems({QStringLiteral("Normal"), QStringLiteral("3D saliente"), QStringLiteral("3D entrante"),
                              QStringLiteral("Doble"), QStringLiteral("Triple")});
    Label(page, "Label13", QStringLiteral("Color:"), Tw(120, 1470, 1800, 255));
    m_wcolorborde = new ctlColorSel(page);
    m_wcolorborde->setObjectName(QStringLiteral("wcolorborde"));
    m_wcolorborde->setGeometry(Tw(2040, 1395, 900, 375));
    connect(m_dibujarborde, &QCheckBox::clicked, this, &AdvancedDialog::dibujarborde_Click);
    connect(m_wgrosorborde, &ucUpDownBox::Change, this, [this] {
        if (!m_loading)
            m_doc.grosorborde = m_wgrosorborde->value();
    });
    connect(m_westiloborde, &QComboBox::activated, this, [this](int) { westiloborde_Click(); });
    connect(m_wcolorborde, &ctlColorSel::Click, this, &AdvancedDialog::wcolorborde_Click);
}

void AdvancedDialog::Form_Load()
{
    // Showing a setting writes nothing back: m_loading keeps the change
    // handlers of the controls quiet until the end.
    m_loading = true;
    modIdioma::TraducirFormulario(this, QStringLiteral("ad"));
    modMisc::ApplyDialogLook(this, m_doc.eMenu);
    m_tabs->Init();

    const int sombra = int(m_doc.TipoSombra);
    if (sombra >= 0 && sombra <= 2)
        m_sombrat[sombra]->setChecked(true);
    if (sombra == 1 || sombra == 2)
        for (int s = 1; s <= 3; ++s)
            m_preview->DibujarSombraSuave(s);
    const int estilo = int(m_doc.EstiloLinea);
    if (estilo >= 0 && estilo <= 4) {
        m_xsel[estilo]->setChecked(true);
        m_preview->setLineStyle(estilo + 1);
    }
    m_xsize->setValue(int(std::nearbyint(m_doc.GrosorLinea)));
    m_xcolor->setColor(m_doc.ColorLinea);
    m_preview->setLineColor(m_doc.ColorLinea);
    m_anchura2linea->setValue(int(std::nearbyint(m_doc.Ancho2Linea)));
    m_uPAnchura->setValue(m_doc.PAnchura);

    const int fondo = int(m_doc.FondoTipo);
    if (fondo >= 0 && fondo <= 2)
        m_tipofondo[fondo]->setChecked(true);
    m_fondocolor->setColor(m_doc.fondocolor);
    if (fondo == 1 && !m_doc.ImgFondoRuta.isEmpty()) {
        m_imgfondo->setText(m_doc.ImgFondoRuta);
        m_preview->setPicture(globalImage::LoadImageFile(m_doc.ImgFondoRuta, rf::DocumentThumbnails()).image);
    }

    m_radiofacil->setValue(int(std::nearbyint(m_doc.radiofacil / 15.0)));
    m_dibujarborde->setChecked(m_doc.dibujarborde);
    m_wgrosorborde->setValue(int(std::nearbyint(m_doc.grosorborde)));
    const int borde = int(m_doc.estiloborde);
    m_westiloborde->setCurrentIndex(borde >= 0 && borde < m_westiloborde->count() ? borde : -1);
    m_wcolorborde->setColor(m_doc.colorborde);
    m_inclinacionorg->setValue(m_doc.InclinacionLineasOrganicas);
    m_cUsarColorCuadro->setChecked(m_doc.UsarColorCuadro);
    m_xcolor->setVisible(!m_doc.UsarColorCuadro);
    m_cUsarQueCuadro->setCurrentIndex(m_doc.UsarQueCuadro == 1 ? 1 : 0);

    tabs_TabClick(1, 1);
    m_loading = false;
}

void AdvancedDialog::xsel_Click(int Index)
{
    if (Index < 0 || Index > 4)
        return;
    m_xsel[Index]->setChecked(true);
    m_preview->setLineStyle(Index + 1);
    m_doc.EstiloLinea = Index;
}

void AdvancedDialog::inclinacionmnu_Click()
{
    m_inclinacionmnu->setDown(true);
    const QPoint below = m_inclinacionmnu->mapToGlobal(QPoint(0, m_inclinacionmnu->height()));
    m_incmenu->exec(below);
    m_inclinacionmnu->setDown(false);
}

void AdvancedDialog::incmn_Click(int Index)
{
    if (Index >= 0 && Index <= 3)
        m_inclinacionorg->setValue(4 - Index);
}

void AdvancedDialog::xcolor_Click()
{
    if (const std::optional<uint32_t> c = m_host.ElegirColor()) {
        m_preview->setLineColor(qint32(*c));
        m_doc.ColorLinea = qint32(*c);
        m_xcolor->setColor(qint32(*c));
    }
}

void AdvancedDialog::cUsarColorCuadro_Click()
{
    m_doc.UsarColorCuadro = m_cUsarColorCuadro->isChecked();
    m_xcolor->setVisible(!m_cUsarColorCuadro->isChecked());
}

void AdvancedDialog::cUsarQueCuadro_Click()
{
    m_doc.UsarQueCuadro = qint16(std::max(0, m_cUsarQueCuadro->currentIndex()));
}

void AdvancedDialog::tipofondo_Click(int Index)
{
    if (Index < 0 || Index > 2)
        return;
    m_tipofondo[Index]->setChecked(true);
    m_doc.FondoTipo = Index;
}

void AdvancedDialog::fondocolor_Click()
{
    if (const std::optional<uint32_t> c = m_host.ElegirColor()) {
        m_preview->Cls();
        tipofondo_Click(0);
        m_doc.fondocolor = qint32(*c);
        m_doc.FondoTipo = 0;
        m_fondocolor->setColor(qint32(*c));
    }
}

void AdvancedDialog::selimgfondo_Click()
{
    const QString path = m_host.ElegirImagen(this, modIdioma::LeerMensaje(QStringLiteral("m13")), m_doc.UltimaRuta);
    if (path.isEmpty())
        return;
    m_imgfondo->setText(path);
    m_preview->setPicture(globalImage::LoadImageFile(path, rf::DocumentThumbnails()).image);
    tipofondo_Click(1);
    m_doc.ImgFondoRuta = path;
}

void AdvancedDialog::command1_Click()
{
    m_host.MostrarVentana(QStringLiteral("gr"), 1, this);
    tipofondo_Click(2);
}

void AdvancedDialog::sombrat_Click(int Index)
{
    if (Index < 0 || Index > 2)
        return;
    m_sombrat[Index]->setChecked(true);
    m_doc.TipoSombra = Index;
    m_preview->Cls();
    if (Index == 0) {
        render::PerfilSh(m_doc, true);
    } else {
        render::PerfilSh(m_doc, false);
        for (int s = 1; s <= 3; ++s)
            m_preview->DibujarSombraSuave(s);
    }
}

void AdvancedDialog::shcfg_Click()
{
    m_host.MostrarVentana(QStringLiteral("sh"), 1, this);
}

void AdvancedDialog::dibujarborde_Click()
{
    m_doc.dibujarborde = m_dibujarborde->isChecked();
}

void AdvancedDialog::westiloborde_Click()
{
    if (m_westiloborde->currentIndex() >= 0)
        m_doc.estiloborde = m_westiloborde->currentIndex();
}

void AdvancedDialog::wcolorborde_Click()
{
    if (const std::optional<uint32_t> c = m_host.ElegirColor()) {
        m_wcolorborde->setColor(qint32(*c));
        m_doc.colorborde = qint32(*c);
    }
}

void AdvancedDialog::tabs_TabClick(int OldTab, int NewTab)
{
    Q_UNUSED(OldTab);
    if (rf::dlg::ShowTabFrame(m_frame, NewTab))
        m_pagina = NewTab;
}

void AdvancedDialog::WheelMove(bool towardsUser)
{
    m_tabs->setSelectedTab(qint16(m_tabs->SelectedTab() + (towardsUser ? 1 : -1)));
}

void AdvancedDialog::wheelEvent(QWheelEvent *event)
{
    const int dy = event->angleDelta().y();
    if (dy != 0)
        WheelMove(dy < 0);
    event->accept();
}

void AdvancedDialog::Redraw()
{
    m_host.RedibujarTodo();
}

void AdvancedDialog::cprev_Click()
{
    QApplication::processEvents();
    Redraw();
    QApplication::processEvents();
}

void AdvancedDialog::image2_Click()
{
    // The window may be gone once it is closed: the host outlives it.
    PropertyHost &host = m_host;
    QApplication::processEvents();
    close();
    QApplication::processEvents();
    host.RedibujarTodo();
}

void AdvancedDialog::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted() && !m_closed) {
        m_closed = true;
        Redraw();
    }
}

void AdvancedDialog::hp1_Click()
{
    m_host.Ayuda(QStringLiteral("ad%1").arg(m_pagina), m_pagina == 1 || m_pagina == 2 || m_pagina == 5);
}

} // namespace rf
