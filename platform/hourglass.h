#pragma once
// The hourglass pointer of the whole application, shown around long work.

// Hourglass pointer on (true) or off (false), nesting-safe: calls with true
// and false pair up, and the pointer goes back when the outermost call ends;
// a false without a matching true does nothing. Either call then lets
// pending events run once so that the pointer shows at once.
void HourGlass(bool Activate);
// Depth of HourGlass(true) calls not yet ended (for tests and diagnostics).
int HourGlassDepth();
