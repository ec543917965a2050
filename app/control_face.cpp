#include "app/control_face.h"

#include "app/box_control.h"
#include "app/main_window.h"
#include "app/page_widget.h"
#include "graphics/cont.h"
#include "graphics/surface.h"
#include "controls/item_list.h"
#include "model/common_color.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <functional>
#include <vector>

namespace rf {

namespace {

DispatchError Err(int number, const char *text, const QString &name)
{
    return DispatchError(number, QString::fromLatin1(text), name);
}

template <typename T> T Conv(const QVariant &v)
{
    return Dispatch::convert(v, QMetaType::fromType<T>()).template value<T>();
}

// ---- geometry in twips -------------------------------------------------

// Pixels a twips value stands for: 15 a pixel, halves to even.
int ToPixels(double twips)
{
    const double px = std::nearbyint(twips / kTwipsPerPixel);
    if (!(px >= -1e7 && px <= 1e7))
        throw Err(6, "Overflow", QString());
    return int(px);
}

double ToTwips(int px)
{
    return double(px) * kTwipsPerPixel;
}

// The outer rectangle of a window, the geometry in its parent of a child.
QRect Outer(const QWidget *w)
{
    return w->isWindow() ? w->frameGeometry() : w->geometry();
}

void SetOuter(QWidget *w, const QRect &r)
{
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

// ---- colours --------------------------------------------------------------

qint32 ToOle(const QColor &c)
{
    return qint32(common::ToOleColor(c));
}

// ---- members --------------------------------------------------------------

using Getter = std::function<QVariant(QObject *)>;
using Setter = std::function<void(QObject *, const QVariant &)>;
using Caller = std::function<QVariant(QObject *, const QVariantList &)>;

struct Member
{
    const char *name;
    std::function<bool(QObject *)> applies;
    Getter get;    // property read
    Setter set;    // property write
    Caller call;   // method
    int minArgs = 0;
    int maxArgs = 0;
};

template <typename T> bool Is(QObject *o)
{
    return qobject_cast<T *>(o) != nullptr;
}

QWidget *W(QObject *o)
{
    return qobject_cast<QWidget *>(o);
}

bool IsWidget(QObject *o)
{
    return W(o) != nullptr;
}

bool IsWindow(QObject *o)
{
    const QWidget *w = W(o);
    return w && w->isWindow();
}

bool IsListLike(QObject *o)
{
    return Is<QComboBox>(o) || Is<QListWidget>(o) || Is<rf::ItemList>(o);
}

bool HasValue(QObject *o)
{
    return Is<QAbstractSlider>(o) || Is<QProgressBar>(o)
        || (Is<QAbstractButton>(o) && static_cast<QAbstractButton *>(o)->isCheckable());
}

bool HasText(QObject *o)
{
    return Is<QLineEdit>(o) || Is<QTextEdit>(o) || Is<QPlainTextEdit>(o) || IsListLike(o);
}

bool HasCaption(QObject *o)
{
    return IsWindow(o) || Is<QAbstractButton>(o) || Is<QLabel>(o) || Is<QGroupBox>(o)
        || Is<QAction>(o) || Is<QMenu>(o);
}

PageWidget *Page(QObject *o)
{
    return qobject_cast<PageWidget *>(o);
}

// The screen surface over the page `cont`, from the main window it lies in.
clsCont *PageSurface(QObject *o)
{
    PageWidget *page = Page(o);
    Form1 *form = page ? qobject_cast<Form1 *>(page->window()) : nullptr;
    return form ? form->cCont() : nullptr;
}

int ArrayIndexOf(const QString &objectName)
{
    static const QRegularExpression re(QStringLiteral("^.*\\((-?\\d+)\\)$"));
    const QRegularExpressionMatch m = re.match(objectName);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString ArrayNameOf(const QString &objectName)
{
    const int p = objectName.indexOf(QLatin1Char('('));
    return p >= 0 && objectName.endsWith(QLatin1Char(')')) ? objectName.left(p) : objectName;
}

// Elements "name(i)" among the descendants of `owner`.
std::vector<std::pair<int, QObject *>> ArrayElements(QObject *owner, const QString &name)
{
    std::vector<std::pair<int, QObject *>> out;
    if (!owner)
        return out;
    const QString prefix = name + QLatin1Char('(');
    for (QObject *o : owner->findChildren<QObject *>()) {
        const QString n = o->objectName();
        if (!n.startsWith(prefix, Qt::CaseInsensitive) || !n.endsWith(QLatin1Char(')')))
            continue;
        bool ok = false;
        const int i = n.mid(prefix.size(), n.size() - prefix.size() - 1).toInt(&ok);
        if (ok)
            out.emplace_back(i, o);
    }
    return out;
}

// ---- value and text per widget kind ----------------------------------------

QVariant ValueOf(QObject *o)
{
    if (auto *s = qobject_cast<QAbstractSlider *>(o))
        return s->value();
    if (auto *p = qobject_cast<QProgressBar *>(o))
        return p->value();
    if (auto *c = qobject_cast<QCheckBox *>(o))
        return int(c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0);
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        return b->isChecked();
    return QVariant();
}

void SetValue(QObject *o, const QVariant &v)
{
    if (auto *s = qobject_cast<QAbstractSlider *>(o)) {
        const int x = Conv<int>(v);
        if (x < s->minimum() || x > s->maximum())
            throw Err(380, "Invalid property value", QStringLiteral("Value"));
        s->setValue(x);
    } else if (auto *p = qobject_cast<QProgressBar *>(o)) {
        p->setValue(Conv<int>(v));
    } else if (auto *c = qobject_cast<QCheckBox *>(o)) {
        const int x = Conv<int>(v);
        c->setCheckState(x == 1 ? Qt::Checked : x == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
        b->setChecked(Conv<bool>(v));
    }
}

// The list box members' view of the three kinds of list reached by name: a
// combo box, a list view (the windows' visible lists) and the program's
// plain list of texts (the hidden ones). The kind is told once here.
class ListBox
{
public:
    explicit ListBox(QObject *o)
        : m_combo(qobject_cast<QComboBox *>(o)), m_items(qobject_cast<rf::ItemList *>(o)),
          m_view(m_combo || m_items ? nullptr : qobject_cast<QListWidget *>(o))
    {
    }

    int count() const { return m_combo ? m_combo->count() : m_items ? m_items->count() : m_view->count(); }
    bool has(int i) const { return i >= 0 && i < count(); }
    int row() const
    {
        return m_combo ? m_combo->currentIndex() : m_items ? m_items->currentRow() : m_view->currentRow();
    }
    void setRow(int i)
    {
        if (m_combo) m_combo->setCurrentIndex(i);
        else if (m_items) m_items->setCurrentRow(i);
        else m_view->setCurrentRow(i);
    }
    // "" for a row that is not there.
    QString text(int i) const
    {
        if (!has(i))
            return QString();
        return m_combo ? m_combo->itemText(i) : m_items ? m_items->text(i) : m_view->item(i)->text();
    }
    void setText(int i, const QString &text)
    {
        if (m_combo) m_combo->setItemText(i, text);
        else if (m_items) m_items->setText(i, text);
        else m_view->item(i)->setText(text);
    }
    void insert(int at, const QString &text)
    {
        if (m_combo) m_combo->insertItem(at, text);
        else if (m_items) m_items->insertItem(at, text);
        else m_view->insertItem(at, text);
    }
    void remove(int i)
    {
        if (m_combo) m_combo->removeItem(i);
        else if (m_items) m_items->removeItem(i);
        else delete m_view->takeItem(i);
    }
    void clear()
    {
        if (m_combo) m_combo->clear();
        else if (m_items) m_items->clear();
        else m_view->clear();
    }

private:
    QComboBox *m_combo;
    rf::ItemList *m_items;
    QListWidget *m_view;
};

QString TextOf(QObject *o)
{
    if (auto *e = qobject_cast<QLineEdit *>(o))
        return e->text();
    if (auto *t = qobject_cast<QTextEdit *>(o))
        return t->toPlainText();
    if (auto *t = qobject_cast<QPlainTextEdit *>(o))
        return t->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(o))
        return c->currentText();
    if (IsListLike(o)) {
        const ListBox list(o);
        return list.text(list.row());
    }
    return QString();
}

void SetText(QObject *o, const QVariant &v)
{
    const QString t = Conv<QString>(v);
    if (auto *e = qobject_cast<QLineEdit *>(o))
        e->setText(t);
    else if (auto *te = qobject_cast<QTextEdit *>(o))
        te->setPlainText(t);
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(o))
        pe->setPlainText(t);
    else if (auto *c = qobject_cast<QComboBox *>(o)) {
        if (c->isEditable()) {
            c->setEditText(t);
        } else {
            const int i = c->findText(t);
            if (i < 0)
                throw Err(383, "Set not supported (read-only property)", QStringLiteral("Text"));
            c->setCurrentIndex(i);
        }
    } else {
        throw Err(383, "Set not supported (read-only property)", QStringLiteral("Text"));
    }
}

QString CaptionOf(QObject *o)
{
    if (auto *a = qobject_cast<QAction *>(o))
        return a->text();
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

// ---- the page's drawing --------------------------------------------------

// The page's raster mode of the pen, 1 to 16 (13 copy pen).
int DrawModeOf(QObject *o)
{
    const QVariant v = o->property("rfDrawMode");
    return v.isValid() ? v.toInt() : 13;
}

// The binary raster operations 1..16 as composition modes; nullopt for
// 11 (no operation), 1 and 16 draw black and white.
std::optional<QPainter::CompositionMode> RasterMode(int mode)
{
    switch (mode) {
    case 2: return QPainter::RasterOp_NotSourceAndNotDestination;  // not merge pen
    case 3: return QPainter::RasterOp_NotSourceAndDestination;     // mask not pen
    case 4: return QPainter::RasterOp_NotSource;                   // not copy pen
    case 5: return QPainter::RasterOp_SourceAndNotDestination;     // mask pen not
    case 6: return QPainter::RasterOp_NotDestination;              // invert
    case 7: return QPainter::RasterOp_SourceXorDestination;        // xor pen
    case 8: return QPainter::RasterOp_NotSourceOrNotDestination;   // not mask pen
    case 9: return QPainter::RasterOp_SourceAndDestination;        // mask pen
    case 10: return QPainter::RasterOp_NotSourceXorDestination;    // not xor pen
    case 12: return QPainter::RasterOp_NotSourceOrDestination;     // merge not pen
    case 14: return QPainter::RasterOp_SourceOrNotDestination;     // merge pen not
    case 15: return QPainter::RasterOp_SourceOrDestination;        // merge pen
    default: return QPainter::CompositionMode_SourceOver;          // 1, 13, 16
    }
}

// Draws with the page's pen in a raster mode other than copy pen (the
// screen surface draws in copy-pen mode only).
void DrawRaster(PageWidget *page, clsCont &s, const std::function<void(QPainter &, const QPen &)> &draw)
{
    const int mode = DrawModeOf(page);
    if (mode == 11)
        return;
    QImage &img = page->Image();
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32
        && img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    p.setCompositionMode(*RasterMode(mode));
    QColor c = OleColorToQColor(s.ForeColor());
    if (mode == 1)
        c = Qt::black;
    else if (mode == 16)
        c = Qt::white;
    QPen pen(c, s.DrawWidth());
    draw(p, pen);
}

QVariant PageLine(QObject *o, const QVariantList &a)
{
    PageWidget *page = Page(o);
    clsCont *s = PageSurface(o);
    if (!s)
        throw Err(91, "Object variable or With block variable not set", QStringLiteral("Line"));
    const float x1 = Conv<float>(a[0]), y1 = Conv<float>(a[1]), x2 = Conv<float>(a[2]),
                y2 = Conv<float>(a[3]);
    const qint32 color = a.size() > 4 && a[4].isValid() ? Conv<qint32>(a[4]) : s->ForeColor();
    const QString style = a.size() > 5 ? Conv<QString>(a[5]).toUpper() : QString();
    if (!style.isEmpty() && style != QLatin1String("B") && style != QLatin1String("BF"))
        throw Err(5, "Invalid procedure call or argument", QStringLiteral("Line"));
    if (DrawModeOf(page) == 13) {
        s->DLine(x1, y1, x2, y2, color, style);
    } else {
        DrawRaster(page, *s, [&](QPainter &p, QPen pen) {
            pen.setColor(DrawModeOf(page) == 1 || DrawModeOf(page) == 16 ? pen.color() : OleColorToQColor(color));
            p.setPen(pen);
            const QPointF a1(x1 / kTwipsPerPixel, y1 / kTwipsPerPixel), a2(x2 / kTwipsPerPixel, y2 / kTwipsPerPixel);
            if (style == QLatin1String("BF"))
                p.fillRect(QRectF(a1, a2).normalized(), pen.color());
            else if (style == QLatin1String("B"))
                p.drawRect(QRectF(a1, a2).normalized());
            else
                p.drawLine(a1, a2);
        });
        s->setCurrentX(x2);
        s->setCurrentY(y2);
    }
    page->update();
    return QVariant();
}

QVariant PageCircle(QObject *o, const QVariantList &a)
{
    PageWidget *page = Page(o);
    clsCont *s = PageSurface(o);
    if (!s)
        throw Err(91, "Object variable or With block variable not set", QStringLiteral("Circle"));
    const float x = Conv<float>(a[0]), y = Conv<float>(a[1]), r = Conv<float>(a[2]);
    const qint32 color = a.size() > 3 && a[3].isValid() ? Conv<qint32>(a[3]) : s->ForeColor();
    auto opt = [&](int i) -> std::optional<double> {
        if (a.size() <= i || !a[i].isValid())
            return std::nullopt;
        return Conv<double>(a[i]);
    };
    if (DrawModeOf(page) == 13) {
        s->DCircle(x, y, r, color, opt(4), opt(5), opt(6));
    } else {
        DrawRaster(page, *s, [&](QPainter &p, QPen pen) {
            pen.setColor(DrawModeOf(page) == 1 || DrawModeOf(page) == 16 ? pen.color() : OleColorToQColor(color));
            p.setPen(pen);
            const double rp = r / kTwipsPerPixel;
            p.drawEllipse(QPointF(x / kTwipsPerPixel, y / kTwipsPerPixel), rp, rp);
        });
    }
    page->update();
    return QVariant();
}

QVariant PagePSet(QObject *o, const QVariantList &a)
{
    PageWidget *page = Page(o);
    clsCont *s = PageSurface(o);
    if (!s)
        throw Err(91, "Object variable or With block variable not set", QStringLiteral("PSet"));
    const float x = Conv<float>(a[0]), y = Conv<float>(a[1]);
    const qint32 color = a.size() > 2 && a[2].isValid() ? Conv<qint32>(a[2]) : s->ForeColor();
    DrawRaster(page, *s, [&](QPainter &p, QPen pen) {
        if (DrawModeOf(page) == 13)
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        pen.setColor(DrawModeOf(page) == 1 || DrawModeOf(page) == 16 ? pen.color() : OleColorToQColor(color));
        p.setPen(pen);
        p.drawPoint(QPointF(x / kTwipsPerPixel, y / kTwipsPerPixel));
    });
    s->setCurrentX(x);
    s->setCurrentY(y);
    page->update();
    return QVariant();
}

// A member of the screen surface read and written through the page.
template <typename T>
Member SurfaceMember(const char *name, T (clsSurface::*get)() const, void (clsSurface::*set)(T))
{
    Member m{name, [](QObject *o) { return Page(o) != nullptr; }, {}, {}, {}, 0, 0};
    m.get = [get, name](QObject *o) -> QVariant {
        clsCont *s = PageSurface(o);
        if (!s)
            throw Err(91, "Object variable or With block variable not set", QString::fromLatin1(name));
        return QVariant::fromValue((s->*get)());
    };
    m.set = [set, name](QObject *o, const QVariant &v) {
        clsCont *s = PageSurface(o);
        if (!s)
            throw Err(91, "Object variable or With block variable not set", QString::fromLatin1(name));
        (s->*set)(Conv<T>(v));
    };
    return m;
}

// ---- the table ------------------------------------------------------------

Member Prop(const char *name, std::function<bool(QObject *)> applies, Getter get, Setter set = {})
{
    return Member{name, std::move(applies), std::move(get), std::move(set), {}, 0, 0};
}

Member Method(const char *name, std::function<bool(QObject *)> applies, Caller call, int minArgs,
              int maxArgs)
{
    return Member{name, std::move(applies), {}, {}, std::move(call), minArgs, maxArgs};
}

// The widget's font, changed by `f` and given back.
template <typename F> void ChangeFont(QObject *o, F &&f)
{
    QWidget *w = W(o);
    QFont font = w->font();
    f(font);
    w->setFont(font);
}

std::vector<Member> BuildMembers()
{
    std::vector<Member> t;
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
                QRect r = Outer(w);
                const int px = ToPixels(Conv<double>(v));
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
            QWidget *w = W(o);
            if (auto *mw = qobject_cast<QMainWindow *>(w); mw && mw->centralWidget())
                w = mw->centralWidget();
            return ToTwips(w->contentsRect().width());
        }));
    t.push_back(Prop(
        "ScaleHeight", IsWidget, [](QObject *o) -> QVariant {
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
            if (auto *b = qobject_cast<QAbstractButton *>(o))
                return b->icon().isNull() ? QPixmap() : b->icon().pixmap(b->iconSize());
            return static_cast<QLabel *>(o)->pixmap();
        },
        [](QObject *o, const QVariant &v) {
            QPixmap pic;
            const int id = v.metaType().id();
            if (id == QMetaType::QPixmap)
                pic = v.value<QPixmap>();
            else if (id == QMetaType::QImage)
                pic = QPixmap::fromImage(v.value<QImage>());
            else if (id == QMetaType::QIcon) {
                const QIcon icon = v.value<QIcon>();
                const QList<QSize> sizes = icon.availableSizes();
                pic = icon.pixmap(sizes.isEmpty() ? QSize(16, 16) : sizes.first());
            } else if (v.isValid() && id != QMetaType::Nullptr)
                throw Err(13, "Type mismatch", QStringLiteral("Picture"));
            if (auto *b = qobject_cast<QAbstractButton *>(o))
                b->setIcon(pic.isNull() ? QIcon() : QIcon(pic));
            else
                static_cast<QLabel *>(o)->setPixmap(pic);
        }));

    // Visible and Enabled: the control's own setting (a menu item's, a
    // timer's running state).
    auto visibleApplies = [](QObject *o) { return IsWidget(o) || Is<QAction>(o); };
    t.push_back(Prop(
        "Visible", visibleApplies,
        [](QObject *o) -> QVariant {
            if (auto *a = qobject_cast<QAction *>(o))
                return a->isVisible();
            if (auto *m = qobject_cast<QMenu *>(o))
                return m->menuAction()->isVisible();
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
            if (auto *tm = qobject_cast<QTimer *>(o))
                return tm->isActive();
            if (auto *m = qobject_cast<QMenu *>(o))
                return m->menuAction()->isEnabled();
            return W(o)->isEnabled();
        },
        [](QObject *o, const QVariant &v) {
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
            tm->setInterval(ms);
            // An interval of 0 stops the timer.
            if (ms == 0)
                tm->stop();
        }));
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
                a->setCheckable(a->isCheckable() || b);
                a->setChecked(b);
            } else {
                auto *btn = static_cast<QAbstractButton *>(o);
                btn->setCheckable(btn->isCheckable() || b);
                btn->setChecked(b);
            }
        }));
    t.push_back(Prop(
        "Index", [](QObject *o) { return ArrayIndexOf(o->objectName()) >= 0; },
        [](QObject *o) -> QVariant { return ArrayIndexOf(o->objectName()); }));
    t.push_back(Prop(
        "Name", [](QObject *o) { return IsWidget(o) || Is<QAction>(o) || Is<QTimer>(o); },
        [](QObject *o) -> QVariant { return ArrayNameOf(o->objectName()); }));
    t.push_back(Prop(
        "hWnd", IsWidget, [](QObject *o) -> QVariant {
            QWidget *w = W(o);
            return qint32(w->isWindow() ? w->winId() : w->effectiveWinId());
        }));

    // Colours: the text and the background of the control.
    t.push_back(Prop(
        "ForeColor", IsWidget,
        [](QObject *o) -> QVariant { return ToOle(W(o)->palette().color(W(o)->foregroundRole())); },
        [](QObject *o, const QVariant &v) {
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
            w->setAutoFillBackground(true);
        }));
    t.push_back(Prop(
        "FontName", IsWidget, [](QObject *o) -> QVariant { return W(o)->font().family(); },
        [](QObject *o, const QVariant &v) { ChangeFont(o, [&](QFont &f) { f.setFamily(Conv<QString>(v)); }); }));
    t.push_back(Prop(
        "FontSize", IsWidget, [](QObject *o) -> QVariant { return float(W(o)->font().pointSizeF()); },
        [](QObject *o, const QVariant &v) {
            const double pt = Conv<double>(v);
            if (!(pt > 0 && pt <= 2048))
                throw Err(380, "Invalid property value", QStringLiteral("FontSize"));
            ChangeFont(o, [&](QFont &f) { f.setPointSizeF(pt); });
        }));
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

    // Windows.
    t.push_back(Prop(
        "WindowState", IsWindow,
        [](QObject *o) -> QVariant {
            const Qt::WindowStates s = W(o)->windowState();
            return int(s & Qt::WindowMinimized ? 1 : s & Qt::WindowMaximized ? 2 : 0);
        },
        [](QObject *o, const QVariant &v) {
            const int s = Conv<int>(v);
            if (s < 0 || s > 2)
                throw Err(380, "Invalid property value", QStringLiteral("WindowState"));
            QWidget *w = W(o);
            Qt::WindowStates st = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
            if (s == 1) st |= Qt::WindowMinimized;
            if (s == 2) st |= Qt::WindowMaximized;
            w->setWindowState(st);
        }));
    t.push_back(Prop(
        "Controls", IsWindow, [](QObject *o) -> QVariant {
            ControlCollection *c = o->findChild<ControlCollection *>(QString(), Qt::FindDirectChildrenOnly);
            if (!c)
                c = new ControlCollection(o);
            return QVariant::fromValue<QObject *>(c);
        }));

    // Values of scroll bars, progress bars, check boxes and option buttons.
    t.push_back(Prop("Value", HasValue, ValueOf, SetValue));
    auto rangeApplies = [](QObject *o) { return Is<QAbstractSlider>(o) || Is<QProgressBar>(o); };
    t.push_back(Prop(
        "Min", rangeApplies,
        [](QObject *o) -> QVariant {
            if (auto *s = qobject_cast<QAbstractSlider *>(o)) return s->minimum();
            return static_cast<QProgressBar *>(o)->minimum();
        },
        [](QObject *o, const QVariant &v) {
            if (auto *s = qobject_cast<QAbstractSlider *>(o)) s->setMinimum(Conv<int>(v));
            else static_cast<QProgressBar *>(o)->setMinimum(Conv<int>(v));
        }));
    t.push_back(Prop(
        "Max", rangeApplies,
        [](QObject *o) -> QVariant {
            if (auto *s = qobject_cast<QAbstractSlider *>(o)) return s->maximum();
            return static_cast<QProgressBar *>(o)->maximum();
        },
        [](QObject *o, const QVariant &v) {
            if (auto *s = qobject_cast<QAbstractSlider *>(o)) s->setMaximum(Conv<int>(v));
            else static_cast<QProgressBar *>(o)->setMaximum(Conv<int>(v));
        }));
    auto isSlider = [](QObject *o) { return Is<QAbstractSlider>(o); };
    t.push_back(Prop(
        "SmallChange", isSlider,
        [](QObject *o) -> QVariant { return static_cast<QAbstractSlider *>(o)->singleStep(); },
        [](QObject *o, const QVariant &v) {
            const int x = Conv<int>(v);
            if (x < 1)
                throw Err(380, "Invalid property value", QStringLiteral("SmallChange"));
            static_cast<QAbstractSlider *>(o)->setSingleStep(x);
        }));
    t.push_back(Prop(
        "LargeChange", isSlider,
        [](QObject *o) -> QVariant { return static_cast<QAbstractSlider *>(o)->pageStep(); },
        [](QObject *o, const QVariant &v) {
            const int x = Conv<int>(v);
            if (x < 1)
                throw Err(380, "Invalid property value", QStringLiteral("LargeChange"));
            static_cast<QAbstractSlider *>(o)->setPageStep(x);
        }));

    // Text boxes.
    auto isEdit = [](QObject *o) { return Is<QLineEdit>(o) || Is<QTextEdit>(o) || Is<QPlainTextEdit>(o); };
    t.push_back(Prop(
        "Locked", isEdit,
        [](QObject *o) -> QVariant {
            if (auto *e = qobject_cast<QLineEdit *>(o)) return e->isReadOnly();
            if (auto *e = qobject_cast<QTextEdit *>(o)) return e->isReadOnly();
            return static_cast<QPlainTextEdit *>(o)->isReadOnly();
        },
        [](QObject *o, const QVariant &v) {
            const bool b = Conv<bool>(v);
            if (auto *e = qobject_cast<QLineEdit *>(o)) e->setReadOnly(b);
            else if (auto *e2 = qobject_cast<QTextEdit *>(o)) e2->setReadOnly(b);
            else static_cast<QPlainTextEdit *>(o)->setReadOnly(b);
        }));
    t.push_back(Prop(
        "SelStart", [](QObject *o) { return Is<QLineEdit>(o); },
        [](QObject *o) -> QVariant {
            auto *e = static_cast<QLineEdit *>(o);
            return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        },
        [](QObject *o, const QVariant &v) { static_cast<QLineEdit *>(o)->setCursorPosition(Conv<int>(v)); }));
    t.push_back(Prop(
        "SelLength", [](QObject *o) { return Is<QLineEdit>(o); },
        [](QObject *o) -> QVariant { return static_cast<QLineEdit *>(o)->selectedText().size(); },
        [](QObject *o, const QVariant &v) {
            auto *e = static_cast<QLineEdit *>(o);
            const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            e->setSelection(start, Conv<int>(v));
        }));
    t.push_back(Prop(
        "SelText", [](QObject *o) { return Is<QLineEdit>(o); },
        [](QObject *o) -> QVariant { return static_cast<QLineEdit *>(o)->selectedText(); },
        [](QObject *o, const QVariant &v) { static_cast<QLineEdit *>(o)->insert(Conv<QString>(v)); }));

    // Lists.
    t.push_back(Prop(
        "ListCount", IsListLike, [](QObject *o) -> QVariant { return ListBox(o).count(); }));
    t.push_back(Prop(
        "ListIndex", IsListLike,
        [](QObject *o) -> QVariant { return ListBox(o).row(); },
        [](QObject *o, const QVariant &v) {
            const int i = Conv<int>(v);
            ListBox list(o);
            if (i < -1 || i >= list.count())
                throw Err(380, "Invalid property value", QStringLiteral("ListIndex"));
            list.setRow(i);
        }));
    // List(i) reads item i; List(i, text) replaces it.
    t.push_back(Method(
        "List", IsListLike,
        [](QObject *o, const QVariantList &a) -> QVariant {
            const int i = Conv<int>(a[0]);
            ListBox list(o);
            if (a.size() == 1)
                return list.text(i);
            if (!list.has(i))
                throw Err(381, "Invalid property array index", QStringLiteral("List"));
            list.setText(i, Conv<QString>(a[1]));
            return QVariant();
        },
        1, 2));
    t.push_back(Method(
        "AddItem", IsListLike,
        [](QObject *o, const QVariantList &a) -> QVariant {
            const QString text = Conv<QString>(a[0]);
            ListBox list(o);
            int at = list.count();
            if (a.size() == 2) {
                at = Conv<int>(a[1]);
                if (at < 0 || at > list.count())
                    throw Err(5, "Invalid procedure call or argument", QStringLiteral("AddItem"));
            }
            list.insert(at, text);
            return QVariant();
        },
        1, 2));
    t.push_back(Method(
        "RemoveItem", IsListLike,
        [](QObject *o, const QVariantList &a) -> QVariant {
            const int i = Conv<int>(a[0]);
            ListBox list(o);
            if (!list.has(i))
                throw Err(5, "Invalid procedure call or argument", QStringLiteral("RemoveItem"));
            list.remove(i);
            return QVariant();
        },
        1, 1));
    t.push_back(Method(
        "Clear", IsListLike,
        [](QObject *o, const QVariantList &) -> QVariant {
            ListBox(o).clear();
            return QVariant();
        },
        0, 0));

    // Methods of every control.
    t.push_back(Method(
        "Move", IsWidget,
        [](QObject *o, const QVariantList &a) -> QVariant {
            QWidget *w = W(o);
            QRect r = Outer(w);
            r.moveLeft(ToPixels(Conv<double>(a[0])));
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
            const int pos = a.isEmpty() ? 0 : Conv<int>(a[0]);
            if (pos == 0) W(o)->raise();
            else W(o)->lower();
            return QVariant();
        },
        0, 1));
    t.push_back(Method(
        "Refresh", IsWidget,
        [](QObject *o, const QVariantList &) -> QVariant {
            W(o)->update();
            return QVariant();
        },
        0, 0));
    t.push_back(Method(
        "SetFocus", IsWidget,
        [](QObject *o, const QVariantList &) -> QVariant {
            W(o)->setFocus(Qt::OtherFocusReason);
            return QVariant();
        },
        0, 0));

    // The page's pen and drawing (these come before the general colour
    // members: the page's ForeColor is its pen colour).
    std::vector<Member> page;
    page.push_back(SurfaceMember<int>("DrawWidth", &clsSurface::DrawWidth, &clsSurface::setDrawWidth));
    page.push_back(SurfaceMember<int>("DrawStyle", &clsSurface::DrawStyle, &clsSurface::setDrawStyle));
    page.push_back(SurfaceMember<int32_t>("FillColor", &clsSurface::FillColor, &clsSurface::setFillColor));
    page.push_back(SurfaceMember<int>("FillStyle", &clsSurface::FillStyle, &clsSurface::setFillStyle));
    page.push_back(SurfaceMember<int32_t>("ForeColor", &clsSurface::ForeColor, &clsSurface::setForeColor));
    page.push_back(SurfaceMember<float>("CurrentX", &clsSurface::CurrentX, &clsSurface::setCurrentX));
    page.push_back(SurfaceMember<float>("CurrentY", &clsSurface::CurrentY, &clsSurface::setCurrentY));
    auto isPage = [](QObject *o) { return Page(o) != nullptr; };
    page.push_back(Prop(
        "BackColor", isPage, [](QObject *o) -> QVariant { return Page(o)->BackColor(); },
        [](QObject *o, const QVariant &v) {
            // Setting the back colour clears what is drawn on the page.
            Page(o)->setBackColor(Conv<qint32>(v));
            Page(o)->Cls();
        }));
    page.push_back(Prop(
        "DrawMode", isPage, [](QObject *o) -> QVariant { return DrawModeOf(o); },
        [](QObject *o, const QVariant &v) {
            const int m = Conv<int>(v);
            if (m < 1 || m > 16)
                throw Err(380, "Invalid property value", QStringLiteral("DrawMode"));
            o->setProperty("rfDrawMode", m);
        }));
    page.push_back(Method("Line", isPage, PageLine, 4, 6));
    page.push_back(Method("Circle", isPage, PageCircle, 3, 7));
    page.push_back(Method("PSet", isPage, PagePSet, 2, 3));
    t.insert(t.begin(), page.begin(), page.end());

    return t;
}

class ControlFace final : public DispatchFace
{
public:
    ControlFace() : m_members(BuildMembers()) {}

    bool Call(QObject *object, const QString &name, const QVariantList &args, CallKind kind,
              QVariant *result) override
    {
        if (Form1 *form = qobject_cast<Form1 *>(object)) {
            if (form->CallWide(name, args, kind, result))
                return true;
        }
        for (const Member &m : m_members) {
            if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) != 0 || !m.applies(object))
                continue;
            const QString member = QString::fromLatin1(m.name);
            if (m.call) {
                if (kind != CallKind::Any && kind != CallKind::Method && !(kind == CallKind::Get && args.isEmpty()))
                    throw Err(438, "Object doesn't support this property or method", member);
                if (args.size() < m.minArgs || args.size() > m.maxArgs)
                    throw Err(450, "Wrong number of arguments or invalid property assignment", member);
                *result = m.call(object, args);
                return true;
            }
            if (kind == CallKind::Method)
                continue;
            const bool read = kind == CallKind::Get || (kind == CallKind::Any && args.isEmpty());
            const bool write = kind == CallKind::Let || (kind == CallKind::Any && args.size() == 1);
            if (read && args.isEmpty()) {
                if (!m.get)
                    throw Err(394, "Get not supported (write-only property)", member);
                *result = m.get(object);
                return true;
            }
            if (write && args.size() == 1) {
                if (!m.set)
                    throw Err(383, "Set not supported (read-only property)", member);
                m.set(object, args[0]);
                *result = QVariant();
                return true;
            }
            throw Err(450, "Wrong number of arguments or invalid property assignment", member);
        }
        // A control array by its name alone.
        if (args.isEmpty() && (kind == CallKind::Any || kind == CallKind::Get) && IsWidget(object)
            && !name.isEmpty() && !ArrayElements(object, name).empty()) {
            *result = QVariant::fromValue<QObject *>(ArrayOf(object, name));
            return true;
        }
        return false;
    }

    bool Has(QObject *object, const QString &name) const override
    {
        if (Form1 *form = qobject_cast<Form1 *>(object); form && form->HasWide(name))
            return true;
        for (const Member &m : m_members)
            if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0 && m.applies(object))
                return true;
        return IsWidget(object) && !name.isEmpty() && !ArrayElements(object, name).empty();
    }

private:
    static ControlArray *ArrayOf(QObject *owner, const QString &name)
    {
        for (ControlArray *a : owner->findChildren<ControlArray *>(QString(), Qt::FindDirectChildrenOnly))
            if (a->ArrayName().compare(name, Qt::CaseInsensitive) == 0)
                return a;
        return new ControlArray(owner, name);
    }

    std::vector<Member> m_members;
};

} // namespace

// ---- ControlArray -----------------------------------------------------------

ControlArray::ControlArray(QObject *owner, const QString &name)
    : QObject(owner), m_owner(owner), m_name(name)
{
}

int ControlArray::UBound() const
{
    int hi = -1;
    for (const auto &e : ArrayElements(m_owner, m_name))
        hi = std::max(hi, e.first);
    return hi;
}

int ControlArray::LBound() const
{
    const auto all = ArrayElements(m_owner, m_name);
    if (all.empty())
        return 0;
    int lo = all.front().first;
    for (const auto &e : all)
        lo = std::min(lo, e.first);
    return lo;
}

int ControlArray::Count() const
{
    return int(ArrayElements(m_owner, m_name).size());
}

QObject *ControlArray::Item(int Index) const
{
    if (QObject *o = Dispatch::findChild(m_owner, m_name, Index))
        return o;
    throw DispatchError(340, QStringLiteral("Control array element doesn't exist"), QStringLiteral("Item"));
}

// ---- ControlCollection ------------------------------------------------------

ControlCollection::ControlCollection(QObject *window) : QObject(window), m_window(window) {}

QList<QObject *> ControlCollection::Controls() const
{
    QList<QObject *> out;
    if (!m_window)
        return out;
    for (QObject *o : m_window->findChildren<QObject *>())
        if (!o->objectName().isEmpty()
            && (o->isWidgetType() || qobject_cast<QAction *>(o) || qobject_cast<QTimer *>(o)
                || qobject_cast<qzmBox *>(o)))
            out.append(o);
    return out;
}

int ControlCollection::Count() const
{
    return int(Controls().size());
}

QObject *ControlCollection::Item(const QVariant &Index) const
{
    const QList<QObject *> all = Controls();
    const int id = Index.metaType().id();
    if (id == QMetaType::QString) {
        for (QObject *o : all)
            if (o->objectName().compare(Index.toString(), Qt::CaseInsensitive) == 0)
                return o;
    } else {
        const int i = Dispatch::convert(Index, QMetaType::fromType<int>()).toInt();
        if (i >= 0 && i < all.size())
            return all[i];
    }
    throw DispatchError(5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("Item"));
}

} // namespace rf

std::unique_ptr<rf::DispatchFace> MakeControlFace()
{
    return std::make_unique<rf::ControlFace>();
}
