#include "platform/bands.h"

#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>

// Guards rows done twice or left out, and bands thinner than asked, however
// the rows and the cores share out, with the band pool held and without.
TEST(Bands, EveryRowIsDoneOnceInBandsOfAtLeastTheRowsAsked)
{
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "pool held" : "no pool");
        const std::shared_ptr<rf::BandPool> pool = held ? rf::BandPool::Share() : nullptr;
        struct Case
        {
            int count, minRows;
        };
        const Case cases[] = {{0, 1}, {1, 1}, {7, 1}, {7, 128}, {1000, 128}, {1001, 1}, {4099, 1024}};
        for (const Case &c : cases) {
            auto done = std::make_unique<std::atomic<int>[]>(size_t(std::max(1, c.count)));
            std::mutex m;
            std::set<Qt::HANDLE> threads;
            int bands = 0;
            bool thin = false;
            rf::InBands(c.count, c.minRows, [&](int first, int last) {
                for (int r = first; r < last; ++r)
                    ++done[size_t(r)];
                std::lock_guard<std::mutex> lock(m);
                ++bands;
                threads.insert(QThread::currentThreadId());
                thin = thin || (last - first < c.minRows && last - first < c.count);
            });
            for (int r = 0; r < c.count; ++r)
                ASSERT_EQ(done[size_t(r)].load(), 1) << c.count << " rows, row " << r;
            EXPECT_FALSE(thin) << c.count << " rows";
            EXPECT_EQ(bands == 0, c.count == 0) << c.count << " rows";
            EXPECT_LE(int(threads.size()), bands);
            if (!held)
                EXPECT_LE(threads.size(), size_t(1));
        }
    }
}

// The pool is made by the first share and ended by the last: its threads
// are joined before the last share returns, so none is left to run while
// the program ends. Work handed to it runs side by side on its threads and
// the caller's, each run once per thread that took it.
TEST(Bands, ThePoolLivesWhileItIsSharedAndItsThreadsRunSideBySide)
{
    ASSERT_FALSE(rf::BandPool::Live());
    std::shared_ptr<rf::BandPool> first = rf::BandPool::Share();
    std::shared_ptr<rf::BandPool> second = rf::BandPool::Share();
    EXPECT_EQ(first, second);
    EXPECT_EQ(rf::BandPool::Live(), first);
    EXPECT_GE(first->MaxHelpers(), 1);

    // Every run waits until a second one has started: one run at a time
    // would never get past it (the waiting is bounded by the ceiling of a
    // hung test, so a fault fails rather than hangs).
    std::atomic<int> runs{0};
    std::atomic<bool> together{false};
    first->Together(1, [&] {
        ++runs;
        const QDeadlineTimer ceiling(rf::test::kHungTestMs);
        while (runs.load() < 2 && !ceiling.hasExpired())
            QThread::usleep(100);
        together = together || runs.load() >= 2;
    });
    EXPECT_TRUE(together);
    EXPECT_EQ(runs.load(), 2);

    first.reset();
    EXPECT_TRUE(rf::BandPool::Live());
    std::weak_ptr<rf::BandPool> gone = second;
    second.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(rf::BandPool::Live());
}

// A helper that gets to the work only once the caller's own run is over
// (its thread was busy elsewhere) leaves the work alone: nothing of the
// call, which may refer to the caller's stack, runs after it returned.
// The pool's end joins the helpers still on their way.
TEST(Bands, AHelperComingLateLeavesTheWorkAlone)
{
    auto afterReturn = std::make_shared<std::atomic<int>>(0);
    auto runs = std::make_shared<std::atomic<int>>(0);
    {
        const std::shared_ptr<rf::BandPool> pool = rf::BandPool::Share();
        for (int k = 0; k < 2000; ++k) {
            auto returned = std::make_shared<std::atomic<bool>>(false);
            pool->Together(pool->MaxHelpers(), [returned, afterReturn, runs] {
                ++*runs;
                if (returned->load())
                    ++*afterReturn;
            });
            returned->store(true);
        }
    }
    EXPECT_FALSE(rf::BandPool::Live());
    EXPECT_EQ(afterReturn->load(), 0);
    EXPECT_GE(runs->load(), 2000);
}
