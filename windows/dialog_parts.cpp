/*
 * Builds the controls of the dialogs and corrects their sizes once the final texts are known. The
 * factory functions give each control a parent, which owns and deletes it, an object name to find
 * it by and a rectangle in pixels, which Tw can work out from twips. FitToText and FitTitle then
 * widen what the texts have outgrown, and neither makes anything smaller.
 */
#include "windows/dialog_parts.h"

#include <algorithm>

#include "controls/help_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace rf::dlg {

QRect Tw(int left, int top, int width, int height)
{
    // Integer division drops the remainder of each value on its own: 2895 twips give 193 pixels,
    // 1000 give 66.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QPushButton *Button(QWidget *parent, const char *name, const QString &text, const QRect &r)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    // A push button in a QDialog is otherwise auto-default and would answer Enter while it has the
    // focus; the dialogs choose that button with setDefault.
    b->setAutoDefault(false);
    return b;
}

QLabel *Label(QWidget *parent, const char *name, const QString &text, const QRect &r)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    return l;
}

void FitToText(QWidget *w)
{
    if (!w)
        return;
    auto *label = qobject_cast<QLabel *>(w);
    if (label && label->wordWrap()) {
        const int need = label->heightForWidth(label->width());
        if (need > label->height()) {
            const QWidget *parent = label->parentWidget();
            // A label at y 100 in a parent 150 high has room for 50: if its text needs 80 it gets
            // 50, and if it is already 60 high it stays at 60.
            const int room = parent && !label->isWindow() ? parent->height() - label->y() : need;
            label->resize(label->width(), std::max(label->height(), std::min(need, room)));
        }
        return;
    }
    const int need = w->sizeHint().width();
    if (need <= w->width())
        return;
    w->resize(need, w->height());
    // The frames and the window round it widen where the text reaches past
    // them, keeping the designed margin on the right (8 pixels at least).
    QWidget *child = w;
    // Works outward from the control. One at x 16 that is now 200 wide needs 16 + 200 + 8 = 224,
    // so a parent 209 wide grows by 15, and that parent is then measured in its own parent. The
    // climb ends at the first parent with room, because nothing further out has changed, or at the
    // window, so that its owner is not widened.
    for (QWidget *p = w->parentWidget(); p && !child->isWindow(); child = p, p = p->parentWidget()) {
        const int margin = 8;
        const int right = child->x() + child->width() + margin;
        if (right <= p->width())
            break;
        const int grow = right - p->width();
        // Equal limits mean a fixed width, which would hold back a plain resize; setFixedWidth
        // moves both limits along.
        if (p->isWindow() && p->minimumWidth() == p->maximumWidth())
            p->setFixedWidth(p->width() + grow);
        else
            p->resize(p->width() + grow, p->height());
    }
}

int FitTitle(QWidget *window)
{
    if (!window || !window->isWindow())
        return 0;
    // The frame draws the title in a bold face of about the program's size
    // and keeps room for its icon and buttons.
    constexpr int kFrameRoom = 112;
    QFont bold = QApplication::font();
    bold.setBold(true);
    // A title 180 pixels wide needs 180 + 112 = 292, so a window of 267 grows by 25.
    const int need = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + kFrameRoom;
    const int grow = need - window->width();
    if (grow <= 0)
        return 0;
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(need);
    else
        window->resize(need, window->height());
    return grow;
}

QCheckBox *Check(QWidget *parent, const char *name, const QString &text, const QRect &r)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(r);
    return c;
}

QRadioButton *Option(QWidget *parent, const QString &name, const QString &text, const QRect &r)
{
    auto *o = new QRadioButton(text, parent);
    o->setObjectName(name);
    o->setGeometry(r);
    return o;
}

QLineEdit *Edit(QWidget *parent, const char *name, const QString &text, const QRect &r)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(r);
    return e;
}

hP *HelpButton(QWidget *parent, const QRect &r, bool enabled, bool eMenu)
{
    auto *b = new hP(parent, eMenu);
    b->setObjectName(QStringLiteral("hp1"));
    b->setGeometry(QRect(r.topLeft(), QSize(375 / 15, 375 / 15)));
    b->setEnabled(enabled);
    return b;
}

bool ShowTabFrame(std::span<QFrame *const> frames, int tab)
{
    // Refused before a frame is touched, so a wrong number leaves the present tab in view.
    if (tab < 1 || tab > int(frames.size()))
        return false;
    // The pages let the tab body show through, so only the one in front
    // is shown.
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i]->setVisible(int(i) == tab - 1);
    frames[size_t(tab - 1)]->raise();
    return true;
}

double ParseNumber(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    bool good = false;
    // The order matters for text that both locales can read: the regional meaning wins. Empty text
    // fails in both.
    double v = QLocale::system().toDouble(t, &good);
    if (!good)
        v = QLocale::c().toDouble(t, &good);
    // A caller that passes null for `ok` cannot tell a typed 0 from text that is no number, as
    // both return 0.
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

} // namespace rf::dlg
