#include "app/command_call.h"

#include "platform/dispatch.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMetaObject>

namespace rf::Comandos {

bool HasMethod(const QObject *object, const QString &name)
{
    if (!object)
        return false;
    const QMetaObject *mo = object->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal || m.access() != QMetaMethod::Public)
            continue;
        if (m.methodType() != QMetaMethod::Slot && m.methodType() != QMetaMethod::Method)
            continue;
        if (QString::fromLatin1(m.name()).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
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
