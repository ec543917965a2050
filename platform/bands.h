#pragma once
// Work on the rows of a large picture shared out between the processor's
// cores: the page's redraw fills and blends tens of megabytes, more than
// one core moves through memory at its best speed.
//
// One pool of threads serves all of it (the page's fill, the alpha shadows,
// the page's pieces). It belongs to the owners of the open windows'
// background work: the first one makes it (BandPool::Share), each holds a
// share, and the last one to let go ends it, joining its threads, before
// main returns. Without a holder the work runs on the calling thread. A
// band's work never outlives the call that hands it out, so windows share
// the pool without waiting on each other's work.
#include <functional>
#include <memory>

namespace rf {

class WorkerPool;

class BandPool
{
public:
    BandPool();
    // Waits for its threads (none is busy: every call waits for its own
    // work).
    ~BandPool();
    BandPool(const BandPool &) = delete;
    BandPool &operator=(const BandPool &) = delete;

    // Helper threads at most (the caller's thread comes beside them).
    int MaxHelpers() const;
    // Runs `work` on the calling thread and at once on up to `helpers`
    // threads of the pool that are free now, and returns when every run is
    // over. The runs share the work out among themselves (an atomic
    // counter of parts): how many of them run is not fixed. A helper that
    // gets to run only once the caller's own run is over does not run it
    // (nor is it waited for). `work` must throw nothing.
    void Together(int helpers, const std::function<void()> &work);

    // The pool held by the window owners, made by the first call; its
    // threads end when the last share goes.
    static std::shared_ptr<BandPool> Share();
    // The pool while a share of it is held; null otherwise.
    static std::shared_ptr<BandPool> Live();

    // Threads alive now (idle ones end after a while).
    int Threads() const;

private:
    std::unique_ptr<WorkerPool> m_threads;
};

// Calls fn(first, last) on bands of rows [first, last) that together make
// [0, count), side by side on the live band pool's threads and the calling
// thread, and returns when every band is done. Bands are at least
// `minRows` rows high, a few per thread; with fewer rows, a single core,
// or no pool thread free, the calling thread does all of it. `fn` runs on
// helper threads: it must only touch its own rows and throw nothing.
void InBands(int count, int minRows, const std::function<void(int first, int last)> &fn);

} // namespace rf
