// Linked into the test programs that decode pictures. With
// RAMIFLOXIA_SLOW_PICTURES=<ms> in the environment (the timing check of
// scripts/test.sh), every picture decoded off the window's thread starts that
// many milliseconds late and a redraw of the page waits for none: a test
// that reads the result of that decoding without waiting for it (WaitFor of
// tests/support/wait.h) then fails on any machine, not only on a slow one.
#include "pictures/decoding_pace.h"

#include <QtGlobal>

namespace {

// Set before main() runs, before any decoding can start.
[[maybe_unused]] const bool kPaceSet = [] {
    const int delayMs = qEnvironmentVariableIntValue("RAMIFLOXIA_SLOW_PICTURES");
    if (delayMs > 0)
        rf::pictures::SetDecodingPace({delayMs, 0});
    return true;
}();

} // namespace
