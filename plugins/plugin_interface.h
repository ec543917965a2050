#pragma once
// What a plug-in library shares with the program. Header only: a plug-in
// library includes this file and links nothing of the program.
//
// A plug-in library is a Qt plug-in (Q_PLUGIN_METADATA with the IID below)
// in the program's plug-in folder. Its metadata object carries the eight
// version strings "CompanyName", "FileDescription", "FileVersion",
// "InternalName", "LegalCopyright", "OriginalFileName", "ProductName",
// "ProductVersion". A library whose ProductName is "qzm!" followed by a
// ProgID (a text with a ".") is a plug-in the program creates at start-up
// and hands the main window by calling its method `Main(host, number)`.
// A library may also offer controls for descriptor plug-ins: their ProgIDs
// stand in the metadata array "Controls".
//
// Everything else happens by name: the program calls the plug-in object's
// methods (Q_INVOKABLE or public slots) through its dispatcher, and the
// plug-in calls the main window back through the PluginCaller the program
// hands its library.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtPlugin>

class QWidget;

namespace rf {

// Late-bound calls into the program, with the program's rules: names without
// regard to case, arguments converted as late-bound calls of the plug-in interface do,
// control array elements as "name(index)".
class PluginCaller
{
public:
    enum Kind { Any = 0, Method = 1, Get = 2, Let = 3 };

    virtual ~PluginCaller() = default;

    // Calls `name` on `object`. On failure the result is invalid and
    // *errorNumber (when given) holds the error number (438 no such member,
    // 13 type mismatch, ...) and *errorText its description; both are 0 and
    // empty after a call that worked.
    virtual QVariant Call(QObject *object, const QString &name, const QVariantList &args = {},
                          int kind = Any, int *errorNumber = nullptr, QString *errorText = nullptr) = 0;
};

// The root object of a plug-in library.
class PluginLibrary
{
public:
    virtual ~PluginLibrary() = default;

    // Handed once, right after the library was loaded and before any object
    // of it is created; it stays valid while the program runs.
    virtual void SetCaller(PluginCaller *caller) = 0;

    // A new object of the class the library offers under `progId` (compared
    // without regard to case), or nullptr when it offers none. Plug-in
    // objects are asked for with no parent; controls of descriptor plug-ins
    // with their window as parent and must be QWidgets.
    virtual QObject *CreateObject(const QString &progId, QWidget *parent) = 0;
};

} // namespace rf

#define RAMIFLOXIA_PLUGIN_IID "org.ramifloxia.PluginLibrary/1.0"
Q_DECLARE_INTERFACE(rf::PluginLibrary, RAMIFLOXIA_PLUGIN_IID)
