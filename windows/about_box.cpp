/*
 * Builds a small information window drawn as a tree diagram, with links, credits that scroll on a
 * timer, and a set of secret words that act on the main window. The constructor creates the child
 * controls first and then loads their texts, because loading needs the labels and the timer to
 * exist. Keys typed into an off-screen field pass through the event filter into a buffer, and when
 * its tail equals a word, that word's index selects the effect. The effects reach the main window
 * by name through Dispatch, with failures contained step by step. Several of them close the
 * window, which also schedules its deletion.
 */
#include "windows/about_box.h"
#include "platform/window_place.h"

#include "chrome/translate.h"
#include "docfile/undo.h"
#include "model/idioma.h"
#include "graphics/gradient.h"
#include "platform/dispatch.h"
#include "platform/message_service.h"
#include "platform/rounding.h"
#include "platform/user_settings.h"
#include "platform/input_codes.h"
#include "windows/about_box_parts.h"
#include "windows/common_dialogs.h"
#include "windows/dialog_parts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTime>
#include <QTimer>

#include <exception>

namespace rf {

namespace {

// ---- the stored texts, scrambled (see AboutBox::Mezclar) ----
// The information line and the credits are made of names, numbers and
// signs only, so that they read the same in every language.
constexpr unsigned char kCreditos[] = {
    0x08, 0x06, 0x19, 0xe8, 0xe8, 0xf7, 0xc7, 0xcd, 0xab, 0xae, 0xfc, 0xdc,
    0xfc, 0x09, 0xd2, 0xb4, 0x0a, 0x65, 0x25, 0x3c, 0x37, 0x0d, 0x14, 0xea,
    0xea, 0xf6, 0xcd, 0xb3, 0xcc, 0x82, 0x94, 0xcd, 0xcc, 0x0d, 0x52, 0x53,
    0x4b, 0x5e, 0x01, 0x38, 0x03, 0x08, 0x19, 0x83, 0xc5, 0xe2, 0xfe, 0xf8,
    0xc0, 0xdd, 0x96, 0x90, 0x93, 0x62, 0x7e, 0x49, 0x5d, 0x47, 0x25, 0x38,
    0x48, 0x16, 0xf8, 0xec, 0xf7, 0xd7, 0xd8, 0xa4, 0xe0, 0xb4, 0x9a, 0x92,
    0x08, 0x05, 0x26, 0x04, 0x1f,
};
// This text replaces the design caption of the root box, "esq(0)", once the form is loaded.
constexpr unsigned char kTitulo[] = {
    0x08, 0x06, 0x19, 0xe8, 0xe8, 0xf7, 0xc7, 0xcd, 0xab, 0xae, 0xfc, 0xdc,
};
constexpr unsigned char kInformacion[] = {
    0x6f, 0x49, 0x44, 0xaf, 0xbc, 0xa8, 0x90, 0x95, 0x00, 0x78, 0xfc, 0x2b,
    0x5f, 0x23, 0x42, 0x7c, 0x47, 0x5e, 0x22, 0x3d, 0x31, 0x13, 0x11, 0xe4,
};
constexpr unsigned char kWeb[] = {
    0x32, 0x13, 0x00, 0xf1, 0xfd, 0xa1, 0x87, 0x9a, 0xb0, 0xae, 0xb1, 0x80,
    0x90, 0x6f, 0x7f, 0x65, 0x43, 0x56, 0x6a, 0x34, 0x26, 0x0a, 0x15, 0xf5,
    0xfe, 0xfa, 0x82, 0xd6, 0xb4, 0xb4,
};
// Caption of Hyperlink1. Its target is stored apart in kCorreoDestino, whereas the other two links
// use one text for both caption and target.
constexpr unsigned char kCorreo[] = {
    0x1f, 0x4a, 0x19, 0xe0, 0xe7, 0xf7,
};
constexpr unsigned char kCorreoDestino[] = {
    0x37, 0x06, 0x1d, 0xed, 0xfa, 0xf4, 0x92, 0xd0, 0xb3, 0xba, 0xb5, 0x99,
    0x99, 0x43, 0x62, 0x7c, 0x47, 0x5e, 0x22, 0x3d, 0x31, 0x13, 0x11, 0xe4,
    0xbc, 0xfa, 0xd4, 0xd8, 0xab, 0xa3, 0x8c, 0x88, 0xd4, 0x68, 0x66, 0x46,
};
constexpr unsigned char kFabricante[] = {
    0x32, 0x13, 0x00, 0xf1, 0xfd, 0xa1, 0x87, 0x9a, 0xb2, 0xae, 0xb2, 0x8d,
    0x84, 0x66, 0x7c, 0x33, 0x4f, 0x4f, 0x25, 0x3c, 0x2e, 0x07, 0x1d, 0xab,
    0xf1, 0xf0, 0xc1,
};

// N is deduced from the array, so the length is exact. A scrambled byte can be zero, as at index 8
// of kInformacion, so reading up to a terminator would cut the text short.
template <std::size_t N> QString Texto(const unsigned char (&data)[N])
{
    return QString::fromUtf8(AboutBox::Mezclar(QByteArray(reinterpret_cast<const char *>(data), int(N))));
}

// The hidden words, in the order they are checked.
const char *const kPalabras[] = {
    "quivermoplankz",
    "gromtavixpelunoch",
    "zubmowackyri",
    "plonkaveradishtumbo",
    "wombatfiddlequartzjoymelon",
    "snapgrunchel",
    "quilbera",
    "prawnocklemuds",
    "glomberquint",
    "fernoply",
    "gavuske",
    "morvex",
    "wobbleturnipsguzmoderky",
};

// A colour as red, green and blue in the stored order (red in the low byte).
constexpr qint32 Rgb(int r, int g, int b)
{
    // Rgb(255, 0, 0) is 255 and Rgb(220, 220, 220) is 0xDCDCDC. The parts are not masked, so each
    // must lie in 0 to 255 or it would spill into the next byte.
    return qint32(r | (g << 8) | (b << 16));
}

// One step of a hidden word: a failing step is skipped.
template <typename F> void Paso(F &&step)
{
    // Exceptions derived from std::exception end here; other types still pass through. Assignments
    // made before the throw remain, so callers give their results a harmless default first, such
    // as last = -1, which makes a later loop run zero times.
    try {
        step();
    } catch (const std::exception &) {
    }
}

QObject *Objeto(const QVariant &v)
{
    // A variant that holds no object gives null here. Throwing instead of returning null ends the
    // caller's Paso before the missing object is used.
    QObject *o = v.value<QObject *>();
    if (!o)
        throw DispatchError(91, QStringLiteral("Object variable or With block variable not set"));
    return o;
}

// The highest index of the main window's boxes `cuadro`.
int UltimoCuadro(QObject *form)
{
    // Called without an index, "cuadro" yields the array object rather than one box. UBound is the
    // highest index and not a count: with boxes 0 to 4 it is 4.
    return Dispatch::get(Objeto(Dispatch::call(form, QStringLiteral("cuadro"))), QStringLiteral("UBound")).toInt();
}

QObject *Cuadro(QObject *form, int i)
{
    return Objeto(Dispatch::call(form, QStringLiteral("cuadro"), {i}));
}

QObject *Lista(QObject *form)
{
    return Objeto(Dispatch::call(form, QStringLiteral("lista")));
}

QObject *CopiaSeguridad(QObject *form)
{
    return Objeto(Dispatch::call(form, QStringLiteral("CopiaSeguridad")));
}

// The program's name, the title of some of the words' messages.
QString NombrePrograma()
{
    return QCoreApplication::applicationName();
}

// A whole number typed by the user within [low, high], or nothing.
bool NumeroEntero(const QString &text, int low, int high, int &value)
{
    // toInt reports failure for empty text, for text such as "2.5" and for numbers too big for an
    // int. "value" is written only on success, so " 250 " gives 250 while a refused answer leaves
    // the caller's value as it was.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    value = v;
    return true;
}


// ---- the two pictures, drawn once ----

// The program's picture: a small tree of rectangles over a soft gradient
// with the program's name below.
QPixmap ImagenPrograma(const QSize &size)
{
    // A new pixmap has undefined contents; the gradient below covers the whole rectangle, so no
    // separate fill is needed.
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(255, 248, 236));
    g.setColorAt(1, QColor(255, 214, 170));
    p.fillRect(pm.rect(), g);
    const double w = size.width(), h = size.height();
    // Positions are fractions of the size, so the drawing scales with the label that shows it.
    const QRectF root(w * 0.08, h * 0.30, w * 0.26, h * 0.16);
    const QRectF kids[3] = {
        QRectF(w * 0.52, h * 0.08, w * 0.38, h * 0.13),
        QRectF(w * 0.52, h * 0.31, w * 0.38, h * 0.13),
        QRectF(w * 0.52, h * 0.54, w * 0.38, h * 0.13),
    };
    p.setPen(QPen(QColor(96, 64, 32), 2));
    // The trunk stands in the gap between the root's right edge, at 0.08 + 0.26 = 0.34 of the
    // width, and the children's left edge at 0.52.
    const double trunk = w * 0.43;
    p.drawLine(QPointF(root.right(), root.center().y()), QPointF(trunk, root.center().y()));
    p.drawLine(QPointF(trunk, kids[0].center().y()), QPointF(trunk, kids[2].center().y()));
    for (const QRectF &k : kids)
        p.drawLine(QPointF(trunk, k.center().y()), QPointF(k.left(), k.center().y()));
    // The boxes are painted after the lines, so their fill and outline cover the line ends that
    // touch them.
    p.setBrush(QColor(255, 192, 128));
    p.drawRoundedRect(root, 5, 5);
    const QColor fills[3] = {QColor(255, 224, 192), QColor(255, 192, 192), QColor(224, 224, 224)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(fills[i]);
        p.drawRect(kids[i]);
    }
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    // The size is in pixels and follows the picture: a height of 200 gives int(34.0), or about 34
    // pixels, whatever the screen's resolution.
    f.setPixelSize(int(h * 0.17));
    p.setFont(f);
    p.setPen(QColor(128, 0, 0));
    p.drawText(QRectF(0, h * 0.72, w, h * 0.26), Qt::AlignCenter, QStringLiteral("Ramifloxia"));
    return pm;
}

// The decoration: a curved branch with leaves, see-through around it.
QPixmap ImagenDecoracion(const QSize &size)
{
    QPixmap pm(size);
    // Without this fill the pixmap's undefined contents would show around the branch.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    QPainterPath stem;
    stem.moveTo(w * 0.15, h * 0.98);
    stem.cubicTo(w * 0.20, h * 0.60, w * 0.70, h * 0.50, w * 0.55, h * 0.05);
    p.setPen(QPen(QColor(120, 90, 50, 170), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(stem);
    p.setPen(Qt::NoPen);
    for (int i = 1; i < 8; ++i) {
        // i runs from 1 to 7, so the leaves sit at 1/8 to 7/8 of the stem's length and both ends
        // stay bare.
        const double t = i / 8.0;
        const QPointF at = stem.pointAtPercent(t);
        // Odd leaves lean to one side and even ones to the other.
        const double side = (i % 2) ? 1.0 : -1.0;
        // The state is saved for each leaf, since translate and rotate add to the current
        // transform and would otherwise pile up from leaf to leaf.
        p.save();
        p.translate(at);
        // angleAtPercent counts counter-clockwise while rotate turns clockwise, hence the minus
        // sign. On a stretch where the angle is 90, the leaves turn by +50 and -50 degrees.
        p.rotate(side * 50.0 - stem.angleAtPercent(t) + 90.0);
        p.setBrush(QColor(90, 160, 70, 140 + 10 * i));
        // The ellipse starts at x = 0 and is centred on the x axis, so its tip touches the stem at
        // the translated origin. Its opacity grows along the branch, from 150 for the first leaf
        // to 210 for the last.
        p.drawEllipse(QRectF(0, -w * 0.05, w * 0.28, w * 0.10));
        p.restore();
    }
    return pm;
}

QFont Fuente(const char *family, double points, bool bold = false)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A label that lets the drawing behind it show.
QLabel *Etiqueta(QWidget *parent, const char *name, const QString &text, const QRect &r, const QFont &font)
{
    QLabel *l = dlg::Label(parent, name, text, r);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAutoFillBackground(false);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

} // namespace

// ---- the window ---------------------------------------------------------------

const QStringList &AboutBox::PalabrasOcultas()
{
    // The list is built once, on first use. Its order is that of kPalabras, and a word's index is
    // what Efecto receives. The words must be stored in lower case, because the typed text is
    // lowered before the comparison and the words are not.
    static const QStringList words = [] {
        QStringList l;
        for (const char *w : kPalabras)
            l << QString::fromLatin1(w);
        return l;
    }();
    return words;
}

QChar AboutBox::CaracterDeTecla(int qtKey)
{
    // Qt's codes for these keys equal the ASCII codes of the capital letters and digits, so a
    // letter comes out as a capital whether or not Shift is held.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return QChar(qtKey);
    // Other keys go through the translated key code. A code that reads as a letter is refused, or
    // a key that types no letter could complete a word: code 112, taken as a character, is "p".
    // Such a key, or one with no positive code, takes the private-use character below; Qt::Key_F1
    // (0x01000030) would become U+E030.
    const int code = rf::KeyCodeOf(qtKey);
    if (code > 0 && !QChar(code).isLetter())
        return QChar(code);
    // A character of the private-use area: never part of a word.
    return QChar(0xE000 + (qtKey & 0x0FFF));
}

// XOR with a key that depends on the position, so the same call scrambles and restores. The key
// starts at 0x5A and grows by 13 per byte, wrapping at 256: 0x5A, 0x67, 0x74, and at index 13, 90
// + 169 = 259 becomes 0x03. Inserting or removing a byte in a table therefore spoils what follows
// it.
QByteArray AboutBox::Mezclar(const QByteArray &bytes)
{
    QByteArray out(bytes.size(), '\0');
    for (int i = 0; i < bytes.size(); ++i)
        out[i] = char(uchar(bytes[i]) ^ uchar((0x5A + 13 * i) & 0xFF));
    return out;
}

// Without an owner the form itself becomes the parent if it is a widget; otherwise the window has
// no parent. The form is kept separately because the effects address it by name through Dispatch
// and do not need it to be a widget.
AboutBox::AboutBox(QObject *form, QWidget *owner)
    : QWidget(owner ? owner : qobject_cast<QWidget *>(form),
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_form(form)
{
    setObjectName(QStringLiteral("ab"));
    // No place of its own: centred on the main window, wholly on its screen.
    rf::PlaceOnMainWindowWhenShown(this);
    setWindowTitle(QStringLiteral("Acerca de..."));
    // Closing also deletes the object, so it must be created with new, and nobody may keep using a
    // plain pointer to it after close().
    setAttribute(Qt::WA_DeleteOnClose);
    // Moves must arrive without a button held, since they are what hides the hint again.
    setMouseTracking(true);
    resize(dlg::Tw(0, 0, 8175, 6135).size());
    BuildControls();
    Form_Load();
}

AboutBox::~AboutBox() = default;

// Siblings created later are stacked above earlier ones, so the order here is the drawing order:
// pictures, then shapes and lines, then the labels over them. Object names matter too: Form_Load
// finds "Label1" by its name.
void AboutBox::BuildControls()
{
    using dlg::Tw;

    // The pictures at the back.
    auto *image2 = new QLabel(this);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->setGeometry(Tw(360, 2280, 1455, 2130));
    image2->setPixmap(ImagenDecoracion(image2->size()));
    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setGeometry(Tw(240, 240, 3060, 2295));
    image1->setPixmap(ImagenPrograma(image1->size()));
    auto *shape1 = new AboutShape(this, QStringLiteral("Shape1"), Tw(240, 240, 3060, 2295));
    shape1->setBorderColor(QColor(128, 128, 128));
    shape1->setBorderWidth(3);

    // The tree: the root, its lines and the information rectangles.
    auto *root = new AboutShape(this, QStringLiteral("sha(0)"), Tw(1455, 2835, 1890, 630));
    root->setFillColor(QColor(255, 192, 128));
    root->setBorderWidth(3);
    root->setRounded(true);
    auto box = [this](int i, const QRect &r, const QColor &fill) {
        auto *s = new AboutShape(this, QStringLiteral("sha(%1)").arg(i), r);
        s->setFillColor(fill);
        return s;
    };
    box(4, Tw(4080, 120, 3855, 975), QColor(255, 224, 192));
    box(1, Tw(4080, 1440, 3780, 465), QColor(255, 192, 192));
    box(3, Tw(4080, 2160, 3255, 555), QColor(224, 224, 224));
    box(2, Tw(4080, 3000, 1455, 375), QColor(255, 224, 192));
    new AboutLine(this, QStringLiteral("lin(0)"), 3330, 3105, 3675, 3105, 2);
    new AboutLine(this, QStringLiteral("lin(1)"), 3690, 570, 3690, 4050, 2);
    // Heights of the horizontal branches lin(2) to lin(6), which leave the trunk at x = 3690. The
    // last one, at 4050, meets the credits' viewport, which spans 3600 to 4455.
    const int branches[5] = {585, 1695, 2445, 3210, 4050};
    for (int k = 0; k < 5; ++k)
        new AboutLine(this, QStringLiteral("lin(%1)").arg(k + 2), 3690, branches[k], 4080, branches[k], 2);

    m_esq0 = Etiqueta(this, "esq(0)", QStringLiteral(" Acerca de Ramifloxia"), Tw(1500, 2880, 1800, 540),
                      Fuente("Arial", 9, true));
    m_esq0->setAlignment(Qt::AlignCenter);
    QLabel *esq4 = Etiqueta(this, "esq(4)",
                            QStringLiteral("Completo programa para la creación de esquemas de arbóreos, con "
                                           "múltiples posiblidades de exportación y diseño."),
                            Tw(4155, 165, 3705, 885), Fuente("Arial", 9));
    QPalette darkRed = esq4->palette();
    darkRed.setColor(QPalette::WindowText, QColor(128, 0, 0));
    esq4->setPalette(darkRed);
    // Empty until Form_Load puts the restored information line in it.
    m_esq1 = Etiqueta(this, "esq(1)", QString(), Tw(4155, 1470, 3630, 405), Fuente("Arial", 9));
    m_esq1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_link2 = new HyperlinkLabel(this, QStringLiteral("Hyperlink2"), Tw(4155, 2190, 3105, 240), QColor(224, 224, 224));
    m_link3 = new HyperlinkLabel(this, QStringLiteral("Hyperlink3"), Tw(4155, 2445, 3105, 240), QColor(224, 224, 224));
    m_link1 = new HyperlinkLabel(this, QStringLiteral("Hyperlink1"), Tw(4155, 3060, 1305, 255), QColor(255, 224, 192));

    // The credits' viewport, filled by its own rectangle.
    m_x = new QWidget(this);
    m_x->setObjectName(QStringLiteral("x"));
    m_x->setGeometry(Tw(4080, 3600, 3255, 855));
    // Its rectangle is relative to the viewport, not the window, and it is created before the
    // credits' label so that the text lies above it.
    auto *back = new AboutShape(m_x, QStringLiteral("sha(5)"), QRect(QPoint(0, 0), m_x->size()));
    back->setFillColor(QColor(255, 192, 192));
    m_creditos = new QLabel(m_x);
    m_creditos->setObjectName(QStringLiteral("creditos"));
    m_creditos->setFont(Fuente("Tahoma", 8.25));
    m_creditos->setAttribute(Qt::WA_TranslucentBackground);
    m_creditos->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Below the diagram.
    Etiqueta(this, "Label1",
             QStringLiteral("Ramifloxia realiza copias de seguridad cada un minuto que son guardadas en "
                            "C:\\CopiaSeguridad.qzm."),
             Tw(120, 4800, 2655, 975), Fuente("Arial", 9));
    QLabel *label2 = Etiqueta(this, "Label2", QStringLiteral("Textos en español: el equipo de Ramifloxia"),
                              Tw(2940, 5025, 5040, 285), Fuente("Arial", 8.25));
    QPalette grey = label2->palette();
    grey.setColor(QPalette::WindowText, QColor(96, 96, 96));
    label2->setPalette(grey);
    auto *sep1 = new AboutLine(this, QStringLiteral("Line1"), 2880, 4920, 8040, 4920, 1);
    auto *sep2 = new AboutLine(this, QStringLiteral("Line2"), 2880, 5400, 8040, 5400, 1);
    Q_UNUSED(sep1);
    Q_UNUSED(sep2);
    m_command1 = dlg::Button(this, "command1", QStringLiteral("Cerrar"), Tw(3000, 5640, 1335, 375));
    // A button reports moves without a pressed mouse button only when tracking is on, and the
    // event filter uses them to show the hint.
    m_command1->setMouseTracking(true);
    m_command1->installEventFilter(this);
    connect(m_command1, &QPushButton::clicked, this, &AboutBox::command1_Click);
    m_tipEaster = Etiqueta(this, "tipEaster",
                           QStringLiteral("Esta ventana esconde palabras secretas: descúbralas en "
                                          "ramifloxia.example.org/palabras"),
                           Tw(4560, 5640, 3495, 495), Fuente("Arial", 8.25));
    m_tipEaster->hide();

    // The hidden field, below the visible area: it takes the typed keys.
    m_text1 = dlg::Edit(this, "Text1", QString(), Tw(240, 7920, 615, 285));
    m_text1->installEventFilter(this);

    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    // Ten ticks a second, each moving the credits up by one pixel. The timer is started at the end
    // of Form_Load, when the text and its position are set.
    m_timer2->setInterval(100);
    connect(m_timer2, &QTimer::timeout, this, &AboutBox::Timer2_Timer);
}

void AboutBox::Form_Load()
{
    // Translation comes first. The path is then searched for in the translated note, and the
    // restored texts are set afterwards so that translation does not touch them. A translated note
    // that lacks exactly this path keeps its wording.
    modIdioma::TraducirFormulario(this, QStringLiteral("ab"));
    // The note names the backup copy by the fixed path of its design text;
    // the copy lives where this instance really writes it.
    if (auto *nota = findChild<QLabel *>(QStringLiteral("Label1"))) {
        // The path may break after each separator (a zero-width space), and
        // the note grows downwards when its last line would be cut.
        QString path = QDir::toNativeSeparators(rf::BackupPath());
        path.replace(QDir::separator(), QString(QDir::separator()) + QChar(0x200B));
        nota->setText(nota->text().replace(QLatin1String("C:\\CopiaSeguridad.qzm"), path));
        dlg::FitToText(nota);
    }
    bool eMenu = false;
    // If the form has no readable eMenu, the value stays false and the window still opens.
    Paso([&] { eMenu = Dispatch::get(m_form, QStringLiteral("eMenu")).toBool(); });
    modMisc::ApplyDialogLook(this, eMenu);

    m_creditos->setText(Texto(kCreditos));
    // The label must take the height of its text, because Timer2_Timer uses that height to tell
    // when the credits have scrolled out.
    m_creditos->adjustSize();
    m_esq0->setText(Texto(kTitulo));
    m_esq1->setText(Texto(kInformacion));
    const QString web = Texto(kWeb);
    m_link2->setCaption(web);
    m_link2->setURL(web);
    const QString maker = Texto(kFabricante);
    m_link3->setCaption(maker);
    m_link3->setURL(maker);
    m_link1->setCaption(Texto(kCorreo));
    m_link1->setURL(Texto(kCorreoDestino));

    m_buffer.clear();
    // The position is kept in units of 15 to the pixel, so the first pass starts 720 / 15 = 48
    // pixels below the viewport's top.
    m_creditosTop = 720;
    PlaceCreditos();
    m_timer2->start();
}

void AboutBox::PlaceCreditos()
{
    // The division by 15 turns the stored units into pixels; the left margin is 8. The credits'
    // label is a child of m_x, so whatever lies outside the viewport is clipped.
    m_creditos->move(120 / 15, m_creditosTop / 15);
}

// ---- drawing ------------------------------------------------------------------------

void AboutBox::Form_Resize()
{
    // At least one pixel each way, so that a window of no width or height still gives a valid
    // image to draw on.
    m_canvas = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_canvas.fill(Qt::white);
    // The gradient call is given two thirds of the height; a window 300 pixels high gives 200.
    const int top = CInt(height() * 2.0 / 3.0);
    pobos::PintarDegradado(m_canvas, 0xFFFFFFu, 0xC8C8C8u, top);
    update();
}

// Painting just copies m_canvas, which Form_Resize rebuilds whenever the size changes. A change to
// the background belongs there, not here.
void AboutBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_canvas);
}

void AboutBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void AboutBox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The focus is given on the first showing only; hiding and showing the window again leaves the
    // focus alone.
    if (m_focusGiven)
        return;
    m_focusGiven = true;
    // The hidden words work while the hidden field has the focus: it has
    // it from the start.
    activateWindow();
    m_text1->setFocus(Qt::OtherFocusReason);
}

// ---- the credits, the hint and the close button ---------------------------------

void AboutBox::Timer2_Timer()
{
    // With a label 60 pixels high the limit is -900. At -900 the text is just out of view and the
    // test still fails; the next tick gives -915, and the credits restart at the viewport's lower
    // edge, from where they rise again.
    m_creditosTop -= 15;
    const int height = m_creditos->height() * 15;
    if (m_creditosTop < -height)
        m_creditosTop = m_x->height() * 15;
    PlaceCreditos();
}

void AboutBox::command1_Click()
{
    close();
}

void AboutBox::command1_MouseMove()
{
    m_tipEaster->show();
}

void AboutBox::Form_MouseMove()
{
    m_tipEaster->hide();
}

void AboutBox::mouseMoveEvent(QMouseEvent *event)
{
    Form_MouseMove();
    QWidget::mouseMoveEvent(event);
}

bool AboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // Enter is handled as well as MouseMove, so the hint appears as soon as the pointer reaches
    // the button, even before it moves within it.
    if (watched == m_command1 && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)) {
        command1_MouseMove();
        // A move without a button held ends at the button: passed on to
        // the window it would hide the hint again.
        if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            return true;
    }
    // The key is noted here and then passed on, so the field also receives it as ordinary typing.
    if (watched == m_text1 && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // The modifiers are packed as bits, Shift 1, Ctrl 2 and Alt 4, so Ctrl with Alt gives 6.
        // Text1_KeyDown leaves this argument unnamed and unused.
        int shift = 0;
        if (k->modifiers() & Qt::ShiftModifier) shift |= 1;
        if (k->modifiers() & Qt::ControlModifier) shift |= 2;
        if (k->modifiers() & Qt::AltModifier) shift |= 4;
        Text1_KeyDown(k->key(), shift);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the hidden words ----------------------------------------------------------------

void AboutBox::Text1_KeyDown(int KeyCode, int)
{
    // The buffer is compared by its tail, so stray keys before a word do no harm, while a stray
    // key inside it breaks the match. After A, B and the keys of "gavuske", the last seven
    // characters match word 10 and MostrarLista runs.
    m_buffer += CaracterDeTecla(KeyCode);
    const QStringList &words = PalabrasOcultas();
    bool matched = false;
    for (int i = 0; i < words.size(); ++i) {
        const QString &w = words[i];
        if (m_buffer.size() >= w.size() && m_buffer.right(w.size()).toLower() == w) {
            Efecto(i);
            matched = true;
        }
    }
    // A word's message or question took the keys; the box that is still
    // open takes them back, so that the next word can follow at once.
    if (matched && isVisible())
        DevolverTeclas();
}

void AboutBox::DevolverTeclas()
{
    // Visibility is tested inside the function because it runs twice, and the window may have been
    // closed in between. The delayed run has this window as its context object, so it is dropped
    // if the window is deleted first.
    const auto give = [this] {
        if (!isVisible())
            return;
        activateWindow();
        m_text1->setFocus(Qt::OtherFocusReason);
    };
    give();
    // The window system may hand the activation to another window once the
    // message has gone: asked again when the events of the close are done.
    QTimer::singleShot(0, this, give);
}

// The case numbers are the positions in kPalabras: inserting or moving a word there means
// renumbering here. Words 0, 1, 2 and 5 close the window; the others leave it open for another
// word.
void AboutBox::Efecto(int word)
{
    switch (word) {
    case 0: ColoresAlAzar(true); break;
    case 1: ColoresAlAzar(false); break;
    case 2: CuadrosGrises(); break;
    case 3: ApagarCopiaSeguridad(); break;
    case 4: CambiarIntervalo(); break;
    case 5: LigarTodos(); break;
    case 6: CambiarCalidad(); break;
    case 7: PrimeraVez(); break;
    case 8: UltimoRojo(); break;
    case 9: Estadisticas(); break;
    case 10: MostrarLista(); break;
    case 11: ContarLigaduras(); break;
    case 12: Versos(); break;
    default: break;
    }
}

void AboutBox::ColoresAlAzar(bool gris)
{
    QObject *controls = nullptr;
    int count = 0;
    // If either read fails, count stays 0 and the loop below does nothing.
    Paso([&] {
        controls = Objeto(Dispatch::get(m_form, QStringLiteral("Controls")));
        count = Dispatch::get(controls, QStringLiteral("Count")).toInt();
    });
    auto *mainWindow = qobject_cast<QWidget *>(m_form.data());
    for (int i = 0; i < count; ++i) {
        Paso([&] {
            QObject *c = Objeto(Dispatch::call(controls, QStringLiteral("Item"), {i}));
            // The windows the main window owns (this box among them) and
            // their parts are no controls of the main window.
            auto *w = qobject_cast<QWidget *>(c);
            // The return leaves just this step, and the loop goes on with the next control. A
            // control that is no widget gives a null w and is still coloured.
            if (w && mainWindow && w->window() != mainWindow)
                return;
            // Seeded from the clock for each control.
            QRandomGenerator rng(quint32(QTime::currentTime().msecsSinceStartOfDay()));
            // bounded(256u) gives 0 to 255. With gris set, one value serves the three channels: 90
            // gives Rgb(90, 90, 90), a plain grey.
            const int r = int(rng.bounded(256u));
            const int g = gris ? r : int(rng.bounded(256u));
            const int b = gris ? r : int(rng.bounded(256u));
            Dispatch::set(c, QStringLiteral("BackColor"), Rgb(r, g, b));
        });
    }
    close();
}

void AboutBox::CuadrosGrises()
{
    // Stays at -1 when the boxes cannot be read, and the loop then has nothing to visit. Each box
    // has its own step, so one that fails, such as a missing index, does not stop the rest.
    int last = -1;
    Paso([&] { last = UltimoCuadro(m_form); });
    for (int i = 0; i <= last; ++i)
        Paso([&] { Dispatch::set(Cuadro(m_form, i), QStringLiteral("BackColor"), Rgb(220, 220, 220)); });
    close();
}

void AboutBox::ApagarCopiaSeguridad()
{
    Paso([&] { Dispatch::set(CopiaSeguridad(m_form), QStringLiteral("Enabled"), false); });
    MsgBox(modIdioma::LeerMensaje(26), MsgInformation, QString(), this);
}

void AboutBox::CambiarIntervalo()
{
    const QString answer = InputBox(QStringLiteral("Introduzca un nuevo intervalo (en milisegundos):"),
                                    QStringLiteral("Cambiar intervalo"), QStringLiteral("60000"), this);
    int interval = 0;
    // The interval is set only for a whole number from 0 to 65535. An answer such as "65536" or
    // "abc" leaves the present one in force.
    if (NumeroEntero(answer, 0, 65535, interval))
        Paso([&] { Dispatch::set(CopiaSeguridad(m_form), QStringLiteral("Interval"), interval); });
    MsgBox(modIdioma::LeerMensaje(27), MsgInformation, QString(), this);
}

void AboutBox::LigarTodos()
{
    // Ordered pairs are tried, a box with itself included: boxes 0 to 2 give nine calls. Each call
    // has its own step, so a refused pair does not stop the others, and the redraw waits until the
    // last pair is done.
    int last = -1;
    Paso([&] { last = UltimoCuadro(m_form); });
    for (int i = 0; i <= last; ++i)
        for (int j = 0; j <= last; ++j)
            Paso([&] { Dispatch::call(m_form, QStringLiteral("Ligar"), {i, j}); });
    Paso([&] { Dispatch::call(m_form, QStringLiteral("RedibujarTodo")); });
    close();
}

void AboutBox::CambiarCalidad()
{
    // The present value is offered as the default answer; if it cannot be read, the question opens
    // with an empty field.
    QString current;
    Paso([&] { current = Dispatch::get(m_form, QStringLiteral("CalidadLineasOrganicas")).toString(); });
    const QString answer = InputBox(
        QStringLiteral("Introduzca un nuevo valor de calidad (pasos) de las lineas orgánicas: (cuantos menos pasos "
                       "tenga más rápida será su redibujado, pero tendrá más rugosidad)."),
        QStringLiteral("Calidad de las líneas orgánicas"), current, this);
    // The curves are drawn in a 16-bit number of steps, at least one: any
    // other answer (Cancel included) keeps the present value.
    int steps = 0;
    if (NumeroEntero(answer, 1, 32767, steps))
        Paso([&] { Dispatch::set(m_form, QStringLiteral("CalidadLineasOrganicas"), steps); });
}

void AboutBox::PrimeraVez()
{
    // Only the stored setting changes, written as the text "1"; nothing in the running window is
    // touched.
    Paso([] { UserSettings::set(QStringLiteral("Main"), QStringLiteral("FirstTime"), QStringLiteral("1")); });
    MsgBox(QStringLiteral("Restart Ramifloxia and... it will be the first time again!"), MsgInformation,
           QStringLiteral("Easter egg"), this);
}

void AboutBox::UltimoRojo()
{
    // The message is inside the step, so it is not shown when the last index cannot be read. The
    // index is read afresh for the colouring, after the message has been answered.
    Paso([&] {
        const int last = UltimoCuadro(m_form);
        MsgBox(QStringLiteral("What's the last? Well, the last is the red (%1)").arg(last), MsgOkOnly,
               NombrePrograma(), this);
    });
    Paso([&] { Dispatch::set(Cuadro(m_form, UltimoCuadro(m_form)), QStringLiteral("BackColor"), Rgb(255, 0, 0)); });
}

void AboutBox::Estadisticas()
{
    int last = -1;
    Paso([&] { last = UltimoCuadro(m_form); });
    int pictures = 0, texts = 0;
    qint64 characters = 0;
    for (int i = 0; i <= last; ++i) {
        // Kind and caption are read in separate steps, so a box without a readable UsePicture
        // still adds its characters. Such a box counts as neither picture nor text, though it is
        // part of the total, which is last + 1: a last index of 4 reports 5 boxes.
        Paso([&] {
            if (Dispatch::get(Cuadro(m_form, i), QStringLiteral("UsePicture")).toBool())
                ++pictures;
            else
                ++texts;
        });
        // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji,
        // adds two.
        Paso([&] { characters += Dispatch::get(Cuadro(m_form, i), QStringLiteral("Caption")).toString().size(); });
    }
    int links = 0;
    Paso([&] { links = Dispatch::get(Lista(m_form), QStringLiteral("ListCount")).toInt(); });
    const QString text = QStringList{
        QStringLiteral("Current diagram statistics:"),
        QString(),
        QStringLiteral("Total Boxes: %1").arg(last + 1),
        QStringLiteral("Picture boxes: %1").arg(pictures),
        QStringLiteral("Text boxes: %1").arg(texts),
        QStringLiteral("Total characters: %1").arg(characters),
        QStringLiteral("Conectors: %1").arg(links),
    }.join(QLatin1Char('\n'));
    MsgBox(text, MsgInformation, QStringLiteral("DiagramStats (EasterEgg)"), this);
}

void AboutBox::MostrarLista()
{
    // The list goes to a read-only window of our own, never as keystrokes
    // to whatever window happens to be active.
    QStringList items;
    // Should a read fail part of the way, the items gathered so far are kept and shown.
    Paso([&] {
        QObject *lista = Lista(m_form);
        const int n = Dispatch::get(lista, QStringLiteral("ListCount")).toInt();
        for (int i = 0; i < n; ++i)
            items << Dispatch::call(lista, QStringLiteral("List"), {i}).toString();
    });
    Paso([&] {
        // Given this window's parent where there is one, the list outlives the closing of this
        // window. Otherwise it is a child of this window and is deleted with it.
        auto *view = new LinkListView(items, parentWidget() ? parentWidget() : this);
        view->show();
    });
    MsgBox(QStringLiteral("Bind list is printed!"), MsgOkOnly, NombrePrograma(), this);
}

void AboutBox::ContarLigaduras()
{
    // The message is part of the step, so an unreadable list gives no message rather than a false
    // count of zero.
    Paso([&] {
        const int n = Dispatch::get(Lista(m_form), QStringLiteral("ListCount")).toInt();
        MsgBox(QStringLiteral("BLCount: %1").arg(n), MsgOkOnly, NombrePrograma(), this);
    });
}

void AboutBox::Versos()
{
    // The empty string in the middle becomes a blank line between the two stanzas once the lines
    // are joined.
    const QString text = QStringList{
        QStringLiteral("Admirose un portugués"),
        QStringLiteral("de ver que en su tierna infancia"),
        QStringLiteral("todos los niños de Francia"),
        QStringLiteral("supieran hablár francés."),
        QString(),
        QStringLiteral("¡Arte diabólica es!"),
        QStringLiteral("Dijo torciendo el mostacho,"),
        QStringLiteral("que un hidalgo en Portugal"),
        QStringLiteral("llega a viejo y lo habla mal"),
        QStringLiteral("y allí lo habla un muchacho."),
    }.join(QStringLiteral("\r\n"));
    MsgBox(text, MsgInformation | MsgRightAligned, QStringLiteral("Easter Days!"), this);
}

} // namespace rf
