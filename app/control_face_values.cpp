// The control face's members of values, ranges, text boxes and lists:
// scroll bars, progress bars, check boxes and option buttons; the text
// boxes' selection; the list boxes' items.
#include "app/control_face_members.h"

#include "controls/item_list.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextEdit>

namespace rf::face {

namespace {

// Every kind accepted here must also have a branch in ListBox. Its last branch uses the list view
// pointer without a test, so a kind added only here would end in a null pointer.
bool IsListLike(QObject *o)
{
    return Is<QComboBox>(o) || Is<QListWidget>(o) || Is<rf::ItemList>(o);
}

// A button has a Value only while it is checkable. A plain push button therefore gains one after
// the Checked setter has made it checkable.
bool HasValue(QObject *o)
{
    return Is<QAbstractSlider>(o) || Is<QProgressBar>(o)
        || (Is<QAbstractButton>(o) && static_cast<QAbstractButton *>(o)->isCheckable());
}

QVariant ValueOf(QObject *o)
{
    if (auto *s = qobject_cast<QAbstractSlider *>(o))
        return s->value();
    if (auto *p = qobject_cast<QProgressBar *>(o))
        return p->value();
    // A check box is also an abstract button, so this test must stand before the next one.
    // Otherwise the partial state would be lost in a plain true or false. Unchecked, checked and
    // partial read as 0, 1 and 2.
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
        // Qt would silently clamp the number to the nearest end, so the range is tested first. On
        // a bar from 0 to 100, 100 is taken and 101 raises the error with the old value kept.
        if (x < s->minimum() || x > s->maximum())
            throw Err(380, "Invalid property value", QStringLiteral("Value"));
        s->setValue(x);
    } else if (auto *p = qobject_cast<QProgressBar *>(o)) {
        // No error is raised here. QProgressBar ignores a value outside its range and keeps
        // showing the old one.
        p->setValue(Conv<int>(v));
    } else if (auto *c = qobject_cast<QCheckBox *>(o)) {
        const int x = Conv<int>(v);
        // The reverse of the mapping in ValueOf, where each number other than 1 and 2 unchecks the
        // box.
        c->setCheckState(x == 1 ? Qt::Checked : x == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
        // Qt does not let the checked button of an exclusive group be unchecked directly. Setting
        // false there changes nothing, and the button is released when another in the group is
        // checked.
        b->setChecked(Conv<bool>(v));
    }
}

// The list box members' view of the three kinds of list reached by name: a
// combo box, a list view (the windows' visible lists) and the program's
// plain list of texts (the hidden ones). The kind is told once here.
class ListBox
{
public:
    // At most one of the three pointers is set, and the members below use the first that is not
    // null. The object must have passed IsListLike, or all three stay null and count() already
    // fails. The class holds no list data, so making one for each call is cheap.
    explicit ListBox(QObject *o)
        : m_combo(qobject_cast<QComboBox *>(o)), m_items(qobject_cast<rf::ItemList *>(o)),
          m_view(m_combo || m_items ? nullptr : qobject_cast<QListWidget *>(o))
    {
    }

    int count() const { return m_combo ? m_combo->count() : m_items ? m_items->count() : m_view->count(); }
    // Rows count from 0: with three items, 0 to 2 are there, and -1 and 3 are not.
    bool has(int i) const { return i >= 0 && i < count(); }
    int row() const
    {
        // The two Qt lists give -1 when no row is current.
        return m_combo ? m_combo->currentIndex() : m_items ? m_items->currentRow() : m_view->currentRow();
    }
    void setRow(int i)
    {
        // The row is passed on unchecked. The ListIndex setter tests it first and lets -1 through,
        // which leaves no row current.
        if (m_combo) m_combo->setCurrentIndex(i);
        else if (m_items) m_items->setCurrentRow(i);
        else m_view->setCurrentRow(i);
    }
    // "" for a row that is not there.
    QString text(int i) const
    {
        // A list view has no item object for a missing row, so reading its text would go through a
        // null pointer. TextOf relies on this test when no row is current and it passes -1.
        if (!has(i))
            return QString();
        return m_combo ? m_combo->itemText(i) : m_items ? m_items->text(i) : m_view->item(i)->text();
    }
    void setText(int i, const QString &text)
    {
        // Call has(i) first, since the list view branch uses the item without a test.
        if (m_combo) m_combo->setItemText(i, text);
        else if (m_items) m_items->setText(i, text);
        else m_view->item(i)->setText(text);
    }
    void insert(int at, const QString &text)
    {
        // A position equal to count() appends.
        if (m_combo) m_combo->insertItem(at, text);
        else if (m_items) m_items->insertItem(at, text);
        else m_view->insertItem(at, text);
    }
    void remove(int i)
    {
        // takeItem() takes the item out of the view and hands its ownership to the caller, so it
        // has to be deleted here.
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
    // Borrowed pointers: the lists belong to their windows or to the program and must outlive this
    // short-lived object.
    QComboBox *m_combo;
    rf::ItemList *m_items;
    QListWidget *m_view;
};

} // namespace

bool HasText(QObject *o)
{
    return Is<QLineEdit>(o) || Is<QTextEdit>(o) || Is<QPlainTextEdit>(o) || IsListLike(o);
}

QString TextOf(QObject *o)
{
    if (auto *e = qobject_cast<QLineEdit *>(o))
        return e->text();
    if (auto *t = qobject_cast<QTextEdit *>(o))
        return t->toPlainText();
    if (auto *t = qobject_cast<QPlainTextEdit *>(o))
        return t->toPlainText();
    // Asked before the general list branch because an editable combo box may hold typed text that
    // matches no item. The branch below could only give the text of the current row.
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
        // An editable combo box takes any text, while a fixed one can only move to an item it
        // already has.
        if (c->isEditable()) {
            c->setEditText(t);
        } else {
            // The match is exact and heeds case, so "red" does not find "Red". Among equal items
            // the first one is selected.
            const int i = c->findText(t);
            if (i < 0)
                throw Err(383, "Set not supported (read-only property)", QStringLiteral("Text"));
            c->setCurrentIndex(i);
        }
    } else {
        // The list view and the plain list end here: their Text can be read through HasText and
        // TextOf, but not set.
        throw Err(383, "Set not supported (read-only property)", QStringLiteral("Text"));
    }
}

void AddValueMembers(std::vector<Member> &t)
{
    // Values of scroll bars, progress bars, check boxes and option buttons.
    t.push_back(Prop("Value", HasValue, ValueOf, SetValue));
    // The accessors of Min and Max try the slider and then cast to a progress bar without a test,
    // so this condition may not admit a third kind.
    auto rangeApplies = [](QObject *o) { return Is<QAbstractSlider>(o) || Is<QProgressBar>(o); };
    t.push_back(Prop(
        "Min", rangeApplies,
        [](QObject *o) -> QVariant {
            if (auto *s = qobject_cast<QAbstractSlider *>(o)) return s->minimum();
            return static_cast<QProgressBar *>(o)->minimum();
        },
        [](QObject *o, const QVariant &v) {
            // Qt keeps the range in order by pushing the other end along. A Min of 50 on a range
            // of 0 to 20 gives 50 to 50, so the order of setting Min and Max can matter.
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
            // The same holds downwards: a Max of 10 on a range of 20 to 50 gives 10 to 10.
            if (auto *s = qobject_cast<QAbstractSlider *>(o)) s->setMaximum(Conv<int>(v));
            else static_cast<QProgressBar *>(o)->setMaximum(Conv<int>(v));
        }));
    auto isSlider = [](QObject *o) { return Is<QAbstractSlider>(o); };
    t.push_back(Prop(
        "SmallChange", isSlider,
        [](QObject *o) -> QVariant { return static_cast<QAbstractSlider *>(o)->singleStep(); },
        [](QObject *o, const QVariant &v) {
            // A step below 1 is refused before the slider is touched, as a step of 0 would not
            // move it.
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
}

void AddTextBoxMembers(std::vector<Member> &t)
{
    // Text boxes.
    auto isEdit = [](QObject *o) { return Is<QLineEdit>(o) || Is<QTextEdit>(o) || Is<QPlainTextEdit>(o); };
    // Read-only stops typing, but the user can still select and copy, and the program can still
    // set Text.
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
    // With a selection, its left end is reported, wherever the cursor stands: with characters 2 to
    // 4 selected the answer is 2, though the cursor may be at 5. Setting it moves the cursor and
    // drops the selection, so set SelStart before SelLength.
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
            // The start is kept and only the length changes. With the cursor at 6 in "hello
            // world", a length of 5 selects "world".
            const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            e->setSelection(start, Conv<int>(v));
        }));
    // Setting replaces the selected text, or inserts at the cursor when nothing is selected. The
    // rest of the text stays.
    t.push_back(Prop(
        "SelText", [](QObject *o) { return Is<QLineEdit>(o); },
        [](QObject *o) -> QVariant { return static_cast<QLineEdit *>(o)->selectedText(); },
        [](QObject *o, const QVariant &v) { static_cast<QLineEdit *>(o)->insert(Conv<QString>(v)); }));
}

void AddListMembers(std::vector<Member> &t)
{
    // Lists.
    t.push_back(Prop(
        "ListCount", IsListLike, [](QObject *o) -> QVariant { return ListBox(o).count(); }));
    t.push_back(Prop(
        "ListIndex", IsListLike,
        [](QObject *o) -> QVariant { return ListBox(o).row(); },
        [](QObject *o, const QVariant &v) {
            const int i = Conv<int>(v);
            ListBox list(o);
            // -1 is allowed and means no row. With three items the accepted numbers are -1 to 2.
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
            // Reading a row that is not there gives an empty text, while writing to one raises
            // error 381 below.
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
            // Without a position the text goes to the end.
            int at = list.count();
            if (a.size() == 2) {
                at = Conv<int>(a[1]);
                // The count itself is a valid position, unlike in RemoveItem: with three items, 0
                // to 3 are taken and 3 appends.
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
            // The rows after it move up by one, so a loop that removes several should run from the
            // last row to the first.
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
}

} // namespace rf::face
