#include "app/command_call.h"

#include "platform/dispatch.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMutex>
#include <QSet>

#include <unordered_map>

namespace rf::Comandos {

namespace {

// The public slots and methods of a class, by name folded to one case. A
// class's methods never change while the program runs, so each class is
// looked through once (the menus ask for every item at each refresh). The
// class name is kept beside them: a class of a library unloaded since could
// leave its address to another.
struct KnownMethods
{
    QByteArray className;
    QSet<QString> names;
};

const QSet<QString> &PublicMethods(const QMetaObject *mo)
{
    static QMutex lock;
    static std::unordered_map<const QMetaObject *, KnownMethods> known;
    QMutexLocker locker(&lock);
    KnownMethods &k = known[mo];  // entries stay where they are while others are added
    if (k.className == mo->className() && !k.className.isEmpty())
        return k.names;
    k.className = mo->className();
    k.names.clear();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal || m.access() != QMetaMethod::Public)
            continue;
        if (m.methodType() != QMetaMethod::Slot && m.methodType() != QMetaMethod::Method)
            continue;
        k.names.insert(QString::fromLatin1(m.name()).toCaseFolded());
    }
    return k.names;
}

} // namespace

bool HasMethod(const QObject *object, const QString &name)
{
    if (!object)
        return false;
    return PublicMethods(object->metaObject()).contains(name.toCaseFolded());
}

bool HasProperty(const QObject *object, const QString &name)
{
    if (!object)
        return false;
    const QMetaObject *mo = object->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i)
        if (QString::fromLatin1(mo->property(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    for (const QByteArray &n : object->dynamicPropertyNames())
        if (QString::fromLatin1(n).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<QVariant> Call(QObject *object, const QString &name, const QVariantList &args)
{
    if (!object)
        return std::nullopt;
    DispatchError err;
    auto r = Dispatch::tryCall(object, name, args, &err, CallKind::Method);
    if (!r)
        qWarning().noquote() << "command" << name << "failed:" << err.number << err.description;
    return r;
}

QVariant Get(QObject *object, const QString &name)
{
    DispatchError err;
    auto r = Dispatch::tryCall(object, name, {}, &err, CallKind::Get);
    return r ? *r : QVariant();
}

bool Set(QObject *object, const QString &name, const QVariant &value)
{
    DispatchError err;
    return bool(Dispatch::tryCall(object, name, {value}, &err, CallKind::Let));
}

} // namespace rf::Comandos
