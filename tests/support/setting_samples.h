#pragma once
// Sample values for the document settings' types, for tests that go through
// the table of settings.
#include "model/document.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <type_traits>

namespace rf::test {

// A value of type T for sample k (k >= 1), never the type's empty value,
// different for different k.
template <typename T>
T Sample(int k)
{
    if constexpr (std::is_same_v<T, bool>)
        return k % 2 == 1;
    else if constexpr (std::is_same_v<T, QString>)
        return QStringLiteral("valor %1").arg(k);
    else if constexpr (std::is_same_v<T, QStringList>)
        return {QStringLiteral("9"), QString::number(k)};
    else if constexpr (std::is_same_v<T, QVariant>)
        return QVariant(QStringLiteral("variante %1").arg(k));
    else if constexpr (std::is_same_v<T, rf::NumeroVariable>)
        return rf::NumeroVariable(double(k) + 0.5);
    else if constexpr (std::is_floating_point_v<T>)
        return T(k) + T(0.25);
    else
        return T(k % 100 + 1);
}

}  // namespace rf::test
