#pragma once
// Conversions of tagged values (QVariant) to the types the document keeps,
// with the reading rules of stored values:
//  - an empty value (invalid or null QVariant) converts to 0, "" and false;
//  - to an integer type: numbers are rounded to the nearest whole number,
//    halves to the even neighbour; a value outside the target's range fails;
//  - to a truth value: any non-zero number is true;
//  - text that spells a number converts to that number ("True"/"False" also
//    convert to truth values); other text converting to a number or truth
//    value fails.
// A failure is std::nullopt.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace rf {

bool VarIsEmpty(const QVariant &v);
bool VarIsNumber(const QVariant &v);

std::optional<double> VarToDouble(const QVariant &v);
std::optional<float> VarToFloat(const QVariant &v);
std::optional<qint16> VarToInt16(const QVariant &v);
std::optional<qint32> VarToInt32(const QVariant &v);
std::optional<quint8> VarToByte(const QVariant &v);
std::optional<bool> VarToBool(const QVariant &v);
// Numbers in decimal, truth values "True"/"False"; a byte array fails.
std::optional<QString> VarToText(const QVariant &v);
// Only a byte array converts.
std::optional<QByteArray> VarToBytes(const QVariant &v);

// The leading number of a text (blanks first allowed), 0 when it has none:
// "12abc" -> 12, "  -3.5" -> -3.5, "x" -> 0.
double LeadingNumber(const QString &text);

}  // namespace rf
