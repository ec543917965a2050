#pragma once
// A picture wait without a window, for tests and benchmarks: waits without
// running events, for the budget given. By default it has none: a redraw
// then draws every picture, each read within the helper's own limits,
// however slow the machine (a test of what a budget leaves unread gives one).
// It owns the decoding its batches go to, which it stops as it goes.
#include "pictures/picture_batch.h"

namespace rf::pictures {

class BlockingPictureWait : public PictureWaitHost
{
public:
    explicit BlockingPictureWait(int budgetMs = 0) : m_budgetMs(budgetMs) {}
    PictureWork &Work() override { return m_work; }
    int BudgetMs() const override { return m_budgetMs; }
    void setBudgetMs(int ms) { m_budgetMs = ms; }
    void Wait(PictureBatch &batch) override
    {
        while (!batch.WaitFor(1000)) {
        }
    }

private:
    int m_budgetMs;
    PictureWork m_work;
};

} // namespace rf::pictures
