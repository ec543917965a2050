#include "controls/visual_styles.h"

#include "graphics/surface.h"
#include "platform/rounding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

namespace {

// 0 not decided yet, -1 in use, 1 not in use.
int g_state = 0;
bool g_initialised = false;

const char *const kHot = "Hot";
const char *const kPainted = "Painted";
const char *const kHooked = "rfThemeHooked";

int Decide()
{
    // The application is themed: there is a widget application with a style.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return 1;
    QStyle *style = QApplication::style();
    if (!style)
        return 1;
    // A theme is active: every style but the plain, unthemed "Windows" look.
    if (style->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0)
        return 1;
    return -1;
}

// The hook of a picture button: keeps "Hot" and "Painted" as the mouse and
// the focus come and go, and repaints the button so the style shows its
// hot, pressed, default and disabled looks.
class ButtonHook : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *b = qobject_cast<QWidget *>(watched);
        if (!b)
            return false;
        switch (event->type()) {
        case QEvent::Paint:
            if (b->isVisible())
                mdXpThemeSupport::SetPaintedProp(b);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::HoverEnter:
        case QEvent::Enter:
            mdXpThemeSupport::SetHotProp(b, true);
            b->update();
            break;
        case QEvent::FocusOut:
        case QEvent::HoverLeave:
        case QEvent::Leave:
            mdXpThemeSupport::SetHotProp(b, false);
            b->update();
            break;
        case QEvent::MouseMove:
        case QEvent::HoverMove:
            // A button this hook never saw painted is left alone.
            if (mdXpThemeSupport::GetPaintedProp(b))
                b->update();
            break;
        case QEvent::FocusIn:
        case QEvent::EnabledChange:
        case QEvent::MouseButtonRelease:
            b->update();
            break;
        default:
            break;
        }
        return false;
    }
};

ButtonHook &Hook()
{
    static ButtonHook *hook = [] {
        auto *h = new ButtonHook(QCoreApplication::instance());
        h->setObjectName(QStringLiteral("mdXpThemeSupport"));
        return h;
    }();
    return *hook;
}

bool IsFrame(const QWidget *w)
{
    return qobject_cast<const QGroupBox *>(w) || w->metaObject() == &QFrame::staticMetaObject;
}

bool IsPictureButton(const QWidget *w)
{
    const auto *b = qobject_cast<const QAbstractButton *>(w);
    return b && !b->icon().isNull();
}

} // namespace

namespace mComCtrls {

bool InitComCtrls()
{
    return true;
}

} // namespace mComCtrls

namespace mdXpThemeSupport {

bool IsVisualStyleActive()
{
    if (g_state == 0)
        g_state = Decide();
    return g_state == -1;
}

void InitVisualStyles()
{
    // The toolkit's controls need no loading: only the once-per-run mark.
    if (!g_initialised)
        IsVisualStyleActive();
    g_initialised = true;
}

bool VisualStylesInitialised()
{
    return g_initialised;
}

bool FixThemeSupport(const QList<QWidget *> &controls)
{
    if (!IsVisualStyleActive())
        return false;
    for (QWidget *w : controls) {
        if (!w)
            continue;
        if (IsFrame(w)) {
            // The themed parent shows through instead of the flat window colour.
            w->setAutoFillBackground(false);
        } else if (IsPictureButton(w) && !IsHooked(w)) {
            w->setProperty(kHooked, true);
            w->setAttribute(Qt::WA_Hover, true);
            w->setMouseTracking(true);
            w->installEventFilter(&Hook());
        }
    }
    return true;
}

bool GetHotProp(const QWidget *button)
{
    return button && button->property(kHot).toInt() == 1;
}

void SetHotProp(QWidget *button, bool on)
{
    if (button)
        button->setProperty(kHot, on ? 1 : 0);
}

bool GetPaintedProp(const QWidget *button)
{
    return button && button->property(kPainted).toInt() == 1;
}

void SetPaintedProp(QWidget *button)
{
    if (button)
        button->setProperty(kPainted, 1);
}

bool IsHooked(const QWidget *button)
{
    return button && button->property(kHooked).toBool();
}

qint32 ResolveColor(qint32 colour)
{
    if (colour >= 0)
        return colour;
    const QColor c = rf::OleColorToQColor(colour);
    return qint32(uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16));
}

int HimetricToPixels(int length)
{
    return rf::CInt(1440.0 / rf::kTwipsPerPixel * double(length) / 2540.0);
}

void ResetForTest()
{
    g_state = 0;
    g_initialised = false;
}

} // namespace mdXpThemeSupport

namespace mdXpThemeSupport {

QColor EnhancedSelectionColor()
{
    const QColor hl = rf::OleColorToQColor(qint32(0x8000000Du));   // highlight
    const QColor win = rf::OleColorToQColor(qint32(0x80000005u));  // window background
    auto mix = [](int a, int b) { return (a * 3 + b * 7 + 5) / 10; };
    return QColor(mix(hl.red(), win.red()), mix(hl.green(), win.green()), mix(hl.blue(), win.blue()));
}

void ApplyEnhancedButtonLook(QPushButton *button)
{
    if (!button)
        return;
    button->setFlat(true);
    button->setProperty("ButtonType", 9);
    button->setProperty("ColorScheme", 1);
    // Colour scheme 1: the colours of the running style.
    const QColor sel = EnhancedSelectionColor();
    const QColor hl = rf::OleColorToQColor(qint32(0x8000000Du));
    const QColor face = rf::OleColorToQColor(qint32(0x8000000Fu));
    const QColor shadow = rf::OleColorToQColor(qint32(0x80000010u));
    const QColor grey = rf::OleColorToQColor(qint32(0x80000011u));
    const QColor text = rf::OleColorToQColor(qint32(0x80000012u));
    auto sheet = [&](int sidePadding) {
        return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; padding: 2px %8px; }"
                              "QPushButton:hover, QPushButton:focus { background-color: %4; border: 1px solid %5; }"
                              "QPushButton:pressed, QPushButton:checked { background-color: %6; border: 1px solid %5; }"
                              "QPushButton:disabled { color: %7; border: 1px solid %3; background-color: %1; }")
            .arg(face.name(), text.name(), shadow.name(), sel.name(), hl.name(), sel.darker(115).name(),
                 grey.name(), QString::number(sidePadding));
    };
    button->setStyleSheet(sheet(6));
    // A narrow button keeps its whole caption: the room beside the text
    // shrinks first.
    if (!button->text().isEmpty() && button->width() > 0) {
        button->ensurePolished();
        if (button->sizeHint().width() > button->width())
            button->setStyleSheet(sheet(1));
    }
}

} // namespace mdXpThemeSupport
