#include "platform/bands.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>

// Guards rows done twice or left out, and bands thinner than asked, however
// the rows and the cores share out.
TEST(Bands, EveryRowIsDoneOnceInBandsOfAtLeastTheRowsAsked)
{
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
    }
}
