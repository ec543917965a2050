#pragma once
// Small helpers: per-user "Main" values and template escapes.
//
// The platform id is in platform/system_info.h, the hourglass pointer in
// platform/hourglass.h; the dialog look and keeping a window on top are in
// windows/common_dialogs.h.
#include <QString>

namespace modMisc {

// Per-user value of section "Main" of the application "Ramifloxia3"; absent
// gives `def`.
QString GetMainSetting(const QString &key, const QString &def = QString());
void SaveMainSetting(const QString &key, const QString &value);

// Every "/+" becomes CR LF, then every "/-" becomes TAB.
QString UnescapeText(const QString &text);

} // namespace modMisc
