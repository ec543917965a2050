#include "platform/bands.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <latch>

namespace rf {

namespace {

constexpr int kMaxBands = 4;

// Threads of their own: the global pool may be busy decoding pictures, and
// a band waiting behind those would hold the window up.
QThreadPool &BandThreads()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, std::min(QThread::idealThreadCount(), kMaxBands) - 1));
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

} // namespace

void InBands(int count, int minRows, const std::function<void(int first, int last)> &fn)
{
    if (count <= 0)
        return;
    const int cores = std::min(QThread::idealThreadCount(), kMaxBands);
    const int bands = std::clamp(count / std::max(1, minRows), 1, std::max(1, cores));
    if (bands <= 1) {
        fn(0, count);
        return;
    }
    const auto bandStart = [count, bands](int b) { return int(qint64(count) * b / bands); };
    std::latch done(bands - 1);
    for (int b = 1; b < bands; ++b) {
        const int first = bandStart(b), last = bandStart(b + 1);
        auto job = [&fn, &done, first, last] {
            fn(first, last);
            done.count_down();
        };
        if (!BandThreads().tryStart(job))
            job();
    }
    fn(0, bandStart(1));
    done.wait();
}

} // namespace rf
