#pragma once
// Calls members of the main window by name, as the menus, the tool bar and
// the bars do. A command whose member is not there yet is offered disabled.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace rf::Comandos {

// True when `object` has a callable method of that name (case-insensitive).
bool HasMethod(const QObject *object, const QString &name);
// True when `object` has a declared or dynamic property of that name.
bool HasProperty(const QObject *object, const QString &name);

// Calls the member by name; nullopt when it is missing or the call failed
// (the failure is logged, never shown).
std::optional<QVariant> Call(QObject *object, const QString &name, const QVariantList &args = {});
// Property access by name; an invalid QVariant / false on failure.
QVariant Get(QObject *object, const QString &name);
bool Set(QObject *object, const QString &name, const QVariant &value);

} // namespace rf::Comandos
