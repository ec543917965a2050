// The control face: looks a member up in its table (made in parts by
// app/control_face_page.cpp, app/control_face_widgets.cpp and
// app/control_face_values.cpp) and answers it; control arrays named without
// an index and a window's collection of controls.
#include "app/control_face.h"

#include "app/box_control.h"
#include "app/control_face_members.h"
#include "app/main_window.h"
#include "platform/rounding.h"

#include <QAction>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rf {

namespace face {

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

int ToPixels(double twips)
{
    // nearbyint rounds halves to even in the default rounding mode: 22.5 twips are 1.5 pixels and
    // give 2, and 37.5 twips are 2.5 pixels and give 2 as well.
    const double px = std::nearbyint(twips / kTwipsPerPixel);
    // Written as a negated range test so that NaN, which fails both comparisons, also raises the
    // error. It must come before the cast, because turning a double outside int's range into int
    // is undefined.
    if (!(px >= -1e7 && px <= 1e7))
        throw Err(6, "Overflow", QString());
    return int(px);
}

double ToTwips(int px)
{
    return double(px) * kTwipsPerPixel;
}

int ArrayIndexOf(const QString &objectName)
{
    static const QRegularExpression re(QStringLiteral("^.*\\((-?\\d+)\\)$"));
    const QRegularExpressionMatch m = re.match(objectName);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString ArrayNameOf(const QString &objectName)
{
    // Both brackets are needed to count as an element: "cuadro(3)" gives "cuadro", while
    // "cuadro(3" comes back whole.
    const int p = objectName.indexOf(QLatin1Char('('));
    return p >= 0 && objectName.endsWith(QLatin1Char(')')) ? objectName.left(p) : objectName;
}

// Elements "name(i)" among the descendants of `owner`.
std::vector<std::pair<int, QObject *>> ArrayElements(QObject *owner, const QString &name)
{
    std::vector<std::pair<int, QObject *>> out;
    if (!owner)
        return out;
    // The bracket is part of the prefix, so asking for "cuadro" does not pick up "cuadro2(1)".
    const QString prefix = name + QLatin1Char('(');
    for (QObject *o : owner->findChildren<QObject *>()) {
        const QString n = o->objectName();
        if (!n.startsWith(prefix, Qt::CaseInsensitive) || !n.endsWith(QLatin1Char(')')))
            continue;
        bool ok = false;
        // Takes what lies between the brackets: for "cuadro(12)" the prefix is 7 long and the name
        // 10, so 2 characters are read from position 7. Text that is not a number, as in
        // "cuadro(a)", leaves the object out.
        const int i = n.mid(prefix.size(), n.size() - prefix.size() - 1).toInt(&ok);
        if (ok)
            out.emplace_back(i, o);
    }
    // The pairs are in the order of the object tree, not sorted by index, so callers that want the
    // lowest or highest must look at them all.
    return out;
}

} // namespace face

namespace {

using namespace face;

// The whole table, its parts in the order the members are looked up.
std::vector<Member> BuildMembers()
{
    // The order counts, because the first row whose name matches and whose test accepts the object
    // answers. A row for one kind of object must come before a general row of the same name.
    std::vector<Member> t;
    AddPageMembers(t);
    AddPlaceMembers(t);
    AddShownMembers(t);
    AddNameMembers(t);
    AddLookMembers(t);
    AddWindowMembers(t);
    AddValueMembers(t);
    AddTextBoxMembers(t);
    AddListMembers(t);
    AddControlMethods(t);
    return t;
}

// Answers member calls on objects from a table built once in the constructor. A return of false
// means the name is not known here for that object, while a known member used wrongly throws a
// numbered error.
class ControlFace final : public DispatchFace
{
public:
    ControlFace() : m_members(BuildMembers()) {}

    bool Call(QObject *object, const QString &name, const QVariantList &args, CallKind kind,
              QVariant *result) override
    {
        // The main window's calls with many arguments are tried before the table; one it does not
        // take goes on to the rows below.
        if (Form1 *form = qobject_cast<Form1 *>(object)) {
            if (form->CallWide(name, args, kind, result))
                return true;
        }
        for (const Member &m : m_members) {
            if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) != 0 || !m.applies(object))
                continue;
            const QString member = QString::fromLatin1(m.name);
            if (m.call) {
                // A method may also be reached by a read without arguments, since a bare name can
                // look like a property. An assignment to a method is refused.
                if (kind != CallKind::Any && kind != CallKind::Method && !(kind == CallKind::Get && args.isEmpty()))
                    throw Err(438, "Object doesn't support this property or method", member);
                if (args.size() < m.minArgs || args.size() > m.maxArgs)
                    throw Err(450, "Wrong number of arguments or invalid property assignment", member);
                *result = m.call(object, args);
                return true;
            }
            // A property cannot answer a pure method call, but a later row of the same name still
            // may, so the search goes on instead of failing.
            if (kind == CallKind::Method)
                continue;
            // With kind Any the number of arguments decides: none reads, one writes. Two or more
            // are neither and end in error 450 below.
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
            // Reached by a Get with arguments, a Let without exactly one, or an Any with two or
            // more.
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
        // Follows the same order as Call but looks at names alone. True therefore does not promise
        // that a given use works: a read-only property is reported here, yet writing it throws
        // 383.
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
        // One object stands for each array name and is kept as a child of the owner. Searching for
        // it first keeps repeated reads of the same array from adding a child every time.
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
    // Worked out from the live objects at each call, so elements added or removed are seen at
    // once. With elements 0, 2 and 5 this gives 5, while Count gives 3.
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
    // Starts from a real element and not from 0, or an array holding 3 and 5 would report 0
    // instead of 3.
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
    // Takes descendants at any depth. Actions, timers and boxes are tested by type because they
    // are not found by the widget test, and objects without a name are left out.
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
    // A string is taken as a name even when it holds digits, so "3" looks for a control called "3"
    // and not for a position. When names repeat, the first in tree order is returned.
    if (id == QMetaType::QString) {
        for (QObject *o : all)
            if (o->objectName().compare(Index.toString(), Qt::CaseInsensitive) == 0)
                return o;
    } else {
        // Positions start at 0 and end at Count - 1. They follow the object tree, so a position
        // can mean another control once controls are added or removed.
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
