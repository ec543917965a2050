#pragma once
// Late-bound calls by name on a QObject, the way plug-ins and descriptor
// controls drive the program.
//
// A name is looked up without regard to case (a member whose name matches
// with the same case is preferred over one that differs only in case, so
// "tag" and "Tag" of one object stay apart), in this order:
//   1. methods declared by the program's own classes: public slots and
//      Q_INVOKABLE methods (signals are not callable). Among overloads (and the shorter forms moc makes for
//      default arguments) the one whose parameter count equals the number of
//      arguments is taken; when several match, the first whose arguments all
//      convert.
//   2. properties of the program's own classes (declared Q_PROPERTYs, then
//      dynamic properties): no argument reads, one argument writes.
//   3. the face (see DispatchFace below), when one is installed: the
//      members plug-ins expect of objects whose own classes do not declare the name.
//   4. members declared by the toolkit's own classes (QWidget, QObject...).
//   5. named children, searched breadth-first among all descendants by
//      objectName, without regard to case. Control arrays: an element's
//      objectName is the array name followed by its index in parentheses,
//      "tool(3)". It is reached either as the name "tool(3)" with no
//      argument or as the name "tool" with the index as the one argument.
//      The result is the child as a QObject* in a QVariant.
//
// Arguments are converted to the parameter types as late-bound calls of the plug-in interface
// do: numbers from text ("12", " 3.5 ") and text from numbers; to integers
// with halves to even and a range check (error 6 on overflow); to bool from
// numbers (non-zero is true) and from "True"/"False"; QObject pointers to
// any class the object inherits; QVariant parameters take the argument as it
// is; other types through QVariant::convert. A value that does not convert is
// error 13.
//
// Errors (number, description):
//   5   "Invalid procedure call or argument"
//   6   "Overflow"
//   13  "Type mismatch"
//   91  "Object variable or With block variable not set"   (null object)
//   340 "Control array element doesn't exist"
//   383 "Set not supported (read-only property)"
//   394 "Get not supported (write-only property)"
//   438 "Object doesn't support this property or method"
//   450 "Wrong number of arguments or invalid property assignment"
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <optional>

namespace rf {

struct DispatchError : public std::exception
{
    int number = 0;
    QString description;
    QString member;   // the name that was called

    DispatchError() = default;
    DispatchError(int n, const QString &text, const QString &name = QString());
    const char *what() const noexcept override;

private:
    QByteArray m_what;
};

enum class CallKind {
    Any,      // methods, then properties, then children (see above)
    Method,   // methods only
    Get,      // property read only
    Let,      // property write only (one argument)
};

// Members plug-ins expect that objects answer without declaring them: the control
// face of the toolkit's widgets (Left, Top, Width, Height in twips, Caption,
// Value, ListCount...), made by the layer that knows the widgets and put in
// by a DispatchFaceInstallation that the object needing it owns.
// The dispatcher asks it after an object's own members and before the
// toolkit's own members.
class DispatchFace
{
public:
    virtual ~DispatchFace();
    // Handles `name` on `object` when the face carries it for that object:
    // true with the result in *result (invalid for none). False when the
    // face has no such member for the object. Throws DispatchError for a
    // member it carries that was called wrongly (450, 13, 383, 394...).
    virtual bool Call(QObject *object, const QString &name, const QVariantList &args, CallKind kind,
                      QVariant *result) = 0;
    // True when the face carries `name` for `object`.
    virtual bool Has(QObject *object, const QString &name) const = 0;
};

// Puts a face into the dispatcher for as long as it lives. Every by-name
// call goes through the one dispatcher of the process, so the face is the
// process's; the object that needs it (the main window) owns the
// installation, and the face leaves with it. Installations may overlap and
// end in any order: the latest one still alive answers.
class DispatchFaceInstallation
{
public:
    explicit DispatchFaceInstallation(DispatchFace &face);
    ~DispatchFaceInstallation();
    DispatchFaceInstallation(const DispatchFaceInstallation &) = delete;
    DispatchFaceInstallation &operator=(const DispatchFaceInstallation &) = delete;

private:
    DispatchFace *m_face;
};

class Dispatch
{
public:
    // The face asked for members the objects do not declare; nullptr while
    // no installation lives.
    static DispatchFace *face();

    // Calls `name` on `object`; the result is the method's return value (an
    // invalid QVariant for void), the property's value, or the child.
    // Throws DispatchError.
    static QVariant call(QObject *object, const QString &name, const QVariantList &args = {},
                         CallKind kind = CallKind::Any);

    // The same without exceptions: the result, or nullopt with `error` filled.
    static std::optional<QVariant> tryCall(QObject *object, const QString &name,
                                           const QVariantList &args, DispatchError *error,
                                           CallKind kind = CallKind::Any);

    // Property access by name (case-insensitive). Throws DispatchError.
    static QVariant get(QObject *object, const QString &name);
    static void set(QObject *object, const QString &name, const QVariant &value);

    // The descendant named `name` (case-insensitive, breadth-first, control
    // array element "name(index)" when `index` is given), or nullptr.
    static QObject *findChild(QObject *object, const QString &name,
                              std::optional<int> index = std::nullopt);

    // True when `name` is a callable method, a property or a named child.
    static bool hasMember(QObject *object, const QString &name);

    // Converts `value` to the type `target` as the calls above do.
    // Throws DispatchError (6 or 13).
    static QVariant convert(const QVariant &value, QMetaType target);

    // The objectName of element `index` of control array `name`: "name(index)".
    static QString arrayElementName(const QString &name, int index);
};

} // namespace rf
