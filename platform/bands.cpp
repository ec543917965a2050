#include "platform/bands.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace rf {

namespace {

// Bands of a fill at most: memory is the limit, not the cores.
constexpr int kMaxFillBands = 4;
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

BandPool::BandPool() : m_threads(std::make_unique<QThreadPool>())
{
    m_threads->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, kMaxHelpers));
    m_threads->setExpiryTimeout(kIdleMs);
}

BandPool::~BandPool()
{
    m_threads->waitForDone();
}

int BandPool::MaxHelpers() const
{
    return m_threads->maxThreadCount();
}

void BandPool::Together(int helpers, const std::function<void()> &work)
{
    QSemaphore done;
    int started = 0;
    for (int i = 0; i < std::min(helpers, MaxHelpers()); ++i) {
        if (!m_threads->tryStart([&work, &done] {
                work();
                done.release();
            }))
            break;
        ++started;
    }
    work();
    done.acquire(started);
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
    const int bands = std::clamp(count / std::max(1, minRows), 1, cores);
    if (bands <= 1) {
        fn(0, count);
        return;
    }
    const auto bandStart = [count, bands](int b) { return int(qint64(count) * b / bands); };
    std::atomic<int> next{0};
    pool->Together(bands - 1, [&] {
        for (int b = next.fetch_add(1); b < bands; b = next.fetch_add(1))
            fn(bandStart(b), bandStart(b + 1));
    });
}

} // namespace rf
