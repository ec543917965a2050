#pragma once
// Small helpers: per-user "Main" values, the platform id, dialog look,
// template escapes, keeping a window on top, and the hourglass pointer.
#include <QString>

#include <cstdint>


namespace modMisc {

// Per-user value of section "Main" of the application "Ramifloxia3"; absent
// gives `def`.
QString GetMainSetting(const QString &key, const QString &def = QString());
void SaveMainSetting(const QString &key, const QString &value);

// The platform id the program reports: always 2 (the family whose
// behaviour the program follows: enhanced menus and shadows allowed).
int16_t GetPlatformId();

// Every "/+" becomes CR LF, then every "/-" becomes TAB.
QString UnescapeText(const QString &text);



} // namespace modMisc

// Hourglass pointer on (true) or off (false), nesting-safe: calls with true
// and false pair up, and the pointer goes back when the outermost call ends;
// a false without a matching true does nothing. Either call then lets
// pending events run once so that the pointer shows at once.
void HourGlass(bool Activate);
// Depth of HourGlass(true) calls not yet ended (for tests and diagnostics).
int HourGlassDepth();
