// The control face's members of every widget: place and size in twips,
// picture, visibility and state, names, captions and tips, colours and
// fonts, window states, and the methods of every control.
#include "app/control_face_members.h"

#include "app/control_face.h"
#include "graphics/surface.h"
#include "model/common_color.h"
#include "platform/rounding.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace rf::face {

namespace {

// The outer rectangle of a window, the geometry in its parent of a child.
QRect Outer(const QWidget *w)
{
    return w->isWindow() ? w->frameGeometry() : w->geometry();
}

void SetOuter(QWidget *w, const QRect &r)
{
    // For a window, move() places the frame but resize() sizes the area inside it, so the frame's
    // thickness is taken off first. With a frame of 816 by 639 around an inside of 800 by 600,
    // asking for 416 by 339 resizes the inside to 400 by 300. A size smaller than the frame itself
    // ends at 0.
    if (w->isWindow()) {
        const QRect frame = w->frameGeometry();
        const QRect inner = w->geometry();
        w->move(r.topLeft());
        w->resize(std::max(0, r.width() - (frame.width() - inner.width())),
                  std::max(0, r.height() - (frame.height() - inner.height())));
    } else {
        w->setGeometry(r);
    }
}

// Signed, to match the colour setters, which read their value as a qint32.
qint32 ToOle(const QColor &c)
{
    return qint32(common::ToOleColor(c));
}

// The kinds listed here need a matching branch in both CaptionOf and SetCaption, except windows,
// which fall through to the window title.
bool HasCaption(QObject *o)
{
    return IsWindow(o) || Is<QAbstractButton>(o) || Is<QLabel>(o) || Is<QGroupBox>(o)
        || Is<QAction>(o) || Is<QMenu>(o);
}

QString CaptionOf(QObject *o)
{
    if (auto *a = qobject_cast<QAction *>(o))
        return a->text();
    // A menu is a widget too, so it has to be caught before the last line, which would answer with
    // its window title instead of the title shown in the menu bar.
    if (auto *m = qobject_cast<QMenu *>(o))
        return m->title();
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(o))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(o))
        return g->title();
    return W(o) ? W(o)->windowTitle() : QString();
}

void SetCaption(QObject *o, const QVariant &v)
{
    const QString t = Conv<QString>(v);
    // The kinds are tried in the same order as in CaptionOf, so a caption is written to the same
    // place it is read from. An object of no listed kind that is not a widget either is left as it
    // was.
    if (auto *a = qobject_cast<QAction *>(o))
        a->setText(t);
    else if (auto *m = qobject_cast<QMenu *>(o))
        m->setTitle(t);
    else if (auto *b = qobject_cast<QAbstractButton *>(o))
        b->setText(t);
    else if (auto *l = qobject_cast<QLabel *>(o))
        l->setText(t);
    else if (auto *g = qobject_cast<QGroupBox *>(o))
        g->setTitle(t);
    else if (QWidget *w = W(o))
        w->setWindowTitle(t);
}

// The widget's font, changed by `f` and given back.
template <typename F> void ChangeFont(QObject *o, F &&f)
{
    QWidget *w = W(o);
    // The change is made on a copy of the whole font, so setting one trait, such as bold, keeps
    // the family, the size and the others.
    QFont font = w->font();
    f(font);
    w->setFont(font);
}

} // namespace

void AddPlaceMembers(std::vector<Member> &t)
{
    // Adds one property for one side of the rectangle. `which` is captured by value because the
    // accessors are kept in the table and run long after this function has returned, while `t` is
    // used only during the call.
    auto geometry = [&](const char *name, int which) {
        t.push_back(Prop(
            name, IsWidget,
            [which](QObject *o) -> QVariant {
                const QRect r = Outer(W(o));
                const int v = which == 0 ? r.x() : which == 1 ? r.y() : which == 2 ? r.width() : r.height();
                return ToTwips(v);
            },
            [which](QObject *o, const QVariant &v) {
                QWidget *w = W(o);
                // The current rectangle is the starting point, so the three other values stay the
                // same.
                QRect r = Outer(w);
                const int px = ToPixels(Conv<double>(v));
                // moveLeft() and moveTop() shift the whole rectangle. setLeft() or setTop() would
                // hold the opposite edge and change the size. Negative sizes become 0.
                if (which == 0) r.moveLeft(px);
                else if (which == 1) r.moveTop(px);
                else if (which == 2) r.setWidth(std::max(0, px));
                else r.setHeight(std::max(0, px));
                SetOuter(w, r);
            }));
    };
    geometry("Left", 0);
    geometry("Top", 1);
    geometry("Width", 2);
    geometry("Height", 3);
    t.push_back(Prop(
        "ScaleWidth", IsWidget, [](QObject *o) -> QVariant {
            // In a main window the central widget is measured, so the space taken by menu, tool
            // and status bars is not counted. A main window without one is measured itself.
            QWidget *w = W(o);
            if (auto *mw = qobject_cast<QMainWindow *>(w); mw && mw->centralWidget())
                w = mw->centralWidget();
            // contentsRect() leaves out the widget's margins and frame, so the result can be
            // smaller than Width even for a child control.
            return ToTwips(w->contentsRect().width());
        }));
    t.push_back(Prop(
        "ScaleHeight", IsWidget, [](QObject *o) -> QVariant {
            // The same widget is chosen as for ScaleWidth, so that the two together describe one
            // area.
            QWidget *w = W(o);
            if (auto *mw = qobject_cast<QMainWindow *>(w); mw && mw->centralWidget())
                w = mw->centralWidget();
            return ToTwips(w->contentsRect().height());
        }));

    // Picture: what a picture button or an image shows. Any picture value
    // (pixmap, image, icon) can be set; an empty value clears it.
    t.push_back(Prop(
        "Picture", [](QObject *o) { return Is<QAbstractButton>(o) || Is<QLabel>(o); },
        [](QObject *o) -> QVariant {
            // The icon is drawn at the button's icon size, so a larger picture that was set
            // earlier reads back reduced.
            if (auto *b = qobject_cast<QAbstractButton *>(o))
                return b->icon().isNull() ? QPixmap() : b->icon().pixmap(b->iconSize());
            return static_cast<QLabel *>(o)->pixmap();
        },
        [](QObject *o, const QVariant &v) {
            // Stays null for an empty value or a null pointer, and a null picture clears the
            // control at the end.
            QPixmap pic;
            const int id = v.metaType().id();
            if (id == QMetaType::QPixmap)
                pic = v.value<QPixmap>();
            else if (id == QMetaType::QImage)
                pic = QPixmap::fromImage(v.value<QImage>());
            else if (id == QMetaType::QIcon) {
                const QIcon icon = v.value<QIcon>();
                // An icon may hold several sizes, and the first one listed is used. Icons drawn on
                // demand can list none, and for these 16 by 16 is asked for.
                const QList<QSize> sizes = icon.availableSizes();
                pic = icon.pixmap(sizes.isEmpty() ? QSize(16, 16) : sizes.first());
            } else if (v.isValid() && id != QMetaType::Nullptr)
                throw Err(13, "Type mismatch", QStringLiteral("Picture"));
            // The value has been turned into a pixmap or refused by now, so a wrong type leaves
            // the old picture in place. A label shows either text or a picture, so setting one
            // here removes its caption.
            if (auto *b = qobject_cast<QAbstractButton *>(o))
                b->setIcon(pic.isNull() ? QIcon() : QIcon(pic));
            else
                static_cast<QLabel *>(o)->setPixmap(pic);
        }));
}

void AddShownMembers(std::vector<Member> &t)
{
    // Visible and Enabled: the control's own setting (a menu item's, a
    // timer's running state).
    auto visibleApplies = [](QObject *o) { return IsWidget(o) || Is<QAction>(o); };
    t.push_back(Prop(
        "Visible", visibleApplies,
        [](QObject *o) -> QVariant {
            if (auto *a = qobject_cast<QAction *>(o))
                return a->isVisible();
            // A menu's own visibility only tells whether it is popped up at the moment. Its entry
            // in the menu bar or parent menu is an action, and that is what is read and set here.
            // As a menu is a widget too, this test must come before the last line.
            if (auto *m = qobject_cast<QMenu *>(o))
                return m->menuAction()->isVisible();
            // isVisible() would be false for each control of a window not yet shown. isHidden() is
            // false for a child that merely waits for its parent, so its own setting is reported.
            return !W(o)->isHidden();
        },
        [](QObject *o, const QVariant &v) {
            const bool b = Conv<bool>(v);
            if (auto *a = qobject_cast<QAction *>(o))
                a->setVisible(b);
            else if (auto *m = qobject_cast<QMenu *>(o))
                m->menuAction()->setVisible(b);
            else
                W(o)->setVisible(b);
        }));
    t.push_back(Prop(
        "Enabled", [](QObject *o) { return IsWidget(o) || Is<QAction>(o) || Is<QTimer>(o); },
        [](QObject *o) -> QVariant {
            if (auto *a = qobject_cast<QAction *>(o))
                return a->isEnabled();
            // A timer has no enabled state in Qt, so running counts as enabled.
            if (auto *tm = qobject_cast<QTimer *>(o))
                return tm->isActive();
            if (auto *m = qobject_cast<QMenu *>(o))
                return m->menuAction()->isEnabled();
            return W(o)->isEnabled();
        },
        [](QObject *o, const QVariant &v) {
            // For a timer, true starts it with the interval it already has. Setting true on a
            // running timer begins its wait again from the start.
            const bool b = Conv<bool>(v);
            if (auto *a = qobject_cast<QAction *>(o))
                a->setEnabled(b);
            else if (auto *tm = qobject_cast<QTimer *>(o))
                b ? tm->start() : tm->stop();
            else if (auto *m = qobject_cast<QMenu *>(o))
                m->menuAction()->setEnabled(b);
            else
                W(o)->setEnabled(b);
        }));
    t.push_back(Prop(
        "Interval", [](QObject *o) { return Is<QTimer>(o); },
        [](QObject *o) -> QVariant { return static_cast<QTimer *>(o)->interval(); },
        [](QObject *o, const QVariant &v) {
            const int ms = Conv<int>(v);
            if (ms < 0 || ms > 65535)
                throw Err(380, "Invalid property value", QStringLiteral("Interval"));
            auto *tm = static_cast<QTimer *>(o);
            // A running timer goes on with the new interval, and a stopped one stays stopped.
            // After an interval of 0, a new interval alone therefore does not start it again;
            // Enabled has to be set as well.
            tm->setInterval(ms);
            // An interval of 0 stops the timer.
            if (ms == 0)
                tm->stop();
        }));
}

void AddNameMembers(std::vector<Member> &t)
{
    // The tag is kept as a dynamic property of the object itself, so it lives and goes with the
    // control. One that was never set reads as an empty text.
    t.push_back(Prop(
        "Tag", [](QObject *o) { return IsWidget(o) || Is<QAction>(o) || Is<QTimer>(o); },
        [](QObject *o) -> QVariant { return o->property("Tag").toString(); },
        [](QObject *o, const QVariant &v) { o->setProperty("Tag", Conv<QString>(v)); }));
    t.push_back(Prop(
        "Caption", HasCaption, [](QObject *o) -> QVariant { return CaptionOf(o); }, SetCaption));
    t.push_back(Prop(
        "Text", HasText, [](QObject *o) -> QVariant { return TextOf(o); }, SetText));
    t.push_back(Prop(
        "ToolTipText", [](QObject *o) { return IsWidget(o) || Is<QAction>(o); },
        [](QObject *o) -> QVariant {
            // An action without a tip of its own answers with one that Qt makes from its text.
            if (auto *a = qobject_cast<QAction *>(o))
                return a->toolTip();
            return W(o)->toolTip();
        },
        [](QObject *o, const QVariant &v) {
            if (auto *a = qobject_cast<QAction *>(o))
                a->setToolTip(Conv<QString>(v));
            else
                W(o)->setToolTip(Conv<QString>(v));
        }));
    t.push_back(Prop(
        "Checked", [](QObject *o) { return Is<QAction>(o) || Is<QAbstractButton>(o); },
        [](QObject *o) -> QVariant {
            if (auto *a = qobject_cast<QAction *>(o))
                return a->isChecked();
            return static_cast<QAbstractButton *>(o)->isChecked();
        },
        [](QObject *o, const QVariant &v) {
            const bool b = Conv<bool>(v);
            if (auto *a = qobject_cast<QAction *>(o)) {
                // True makes the item checkable first, since only a checkable action shows a mark.
                // False leaves that ability as it was, so clearing a plain menu item does not turn
                // it into a checkable one.
                a->setCheckable(a->isCheckable() || b);
                a->setChecked(b);
            } else {
                auto *btn = static_cast<QAbstractButton *>(o);
                // This has to come before setChecked(), which a button that is not checkable
                // ignores. It also gives a plain button the Value property, as HasValue asks for
                // isCheckable().
                btn->setCheckable(btn->isCheckable() || b);
                btn->setChecked(b);
            }
        }));
    // Applies only to an object whose name carries an array index; a negative answer means that it
    // has none.
    t.push_back(Prop(
        "Index", [](QObject *o) { return ArrayIndexOf(o->objectName()) >= 0; },
        [](QObject *o) -> QVariant { return ArrayIndexOf(o->objectName()); }));
    t.push_back(Prop(
        "Name", [](QObject *o) { return IsWidget(o) || Is<QAction>(o) || Is<QTimer>(o); },
        [](QObject *o) -> QVariant { return ArrayNameOf(o->objectName()); }));
    t.push_back(Prop(
        "hWnd", IsWidget, [](QObject *o) -> QVariant {
            QWidget *w = W(o);
            // winId() would force a child to become a native window of its own. effectiveWinId()
            // gives the handle of the nearest native parent instead, so several controls of one
            // window can share a handle.
            return qint32(w->isWindow() ? w->winId() : w->effectiveWinId());
        }));
}

void AddLookMembers(std::vector<Member> &t)
{
    // Colours: the text and the background of the control.
    t.push_back(Prop(
        "ForeColor", IsWidget,
        [](QObject *o) -> QVariant { return ToOle(W(o)->palette().color(W(o)->foregroundRole())); },
        [](QObject *o, const QVariant &v) {
            // The palette is copied and only the role this widget draws its text with is changed,
            // so its other colours remain.
            QWidget *w = W(o);
            QPalette p = w->palette();
            p.setColor(w->foregroundRole(), OleColorToQColor(Conv<qint32>(v)));
            w->setPalette(p);
        }));
    t.push_back(Prop(
        "BackColor", IsWidget,
        [](QObject *o) -> QVariant { return ToOle(W(o)->palette().color(W(o)->backgroundRole())); },
        [](QObject *o, const QVariant &v) {
            QWidget *w = W(o);
            QPalette p = w->palette();
            p.setColor(w->backgroundRole(), OleColorToQColor(Conv<qint32>(v)));
            w->setPalette(p);
            // A child widget does not normally paint its own background and lets the parent show
            // through, so without this the new colour might not appear.
            w->setAutoFillBackground(true);
        }));
    t.push_back(Prop(
        "FontName", IsWidget, [](QObject *o) -> QVariant { return W(o)->font().family(); },
        [](QObject *o, const QVariant &v) { ChangeFont(o, [&](QFont &f) { f.setFamily(Conv<QString>(v)); }); }));
    // A font whose size was set in pixels has no point size, and Qt then gives -1.
    t.push_back(Prop(
        "FontSize", IsWidget, [](QObject *o) -> QVariant { return float(W(o)->font().pointSizeF()); },
        [](QObject *o, const QVariant &v) {
            const double pt = Conv<double>(v);
            // The test is written as a negation so that a value that is not a number fails it too.
            // 0 is refused and 2048 is still taken.
            if (!(pt > 0 && pt <= 2048))
                throw Err(380, "Invalid property value", QStringLiteral("FontSize"));
            ChangeFont(o, [&](QFont &f) { f.setPointSizeF(pt); });
        }));
    // Qt calls each weight above medium bold, so a semi-bold font also reads as true.
    t.push_back(Prop(
        "FontBold", IsWidget, [](QObject *o) -> QVariant { return W(o)->font().bold(); },
        [](QObject *o, const QVariant &v) { ChangeFont(o, [&](QFont &f) { f.setBold(Conv<bool>(v)); }); }));
    t.push_back(Prop(
        "FontItalic", IsWidget, [](QObject *o) -> QVariant { return W(o)->font().italic(); },
        [](QObject *o, const QVariant &v) { ChangeFont(o, [&](QFont &f) { f.setItalic(Conv<bool>(v)); }); }));
    t.push_back(Prop(
        "FontUnderline", IsWidget, [](QObject *o) -> QVariant { return W(o)->font().underline(); },
        [](QObject *o, const QVariant &v) { ChangeFont(o, [&](QFont &f) { f.setUnderline(Conv<bool>(v)); }); }));
    t.push_back(Prop(
        "FontStrikethru", IsWidget, [](QObject *o) -> QVariant { return W(o)->font().strikeOut(); },
        [](QObject *o, const QVariant &v) { ChangeFont(o, [&](QFont &f) { f.setStrikeOut(Conv<bool>(v)); }); }));
}

void AddWindowMembers(std::vector<Member> &t)
{
    // Windows.
    t.push_back(Prop(
        "WindowState", IsWindow,
        [](QObject *o) -> QVariant {
            const Qt::WindowStates s = W(o)->windowState();
            // A window minimised while maximised can carry both flags, so minimised is tested
            // first and such a window reads as 1.
            return int(s & Qt::WindowMinimized ? 1 : s & Qt::WindowMaximized ? 2 : 0);
        },
        [](QObject *o, const QVariant &v) {
            const int s = Conv<int>(v);
            if (s < 0 || s > 2)
                throw Err(380, "Invalid property value", QStringLiteral("WindowState"));
            QWidget *w = W(o);
            // Only these two flags are cleared, so others, such as the active one, are carried
            // over. State 0 adds nothing back and so restores the normal size.
            Qt::WindowStates st = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
            if (s == 1) st |= Qt::WindowMinimized;
            if (s == 2) st |= Qt::WindowMaximized;
            w->setWindowState(st);
        }));
    t.push_back(Prop(
        "Controls", IsWindow, [](QObject *o) -> QVariant {
            // An existing collection is looked for first, so that it is used again instead of a
            // second one being made. Only direct children count, so one that belongs to a window
            // nested deeper is not taken by mistake.
            ControlCollection *c = o->findChild<ControlCollection *>(QString(), Qt::FindDirectChildrenOnly);
            if (!c)
                c = new ControlCollection(o);
            // Wrapped as a plain QObject pointer. The variant does not own the collection.
            return QVariant::fromValue<QObject *>(c);
        }));
}

void AddControlMethods(std::vector<Member> &t)
{
    // Methods of every control.
    t.push_back(Method(
        "Move", IsWidget,
        [](QObject *o, const QVariantList &a) -> QVariant {
            QWidget *w = W(o);
            // Starts from the present place and size, so parts that are left out stay as they are.
            // All changes are gathered in one rectangle and applied together at the end.
            QRect r = Outer(w);
            r.moveLeft(ToPixels(Conv<double>(a[0])));
            // An argument skipped in the middle arrives as an invalid value and must not be
            // converted. A call with a left, a skipped top and a width moves the control sideways
            // and keeps its top and height.
            if (a.size() > 1 && a[1].isValid()) r.moveTop(ToPixels(Conv<double>(a[1])));
            if (a.size() > 2 && a[2].isValid()) r.setWidth(std::max(0, ToPixels(Conv<double>(a[2]))));
            if (a.size() > 3 && a[3].isValid()) r.setHeight(std::max(0, ToPixels(Conv<double>(a[3]))));
            SetOuter(w, r);
            return QVariant();
        },
        1, 4));
    t.push_back(Method(
        "ZOrder", IsWidget,
        [](QObject *o, const QVariantList &a) -> QVariant {
            // No argument counts as 0 and brings the control to the front. Any other number sends
            // it to the back.
            const int pos = a.isEmpty() ? 0 : Conv<int>(a[0]);
            if (pos == 0) W(o)->raise();
            else W(o)->lower();
            return QVariant();
        },
        0, 1));
    t.push_back(Method(
        "Refresh", IsWidget,
        [](QObject *o, const QVariantList &) -> QVariant {
            // update() only asks for a repaint, which happens once control returns to the event
            // loop, and several requests may be merged into one.
            W(o)->update();
            return QVariant();
        },
        0, 0));
    t.push_back(Method(
        "SetFocus", IsWidget,
        [](QObject *o, const QVariantList &) -> QVariant {
            // If the window is not active, the focus arrives once it becomes so. With this reason
            // a line edit does not select its whole text, as it would after the Tab key.
            W(o)->setFocus(Qt::OtherFocusReason);
            return QVariant();
        },
        0, 0));
}

} // namespace rf::face
