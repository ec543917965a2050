#pragma once
// The control face of plug-ins: the members that plug-ins, descriptor controls
// and the command protocol call by name on the toolkit's widgets, which do
// not declare them (Left, Top, Width, Height in twips, Caption, Visible,
// Enabled, Tag, ForeColor, BackColor, Text, Value, Min, Max, SmallChange,
// LargeChange, List, ListCount, AddItem, RemoveItem, Clear, Interval,
// WindowState, Move, ZOrder, Refresh...), the drawing members of the page
// `cont` (DrawWidth, ForeColor, BackColor, DrawStyle, DrawMode, Line,
// Circle, PSet), a control array named without index (`cuadro`: UBound,
// Count, Item) and the main window's members with more arguments than a
// meta-object call carries (`DrawGradient`).
//
// Errors are the dispatcher's (platform/dispatch.h) and the plug-in interface's ones of
// controls: 380 "Invalid property value" (a value out of its range: a
// scroll bar's Value, a WindowState, an Interval), 381 "Invalid property
// array index" (List of an item that is not there), 340 "Control array
// element doesn't exist".
//
// The dispatcher asks the face after an object's own members, so a member
// that the program's class declares (the box's `Left` in twips, the link
// list's `AddItem`) always comes first. The main window makes the face
// (MakeControlFace, declared beside the window) and keeps it installed while
// it lives.
#include "platform/dispatch.h"
#include "platform/rounding.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace rf {

// A control array reached by its name without an index: its elements are
// the descendants of the owner named "name(i)".
class ControlArray : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int UBound READ UBound)
    Q_PROPERTY(int LBound READ LBound)
    Q_PROPERTY(int Count READ Count)
public:
    ControlArray(QObject *owner, const QString &name);

    QString ArrayName() const { return m_name; }
    // Highest index among the elements; -1 when there is none.
    int UBound() const;
    // Lowest index; 0 when there is none.
    int LBound() const;
    int Count() const;
    // The element of that index; error 340 when it does not exist.
    Q_INVOKABLE QObject *Item(int Index) const;

private:
    QPointer<QObject> m_owner;
    QString m_name;
};

// The controls of a window by name (`Controls`): Count, Item(name or index).
class ControlCollection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    explicit ControlCollection(QObject *window);
    int Count() const;
    Q_INVOKABLE QObject *Item(const QVariant &Index) const;

private:
    QList<QObject *> Controls() const;
    QPointer<QObject> m_window;
};

} // namespace rf
