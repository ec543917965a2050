/*
 * Lets the user pick a colour from a spectrum, a shade bar, three sliders or an existing box, and
 * hands it to the host on accepting. Picks go through SetAct, which keeps the colour in m_act,
 * paints the sample and sets m_chosen; Command1_Click applies nothing while m_chosen is false.
 * ShowReadout also splits a colour into red, green and blue, which DrawShadeRamp reads, so it has
 * to run before the ramp is drawn. Mouse input on the pictures arrives through eventFilter, and
 * clicks on the shade bar read the colour back from its image.
 */
#include "windows/color_picker.h"
#include "controls/help_button.h"

#include "chrome/translate.h"
#include "graphics/raster.h"
#include "model/idioma.h"
#include "platform/message_service.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>

#include <algorithm>
#include <map>
#include <cmath>

namespace rf {

namespace {

// Twips to a pixel: ramps and widths are computed in twips, while images and mouse positions are
// in pixels.
constexpr int kTw = 15;

// Packs a colour with red in the lowest byte. Sliders and ramps run up to 256, which needs nine
// bits: without the cap, a green of 256 would become a blue of 1. Negative parts are not handled.
qint32 Ole(int r, int g, int b)
{
    return qint32(std::min(r, 255) | (std::min(g, 255) << 8) | (std::min(b, 255) << 16));
}

// The value may be a system colour, such as the button face at the start, so it is translated to
// plain RGB first. If that fails, the result is black.
QColor ToQColor(qint32 ole)
{
    uint32_t rgb = 0;
    if (!TranslateColor(ole, rgb))
        rgb = 0;
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// Returns -1 outside the image. That cannot be mistaken for a colour, since Ole gives 0 to
// 0xFFFFFF here.
qint32 FromImage(const QImage &img, int x, int y)
{
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return -1;
    const QRgb p = img.pixel(x, y);
    return Ole(qRed(p), qGreen(p), qBlue(p));
}

// The colour of the spectrum's twip line x (0..1536): six ramps of 257
// lines, each later ramp drawn over the one before where they meet.
qint32 RampColor(int x)
{
    // The limit of 5 matters at x = 1536, where x / 256 is 6: the last ramp then gets v = 256 and
    // ends at pure red. For x = 300, k is 1 and v is 44, which gives (212, 0, 255).
    const int k = std::min(x / 256, 5);
    const int v = x - 256 * k;
    switch (k) {
    case 0: return Ole(255, 0, v);
    case 1: return Ole(256 - v, 0, 255);
    case 2: return Ole(0, v, 255);
    case 3: return Ole(0, 255, 256 - v);
    case 4: return Ole(v, 255, 0);
    default: return Ole(255, 256 - v, 0);
    }
}

// Shows an image with a one-pixel inverting marker line at `marker`.
class ImageView : public QWidget
{
public:
    // Keeps a pointer, not a copy: the image must outlive the widget's painting, and a change to
    // it shows after the next update().
    ImageView(const QImage *image, QWidget *parent) : QWidget(parent), m_image(image)
    {
        // Without tracking, moves would arrive only while a button is held, and the readout could
        // not follow the pointer.
        setMouseTracking(true);
    }
    void setMarker(int x)
    {
        m_marker = x;
        update();
    }
    int marker() const { return m_marker; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, *m_image);
        if (m_marker >= 0) {
            // XOR with white turns each channel v into 255 - v, so the line is blue on yellow and
            // black on white.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.setPen(Qt::white);
            p.drawLine(m_marker, 0, m_marker, height());
        }
    }

private:
    const QImage *m_image;
    int m_marker = -1;
};

} // namespace

ColorPicker::ColorPicker(Document &doc, PropertyHost &host, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_doc(doc), m_host(host), m_act(kSysButtonFace)
{
    using namespace dlg;
    setObjectName(QStringLiteral("cl"));
    setWindowTitle(QStringLiteral("Seleccionar color"));
    setFixedSize(Tw(0, 0, 7740, 3615).size());
    // Moves over the bare window then reach mouseMoveEvent without a button held, which sets the
    // readouts back to 0.
    setMouseTracking(true);

    // Each image gets the same size as the widget that shows it, so a mouse position in the widget
    // is also a pixel position in the image.
    m_spectrum = QImage(Tw(0, 0, 1695, 975).size(), QImage::Format_RGB32);
    m_shades = QImage(Tw(0, 0, 7455, 375).size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and nothing else draws the bar before the first pick.
    m_shades.fill(palette().color(QPalette::Window));

    auto *pcolor = new ImageView(&m_spectrum, this);
    pcolor->setObjectName(QStringLiteral("pcolor"));
    pcolor->setGeometry(Tw(120, 120, 1695, 975));
    pcolor->setToolTip(QStringLiteral("Seleccionar color"));
    pcolor->installEventFilter(this);
    m_pcolor = pcolor;

    auto *bn = new QLabel(this);
    bn->setObjectName(QStringLiteral("bn"));
    bn->setGeometry(Tw(1920, 120, 255, 975));
    bn->setFrameShape(QFrame::Box);
    bn->setAutoFillBackground(true);
    QPalette white = bn->palette();
    white.setColor(QPalette::Window, Qt::white);
    bn->setPalette(white);
    bn->setToolTip(QStringLiteral("Seleccionar escala de grises"));
    bn->installEventFilter(this);

    const char *const rgb[3] = {"R:", "G:", "B:"};
    for (int i = 0; i < 3; ++i) {
        const int y = 120 + i * 345;
        m_label[12 + i] = Label(this, "", QString::fromLatin1(rgb[i]), Tw(2310, y + 15, 240, 285));
        m_label[12 + i]->setObjectName(QStringLiteral("label(%1)").arg(12 + i));
        m_col[i] = new QScrollBar(Qt::Horizontal, this);
        m_col[i]->setObjectName(QStringLiteral("col(%1)").arg(i));
        // 257 positions, like the ramps; Ole turns 256 into 255.
        m_col[i]->setRange(0, 256);
        m_col[i]->setGeometry(Tw(2580, y, 3075, 255));
        m_man[i] = Edit(this, "", QStringLiteral("0"), Tw(5745, y - 15, 720, 300));
        m_man[i]->setObjectName(QStringLiteral("man(%1)").arg(i));
        // Slider and text box of a channel drive each other: man_Change moves the slider, and
        // col_Change rewrites the text with the box's signals blocked.
        connect(m_col[i], &QScrollBar::valueChanged, this, [this, i](int) { col_Change(i); });
        connect(m_man[i], &QLineEdit::textChanged, this, [this, i](const QString &) { man_Change(i); });
    }

    m_actcolor = new QLabel(this);
    m_actcolor->setObjectName(QStringLiteral("actcolor"));
    m_actcolor->setGeometry(Tw(6600, 120, 975, 975));
    m_actcolor->setFrameShape(QFrame::Box);
    m_actcolor->setAutoFillBackground(true);

    // Readouts: pairs of caption and value.
    struct Pair { int cap, val; const char *text; int left; };
    // The value labels are not in channel order: 3 is red, 5 is green and 4 is blue. ShowReadout
    // relies on these numbers.
    const Pair pairs[] = {{0, 3, "R:", 2310}, {1, 5, "G:", 3105}, {2, 4, "B:", 3900},
                          {6, 7, "H:", 4695}, {8, 9, "Hex:", 5490}, {10, 11, "Lng:", 2310}};
    for (const Pair &p : pairs) {
        const int y = p.cap == 10 ? 1410 : 1170;
        m_label[p.cap] = Label(this, "", QString::fromLatin1(p.text), Tw(p.left, y, 435, 255));
        m_label[p.cap]->setObjectName(QStringLiteral("label(%1)").arg(p.cap));
        m_label[p.val] = Label(this, "", QStringLiteral("0"), Tw(p.left + 435, y, p.cap == 10 ? 1800 : 1000, 255));
        m_label[p.val]->setObjectName(QStringLiteral("label(%1)").arg(p.val));
    }

    auto *scolor = new ImageView(&m_shades, this);
    scolor->setObjectName(QStringLiteral("scolor"));
    scolor->setGeometry(Tw(120, 1800, 7455, 375));
    scolor->installEventFilter(this);
    m_scolor = scolor;

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(Tw(120, 2880, 7455, 120));

    QPushButton *command1 = Button(this, "Command1", QStringLiteral("Aceptar"), Tw(120, 3075, 1335, 405));
    QFont bold = command1->font();
    bold.setBold(true);
    command1->setFont(bold);
    QPushButton *command2 = Button(this, "Command2", QStringLiteral("Ampliar espectro"), Tw(1560, 3075, 1815, 405));
    QPushButton *command3 = Button(this, "command3", QStringLiteral("Azar"), Tw(3480, 3075, 975, 405));
    QPushButton *sel = Button(this, "sel", QStringLiteral("..."), Tw(4560, 3075, 495, 405));
    QPushButton *command4 = Button(this, "command4", QStringLiteral("Cancelar"), Tw(5160, 3075, 1335, 405));
    hP *hp1 = HelpButton(this, Tw(7170, 3075, 405, 405), true, m_doc.eMenu);
    connect(command1, &QPushButton::clicked, this, &ColorPicker::Command1_Click);
    connect(command2, &QPushButton::clicked, this, &ColorPicker::Command2_Click);
    connect(command3, &QPushButton::clicked, this, &ColorPicker::command3_Click);
    connect(sel, &QPushButton::clicked, this, &ColorPicker::sel_Click);
    connect(command4, &QPushButton::clicked, this, &ColorPicker::command4_Click);
    connect(hp1, &hP::Click, this, &ColorPicker::hp1_Click);

    DrawSpectrum();
    SetAct(m_act);
    // The button face shown at the start is no colour the user chose.
    m_chosen = false;
    modMisc::SetTopMost(this);
    modIdioma::TraducirFormulario(this, QStringLiteral("cl"));
    modMisc::ApplyDialogLook(this, m_doc.eMenu);
    // Runs after the translation because it measures the captions as they will be shown.
    LayoutReadouts();
}

void ColorPicker::LayoutReadouts()
{
    // Each readout keeps its designed place while the longest value before
    // it leaves a gap; otherwise it moves right just enough. A caption wider
    // than its designed box gets the width of its text. Where the first row
    // would then reach the colour sample, the captions shrink to their text
    // and the gaps to one space.
    struct Readout { int cap, val; const char *widest; };
    const Readout rows[2][5] = {
        {{0, 3, "255"}, {1, 5, "255"}, {2, 4, "255"}, {6, 7, "999"}, {8, 9, "FFFFFF"}},
        {{10, 11, "16777215"}, {-1, -1, nullptr}, {-1, -1, nullptr}, {-1, -1, nullptr}, {-1, -1, nullptr}},
    };
    // Both passes start from the designed places, so these are saved before anything moves.
    // Otherwise the compact pass would build on positions the first pass had already pushed right.
    std::map<int, QRect> designed;
    for (const auto &row : rows)
        for (const Readout &r : row)
            if (r.cap >= 0) {
                designed[r.cap] = m_label[r.cap]->geometry();
                designed[r.val] = m_label[r.val]->geometry();
            }
    const int limit = m_actcolor->x() - 4;
    for (const auto &row : rows) {
        // Lays out one row from left to right and returns the right end of its last value text in
        // pixels. The row stops at the first entry with cap -1.
        const auto layout = [&](bool compact) {
            int end = 0;
            for (const Readout &r : row) {
                if (r.cap < 0)
                    break;
                QLabel *cap = m_label[r.cap];
                QLabel *val = m_label[r.val];
                const QRect capDesign = designed[r.cap];
                const QRect valDesign = designed[r.val];
                const QFontMetrics fm(cap->font());
                const int gap = fm.horizontalAdvance(compact ? QStringLiteral(" ") : QStringLiteral("  "));
                const int capText = fm.horizontalAdvance(cap->text()) + 2;
                // With a designed x of 207 and a gap of 6, an end of 150 leaves the caption at
                // 207, while an end of 210 moves it to 216. The first readout has no predecessor
                // and stays in place.
                const int capX = std::max(capDesign.x(), end > 0 ? end + gap : 0);
                const int capW = compact ? capText : std::max(capDesign.width(), capText);
                cap->setGeometry(capX, capDesign.y(), capW, capDesign.height());
                const int valText =
                    QFontMetrics(val->font()).horizontalAdvance(QString::fromLatin1(r.widest)) + 2;
                val->setGeometry(capX + capW, valDesign.y(), std::max(valDesign.width(), valText),
                                 valDesign.height());
                // Counts the widest text, not the box, so the empty rest of a wide value box is
                // free for the next caption.
                end = capX + capW + valText;
            }
            return end;
        };
        if (layout(false) > limit)
            layout(true);
    }
}

// Splits mcolor into the three channels and uses it up, leaving 0. For 8454143, dividing by 65536
// gives blue 128 and leaves 65535, which gives green 255 and red 255. A value of -1, from a point
// outside an image, ends as 0 in all three.
void ColorPicker::long_to_rgb()
{
    blue = qint16(std::max(0, mcolor / 65536));
    mcolor = mcolor % 65536;
    green = qint16(std::max(0, mcolor / 256));
    mcolor = mcolor % 256;
    red = qint16(std::max(0, mcolor));
    mcolor = 0;
}

void ColorPicker::DrawSpectrum()
{
    // Each pixel column shows the last twip line drawn into it; the part
    // right of the six ramps keeps the picture's red background.
    m_spectrum.fill(QColor(255, 0, 0));
    QPainter p(&m_spectrum);
    for (int c = 0; c < m_spectrum.width(); ++c) {
        // Column c covers the twips from 15c to 15c + 14 and takes the colour of the last one.
        // Column 0 shows twip 14, and column 102 starts at 1530 and is cut at 1536; column 103
        // would start at 1545, so the loop ends there.
        const int first = c * kTw;
        if (first > 1536)
            break;
        const int last = std::min(first + kTw - 1, 1536);
        p.setPen(ToQColor(RampColor(last)));
        p.drawLine(c, 0, c, m_spectrum.height() - 1);
    }
}

qint32 ColorPicker::SpectrumPoint(int x, int y) const
{
    return FromImage(m_spectrum, x, y);
}

// m_act keeps the value as given, even a system colour; only the sample is painted with the
// translated one.
void ColorPicker::SetAct(qint32 c)
{
    m_act = c;
    m_chosen = true;
    QPalette pal = m_actcolor->palette();
    pal.setColor(QPalette::Window, ToQColor(c));
    m_actcolor->setPalette(pal);
}

void ColorPicker::ShowReadout(qint32 c)
{
    mcolor = c;
    long_to_rgb();
    m_label[3]->setText(QString::number(red));
    m_label[5]->setText(QString::number(green));
    m_label[4]->setText(QString::number(blue));
    // This is the packed value in hex, with blue in the highest byte and no leading zeros: pure
    // blue shows as FF0000 and pure red as FF.
    m_label[9]->setText(QString::number(quint32(c), 16).toUpper());
    m_label[11]->setText(QString::number(c));
}

void ColorPicker::pcolor_MouseDown(int x, int y)
{
    // Set before the move handler runs, so that the press itself already redraws the shade bar.
    m_pressed = true;
    pcolor_MouseMove(x, y);
}

// Runs for plain moves as well as drags. Both update the readout and the chosen colour, but the
// shade bar follows only while a button is held.
void ColorPicker::pcolor_MouseMove(int x, int y)
{
    const qint32 c = SpectrumPoint(x, y);
    ShowReadout(c);
    const double inner = m_pcolor->width() * kTw;
    m_label[7]->setText(QString::number(std::floor(inner / 5385.0 * (x * kTw))));
    // The line stands two pixels left of the pointer. It is kept at 0 or more because ImageView
    // draws no marker for a negative position.
    static_cast<ImageView *>(m_pcolor)->setMarker(std::max(0, x - 2));
    // A drag can leave the picture while the widget still gets the moves; the colour is then -1
    // and black is taken instead.
    SetAct(c < 0 ? 0 : c);
    if (m_pressed) {
        m_shades.fill(palette().color(QPalette::Window));
        DrawShadeRamp(false);
    }
}

// Draws the bar from black at the left to the current red, green and blue at the right, one pixel
// column for every 15 twips. With W = 7455 and red 200, i = 3720 gives 99.8, so column 248 gets
// red 100. The last step, i = W, falls just past the image and is clipped.
void ColorPicker::DrawShadeRamp(bool clear)
{
    if (clear)
        m_shades.fill(palette().color(QPalette::Window));
    const double W = m_scolor->width() * kTw;
    QPainter p(&m_shades);
    for (int i = 0; i <= int(W); i += kTw) {
        const int r = int(std::nearbyint(i * double(red) / W));
        const int g = int(std::nearbyint(i * double(green) / W));
        const int b = int(std::nearbyint(i * double(blue) / W));
        // bn_Click sets the channels to 256, but QColor accepts only 0 to 255.
        p.setPen(QColor(std::min(r, 255), std::min(g, 255), std::min(b, 255)));
        p.drawLine(i / kTw, 0, i / kTw, m_shades.height() - 1);
    }
    p.end();
    m_scolor->update();
}

void ColorPicker::pcolor_MouseUp()
{
    m_pressed = false;
}

// Reads the pixel from the image rather than computing a shade, so it works the same whether the
// bar shows a ramp, the widened spectrum or random colours. The bar itself is not redrawn.
void ColorPicker::scolor_MouseDown(int x)
{
    static_cast<ImageView *>(m_scolor)->setMarker(x);
    const qint32 c = FromImage(m_shades, x, m_shades.height() / 2);
    ShowReadout(c);
    SetAct(c < 0 ? 0 : c);
}

// Fills the bar with greys from black to white. No colour is chosen yet; that takes a click on the
// bar.
void ColorPicker::bn_Click()
{
    red = green = blue = 256;
    DrawShadeRamp(false);
}

void ColorPicker::Command2_Click()
{
    QPainter p(&m_shades);
    // Stretches the spectrum to the bar's width. Its height is not scaled to the bar; since each
    // column has one colour, rows cut off at the bottom lose nothing.
    p.drawImage(QRect(0, 0, m_shades.width(), m_spectrum.height()), m_spectrum);
    p.end();
    m_scolor->update();
}

void ColorPicker::command3_Click()
{
    const int W = m_scolor->width() * kTw;
    QPainter p(&m_shades);
    auto part = [] {
        // The random number is below 1, but rounding can still bring the product to 256, hence the
        // cap.
        return std::min(255, int(std::nearbyint(QRandomGenerator::global()->generateDouble() * 256)));
    };
    // Each bar is 500 twips wide, about 33.3 pixels, so the edges are kept as fractions. The last
    // bar may run past the image and is clipped.
    for (int i = 0; i <= W; i += 500)
        p.fillRect(QRectF(i / double(kTw), 0, 500 / double(kTw), m_shades.height()),
                   QColor(part(), part(), part()));
    p.end();
    m_scolor->update();
}

// Builds the colour from all three sliders, wherever the other two stand, and not from the colour
// chosen before.
void ColorPicker::col_Change(int index)
{
    SetAct(Ole(m_col[0]->value(), m_col[1]->value(), m_col[2]->value()));
    const QSignalBlocker block(m_man[index]);
    m_man[index]->setText(QString::number(m_col[index]->value()));
}

void ColorPicker::man_Change(int index)
{
    bool ok = false;
    const int v = m_man[index]->text().trimmed().toInt(&ok);
    // Text that is empty, half typed or out of range is ignored and the slider keeps its place. A
    // valid number reaches SetAct through the slider's change signal, so retyping the current
    // value does nothing.
    if (!ok || v < 0 || v > 256)
        return;
    m_col[index]->setValue(v);
}

// Clears the R, G, B and H readouts only; the hex and long values, the sample and the chosen
// colour stay.
void ColorPicker::Form_MouseMove()
{
    for (int i : {3, 4, 5, 7})
        m_label[i]->setText(QStringLiteral("0"));
}

void ColorPicker::sel_Click()
{
    const QString answer = InputBox(modIdioma::LeerMensaje(24), modIdioma::LeerMensaje(QStringLiteral("c10")),
                                    QStringLiteral("0"), this);
    if (answer.isEmpty())
        return;
    bool ok = false;
    const double v = answer.trimmed().toDouble(&ok);
    const double index = std::nearbyint(v);
    // The answer is rounded with halves to even, so 2.5 means box 2 and 3.5 means box 4. The
    // limits are tested on the double, before the cast to int, which a huge number would overflow.
    if (!ok || index < -32768 || index > 32767 || index < 0 || index >= m_doc.Count()) {
        MsgBox(modIdioma::LeerMensaje(25), MsgCritical, modIdioma::LeerMensaje(QStringLiteral("c6")), this);
        return;
    }
    SetAct(m_doc.Box(int(index)).BackColor);
}

void ColorPicker::Command1_Click()
{
    // If m_tipo is not a number, or is neither 0 nor 1, the window closes without applying
    // anything.
    bool ok = false;
    const int tipo = m_tipo.toInt(&ok);
    // Nothing chosen since the window opened: the boxes keep their colours,
    // as with "Cancelar", rather than taking the empty sample's button face.
    if (!m_chosen) {
        close();
        return;
    }
    if (ok && tipo == 0) {
        m_host.AplicarPropiedad(1, m_act);
    } else if (ok && tipo == 1) {
        // Type 1 also passes the colour to the host's ColorBarraFuente, which type 0 does not.
        m_host.AplicarPropiedad(2, m_act);
        m_host.ColorBarraFuente(uint32_t(m_act));
    }
    close();
}

void ColorPicker::command4_Click()
{
    close();
}

void ColorPicker::hp1_Click()
{
    m_host.Ayuda(QStringLiteral("cl1"), true);
}

bool ColorPicker::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    // Other events go on to QDialog, so the watched widgets still paint and behave as usual.
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    auto *me = static_cast<QMouseEvent *>(event);
    const QPoint pos = me->position().toPoint();
    const QString name = watched->objectName();
    // Widgets are told apart by object name, so the names set in the constructor must match these.
    // Returning true also keeps spectrum moves from reaching the window, whose own handler would
    // set the readouts to 0.
    if (name == QLatin1String("pcolor")) {
        if (t == QEvent::MouseButtonPress)
            pcolor_MouseDown(pos.x(), pos.y());
        else if (t == QEvent::MouseMove)
            pcolor_MouseMove(pos.x(), pos.y());
        else
            pcolor_MouseUp();
        return true;
    }
    if (name == QLatin1String("scolor") && t == QEvent::MouseButtonPress) {
        scolor_MouseDown(pos.x());
        return true;
    }
    if (name == QLatin1String("bn") && t == QEvent::MouseButtonRelease) {
        bn_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ColorPicker::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    Form_MouseMove();
}

} // namespace rf
