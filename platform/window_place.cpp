#include "platform/window_place.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace rf {

QMargins FrameMargins(const QWidget *w)
{
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

namespace {

// A window manager need not tell the frame it draws: then a title bar of the
// style's height and thin borders are assumed.
QMargins AssumedFrame()
{
    const int title = QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) : 24;
    return QMargins(4, std::max(title, 24) + 4, 4, 4);
}

class PlaceOnShow : public QObject
{
public:
    explicit PlaceOnShow(QWidget *w) : QObject(w) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The show event comes before the window is mapped: it appears
        // where it is placed, without a jump.
        if (event->type() == QEvent::Show && watched == parent()) {
            auto *w = static_cast<QWidget *>(watched);
            PlaceOnMainWindow(w);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QWidget *MainWindowForPlacement()
{
    QWidget *hidden = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow *>(w))
            continue;
        if (w->isVisible())
            return w;
        if (!hidden)
            hidden = w;
    }
    return hidden;
}

QRect CentredWithin(const QRect &anchor, const QSize &frameSize, const QRect &screen)
{
    QRect r(QPoint(0, 0), frameSize);
    r.moveCenter(anchor.center());
    if (screen.isValid()) {
        r.moveLeft(std::max(screen.left(), std::min(r.left(), screen.right() + 1 - r.width())));
        r.moveTop(std::max(screen.top(), std::min(r.top(), screen.bottom() + 1 - r.height())));
    }
    return r;
}

void PlaceOnMainWindow(QWidget *w)
{
    if (!w || !w->isWindow())
        return;
    QWidget *main = MainWindowForPlacement();
    if (main == w)
        return;
    QScreen *screen = main ? main->screen() : w->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // A main window not shown yet is placed already where it will show.
    QRect anchor = avail;
    if (main && main->isVisible())
        anchor = main->frameGeometry();
    else if (main && main->testAttribute(Qt::WA_Moved))
        anchor = main->geometry();
    // Those of the main window stand in for a window that the window
    // manager has not framed yet.
    QMargins margins = w->isVisible() ? FrameMargins(w) : QMargins();
    if (margins.isNull() && main && main->isVisible())
        margins = FrameMargins(main);
    if (margins.isNull())
        margins = AssumedFrame();
    QSize inner = w->size();
    // A window too big for the screen is made smaller where it may be.
    const QSize room(avail.width() - margins.left() - margins.right(),
                     avail.height() - margins.top() - margins.bottom());
    const QSize fitted = inner.boundedTo(room).expandedTo(w->minimumSize());
    if (fitted != inner && w->minimumSize() != w->maximumSize()) {
        w->resize(fitted);
        inner = w->size();
    }
    const QSize frame(inner.width() + margins.left() + margins.right(),
                      inner.height() + margins.top() + margins.bottom());
    // The position asked of the window manager is its frame's top-left
    // corner (north-west gravity): the frame then lies where computed.
    const QPoint frameAt = CentredWithin(anchor, frame, avail).topLeft();
    w->setGeometry(QRect(frameAt, inner));
}

void PlaceOnMainWindowWhenShown(QWidget *w)
{
    if (w)
        w->installEventFilter(new PlaceOnShow(w));
}

} // namespace rf
