#pragma once
// Work on the rows of a large picture shared out between the processor's
// cores: the page's redraw fills and blends tens of megabytes, more than
// one core moves through memory at its best speed.
#include <functional>

namespace rf {

// Calls fn(first, last) on bands of rows [first, last) that together make
// [0, count), each band on a thread of its own (the calling thread takes the
// first), and returns when every band is done. Bands are at least
// `minRows` rows high; with fewer rows, a single core, or no helper thread
// free, the calling thread does all of it. `fn` runs on helper threads: it
// must only touch its own rows and throw nothing.
void InBands(int count, int minRows, const std::function<void(int first, int last)> &fn);

} // namespace rf
