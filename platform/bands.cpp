#include "platform/bands.h"

#include "platform/worker_pool.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace rf {

namespace {

// Threads of a fill at most: memory is the limit, not the cores.
constexpr int kMaxFillBands = 4;
// Bands handed out per thread.
constexpr int kBandsPerThread = 4;
// Threads of the pool at most, beside the caller's.
constexpr int kMaxHelpers = 7;
// An idle thread ends after this long; a redraw soon after finds it still.
constexpr int kIdleMs = 30000;

struct Shared
{
    std::mutex lock;
    std::weak_ptr<BandPool> pool;
};

Shared &SharedPool()
{
    static Shared shared;
    return shared;
}

} // namespace

BandPool::BandPool()
    : m_threads(std::make_unique<WorkerPool>(std::clamp(QThread::idealThreadCount() - 1, 1, kMaxHelpers), kIdleMs,
                                             "rf bands"))
{
}

// The worker pool joins its threads as it goes.
BandPool::~BandPool() = default;

int BandPool::MaxHelpers() const
{
    return m_threads->MaxThreads();
}

int BandPool::Threads() const
{
    return m_threads->Threads();
}

namespace {

// One call's work shared with the helpers: open until the caller has done
// its part. A helper that comes to it later (its thread was busy elsewhere,
// as on a machine whose cores are all taken) finds it closed and leaves the
// work alone, so the caller waits only for the helpers that took part;
// the object outlives the call for them.
struct Call
{
    std::mutex lock;
    std::condition_variable ended;
    const std::function<void()> *work = nullptr;
    bool open = true;
    int running = 0;
};

} // namespace

void BandPool::Together(int helpers, const std::function<void()> &work)
{
    const auto call = std::make_shared<Call>();
    call->work = &work;
    const auto helper = [call] {
        {
            std::lock_guard<std::mutex> locker(call->lock);
            if (!call->open)
                return;
            ++call->running;
        }
        (*call->work)();
        // Counted under the mutex: what the helper wrote is then seen by the
        // caller.
        std::lock_guard<std::mutex> locker(call->lock);
        --call->running;
        call->ended.notify_all();
    };
    for (int started = 0; started < std::min(helpers, MaxHelpers()) && m_threads->TryStart(helper); ++started) {
    }
    work();
    std::unique_lock<std::mutex> locker(call->lock);
    call->open = false;
    call->ended.wait(locker, [&] { return call->running == 0; });
}

std::shared_ptr<BandPool> BandPool::Share()
{
    Shared &s = SharedPool();
    std::lock_guard<std::mutex> locker(s.lock);
    std::shared_ptr<BandPool> pool = s.pool.lock();
    if (!pool) {
        pool = std::make_shared<BandPool>();
        s.pool = pool;
    }
    return pool;
}

std::shared_ptr<BandPool> BandPool::Live()
{
    Shared &s = SharedPool();
    std::lock_guard<std::mutex> locker(s.lock);
    return s.pool.lock();
}

void InBands(int count, int minRows, const std::function<void(int first, int last)> &fn)
{
    if (count <= 0)
        return;
    const std::shared_ptr<BandPool> pool = BandPool::Live();
    const int cores = pool ? std::min({pool->MaxHelpers() + 1, QThread::idealThreadCount(), kMaxFillBands}) : 1;
    // A few bands a thread: a helper that starts late still finds some to
    // take, and one slowed down holds back little.
    const int bands = std::clamp(count / std::max(1, minRows), 1, cores * kBandsPerThread);
    if (bands <= 1 || cores <= 1) {
        fn(0, count);
        return;
    }
    const auto bandStart = [count, bands](int b) { return int(qint64(count) * b / bands); };
    std::atomic<int> next{0};
    pool->Together(std::min(cores, bands) - 1, [&] {
        for (int b = next.fetch_add(1); b < bands; b = next.fetch_add(1))
            fn(bandStart(b), bandStart(b + 1));
    });
}

} // namespace rf
