#pragma once
// How much memory the system can still give: what keeps pictures made for
// later (the page's record of its last redraw, the boxes' shadows) lets
// them go when memory runs short, rather than push the machine into swap.
#include <QtGlobal>

#include <functional>
#include <optional>

namespace rf {

// Memory the system can still give without swapping (MemAvailable of
// /proc/meminfo) and all of it (MemTotal), in bytes; nothing where the
// system does not tell.
std::optional<qint64> AvailableMemory();
std::optional<qint64> TotalMemory();

// True when memory is short: the system can give less than a twentieth of
// all of it, or less than 256 MB. Unknown counts as not short.
bool MemoryShort();

// The test MemoryShort makes, for a test to put its own in place (and back
// afterwards).
std::function<bool()> &MemoryShortTest();

} // namespace rf
