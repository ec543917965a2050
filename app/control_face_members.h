#pragma once
// The control face's members (app/control_face.h) as a table: each member
// a name, the objects it applies to, and its read and write or its call.
// The table is made in parts, one per kind of member, by the face's
// sources; this header is theirs alone.
#include "platform/dispatch.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace rf::face {

inline DispatchError Err(int number, const char *text, const QString &name)
{
    return DispatchError(number, QString::fromLatin1(text), name);
}

template <typename T> T Conv(const QVariant &v)
{
    return Dispatch::convert(v, QMetaType::fromType<T>()).template value<T>();
}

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

inline Member Prop(const char *name, std::function<bool(QObject *)> applies, Getter get, Setter set = {})
{
    return Member{name, std::move(applies), std::move(get), std::move(set), {}, 0, 0};
}

inline Member Method(const char *name, std::function<bool(QObject *)> applies, Caller call, int minArgs,
                     int maxArgs)
{
    return Member{name, std::move(applies), {}, {}, std::move(call), minArgs, maxArgs};
}

template <typename T> bool Is(QObject *o)
{
    return qobject_cast<T *>(o) != nullptr;
}

QWidget *W(QObject *o);
bool IsWidget(QObject *o);
bool IsWindow(QObject *o);

// Pixels a twips value stands for: 15 a pixel, halves to even; error 6
// beyond what a window can take.
int ToPixels(double twips);
double ToTwips(int px);

// Control arrays: the index of an object named "name(i)" (-1 for any other
// name), the name without the index, and the elements "name(i)" among the
// descendants of `owner`.
int ArrayIndexOf(const QString &objectName);
QString ArrayNameOf(const QString &objectName);
std::vector<std::pair<int, QObject *>> ArrayElements(QObject *owner, const QString &name);

// The text of a text box, or of a list's current item, and its setter.
bool HasText(QObject *o);
QString TextOf(QObject *o);
void SetText(QObject *o, const QVariant &v);

// The parts of the table, in the order the face looks members up (the
// first whose name matches and that applies answers).
// The page's pen and drawing, before the general colour members: the
// page's ForeColor is its pen colour (app/control_face_page.cpp).
void AddPageMembers(std::vector<Member> &t);
// Place, size and picture; shown, enabled and timers; names, captions and
// tips; colours and fonts; window states and the controls collection
// (app/control_face_widgets.cpp).
void AddPlaceMembers(std::vector<Member> &t);
void AddShownMembers(std::vector<Member> &t);
void AddNameMembers(std::vector<Member> &t);
void AddLookMembers(std::vector<Member> &t);
void AddWindowMembers(std::vector<Member> &t);
// Values and ranges, text boxes, lists (app/control_face_values.cpp).
void AddValueMembers(std::vector<Member> &t);
void AddTextBoxMembers(std::vector<Member> &t);
void AddListMembers(std::vector<Member> &t);
// Move, ZOrder, Refresh, SetFocus (app/control_face_widgets.cpp).
void AddControlMethods(std::vector<Member> &t);

} // namespace rf::face
