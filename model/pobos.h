#pragma once
// Truth-value texts and small number and text helpers. Truth values are
// true/false here; NotFlag and BoolToStr take the stored numbers (-1 true,
// 0 false) as well.
//
// The other shared routines of this family live with the layer their work
// belongs to: platform queries in platform/system_info.h, path splitting
// and file checks in platform/file_names.h, the banded gradient in
// graphics/gradient.h.
#include <QString>
#include <QVariant>

#include <cstdint>

namespace pobos {

bool NotFlag(const QVariant &value);
// a / (b * c); b or c 0 gives an infinite or NaN result (no error is raised).
double RatioOf(double a, double b, double c);
// Overlapping occurrences count ("aaa" holds "aa" twice); case-sensitive.
int16_t CountOf(const QString &text, const QString &pattern);
QString BoolToStr(const QVariant &value);
bool StrToBool(const QString &text);

} // namespace pobos
