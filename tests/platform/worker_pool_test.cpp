// The pool our background work runs on: tasks run once each on at most its
// threads, a task is refused rather than queued when every thread is busy,
// queued tasks can be dropped, idle threads end, and the pool's end waits
// for the task under way.
#include "platform/worker_pool.h"

#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Spins until `flag` is set (bounded, so that a fault fails rather than hangs).
void Await(const std::atomic<bool> &flag)
{
    for (int i = 0; i < 600000 && !flag.load(); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

} // namespace

TEST(WorkerPool, EveryTaskRunsOnceOnAtMostItsThreadsAndIdleThreadsEnd)
{
    rf::WorkerPool pool(3, 50, "test pool");
    std::mutex lock;
    std::multiset<int> ran;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 40; ++i)
        pool.Start([&, i] {
            std::lock_guard<std::mutex> locker(lock);
            ran.insert(i);
            threads.insert(std::this_thread::get_id());
        });
    pool.WaitForDone();
    ASSERT_EQ(ran.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(ran.count(i), 1u) << i;
    EXPECT_LE(threads.size(), 3u);
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
    EXPECT_LE(pool.Threads(), 3);
    EXPECT_TRUE(rf::test::WaitFor([&] { return pool.Threads() == 0; }));
    // A pool whose threads ended serves again.
    std::atomic<bool> again{false};
    pool.Start([&] { again = true; });
    pool.WaitForDone();
    EXPECT_TRUE(again);
}

TEST(WorkerPool, ABusyPoolRefusesAtOnceDropsWhatIsQueuedAndWaitsForTheTaskUnderWay)
{
    std::atomic<bool> running{false}, release{false}, finished{false}, queuedRan{false};
    {
        rf::WorkerPool pool(1, 10000, "test pool");
        ASSERT_TRUE(pool.TryStart([&] {
            running = true;
            Await(release);
            finished = true;
        }));
        Await(running);
        ASSERT_TRUE(running);
        EXPECT_FALSE(pool.TryStart([&] { queuedRan = true; })) << "every thread is busy";
        pool.Start([&] { queuedRan = true; });
        pool.Clear();
        release = true;
        pool.WaitForDone();
        EXPECT_TRUE(finished);
        EXPECT_FALSE(queuedRan);

        // Ended while a task runs: the end waits for it.
        running = false;
        release = false;
        finished = false;
        pool.Start([&] {
            running = true;
            Await(release);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        });
        pool.Start([&] { queuedRan = true; });
        Await(running);
        release = true;
    }
    EXPECT_TRUE(finished);
}
