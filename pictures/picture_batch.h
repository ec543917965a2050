#pragma once
// The pictures of a document decoded side by side before a redraw, off the
// window's thread, under one budget for the whole document.
//
// A redraw first gathers the picture bytes of its boxes and hands them to
// DecodePictures: the distinct pictures the cache has no result for are
// decoded on a small pool of threads (each picture the Qt readers refuse in
// a helper process of its own, with the helper's limits), the smallest
// first. Meanwhile the window's PictureWaitHost waits: it shows progress
// and lets the user cancel the waiting. When every picture is read, the
// budget is spent or the waiting is cancelled, what was read goes to the
// picture cache and the rest is stopped (helpers killed). The batch stays
// the current one while the redraw runs: PictureFromPicArray then gives the
// pictures it left unread as `skipped`, without decoding them, and the next
// batch (the next redraw) tries them again. A decoded picture too large for
// the cache is kept reduced to 2048 x 2048 pixels' worth, so that a
// document of many huge pictures is neither held in full nor decoded again
// by every redraw.
#include "pictures/picture_loader.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace rf::pictures {

// The budget of one batch: longer than one helper may take (its own
// timeout), so that every batch finishes at least the pictures it started
// first.
inline constexpr int kPictureBudgetMs = 15000;

class PictureBatch;

// What a batch asks of its owner while it waits. The main window's
// implementation shows a progress window with a cancel button.
class PictureWaitHost
{
public:
    virtual ~PictureWaitHost();
    // The budget of one batch in milliseconds.
    virtual int BudgetMs() const = 0;
    // Called on the window's thread, before any drawing, while `batch`
    // decodes on other threads; returns once batch.Finished() (every
    // picture read, the budget spent, or batch.Cancel() called). It may run
    // the event loop: nothing has been drawn yet.
    virtual void Wait(PictureBatch &batch) = 0;
};

struct PictureBatchResult
{
    int decoded = 0; // read, the picture or a failure as the loader gives it
    int skipped = 0; // left unread (budget or cancel)
};

class PictureBatch final : public PictureBatchView
{
public:
    // Takes on the distinct, non-empty pictures of `pictures` that the
    // cache has no result for and starts decoding them. `budgetMs` <= 0:
    // no budget (the batch waits for every picture, each within its own
    // limits). The batch is the current one until it is destroyed.
    PictureBatch(const QList<QByteArray> &pictures, int budgetMs, bool start = true);
    ~PictureBatch() override;
    PictureBatch(const PictureBatch &) = delete;
    PictureBatch &operator=(const PictureBatch &) = delete;

    int Total() const { return int(m_jobs.size()); }
    int Done() const;
    // Every picture read, the budget spent, or the waiting cancelled.
    bool Finished() const;
    bool Cancelled() const { return m_cancelled.load(); }
    // Stops the waiting: the pictures not read yet are left unread.
    void Cancel();
    // Waits, running no events, until Finished or for at most `ms`
    // milliseconds; true when Finished.
    bool WaitFor(int ms);
    // Ends the waiting: hands what was read to the cache, stops the rest.
    // Called once, after the waiting (DecodePictures does).
    PictureBatchResult Collect();

    std::optional<Picture> Lookup(const QByteArray &bytes) const override;

    struct Job;
    struct Shared;

private:
    std::vector<std::shared_ptr<Job>> m_jobs;
    QHash<QByteArray, std::shared_ptr<Job>> m_byBytes;
    std::shared_ptr<Shared> m_shared;
    std::atomic<bool> m_cancelled{false};
    bool m_collected = false;
    int m_budgetMs;
    QElapsedTimer m_clock;
    const PictureBatchView *m_previous;
};

// The whole step before a redraw: a batch of `pictures`, the host's
// waiting (skipped when nothing needs decoding), then Collect. With
// `budget` false the batch has none (exports and prints wait for every
// picture; the user can still cancel). Null when another batch is current
// (a redraw run while an outer one waits, the flattening inside a print):
// that batch stays in charge.
std::unique_ptr<PictureBatch> DecodePictures(const QList<QByteArray> &pictures, PictureWaitHost &host,
                                             bool budget = true);

// A batch that decodes nothing: every picture of `pictures` the cache has
// no result for is left unread (a live drag's redraws). Null when another
// batch is current.
std::unique_ptr<PictureBatch> LeaveUnread(const QList<QByteArray> &pictures);

// Threads decoding at most at once.
int PictureDecodeThreads();

// Drops the work still queued, stops the work under way (its helpers are
// ended) and waits for the threads. Run by itself as the application
// object goes, once a batch has started work; the threads serve later
// batches again.
void EndPictureThreads();

} // namespace rf::pictures
