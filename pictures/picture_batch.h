#pragma once
// The pictures of a document decoded side by side, off the window's thread,
// on a small pool of threads (each picture the Qt readers refuse in a helper
// process of its own, with the helper's limits), the smallest first.
//
// A redraw first gathers the picture bytes of its boxes (and the page's
// background picture file) and hands them to DecodePictures: a batch takes
// on the distinct pictures the cache has no result for. How long it waits
// is its owner's choice (PictureWaitHost):
//   - an export or a print waits for every picture, with progress and a
//     cancel button, also for pictures an earlier batch started;
//   - an ordinary redraw of the page, when the owner keeps decoding in the
//     background (PageWaitMs >= 0), waits a moment at most, only for the
//     pictures it starts itself and without running events; what is still
//     being read goes on in the background, and the owner is told on its
//     own thread when a picture is done (PictureWork::AddArrivalListener),
//     to draw the page again with it. A later redraw never starts a picture
//     again nor waits for it while it is being read;
//   - otherwise the batch waits under the owner's budget and what it leaves
//     unread is stopped (helpers killed) and tried again by the next batch.
// The batch stays the current one while the redraw runs:
// PictureFromPicArray then gives the pictures not read yet as `skipped`,
// without decoding them. A decoded picture too large for the cache is kept
// reduced to 2048 x 2048 pixels' worth, so that a document of many huge
// pictures is neither held in full nor decoded again by every redraw.
#include "pictures/made_copies.h"
#include "pictures/picture_files.h"
#include "pictures/picture_loader.h"
#include "pictures/picture_work.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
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
    // The decoding the batches of this owner go to (its threads, its
    // background, its copies).
    virtual PictureWork &Work() = 0;
    // The budget of one batch in milliseconds.
    virtual int BudgetMs() const = 0;
    // Called on the window's thread, before any drawing, while `batch`
    // decodes on other threads; returns once batch.Finished() (every
    // picture read, the budget spent, or batch.Cancel() called). It may run
    // the event loop: nothing has been drawn yet.
    virtual void Wait(PictureBatch &batch) = 0;
    // Negative (the default): every batch waits through Wait and stops
    // what it leaves unread. Otherwise the owner keeps decoding in the
    // background: an ordinary redraw waits this many milliseconds at most,
    // without Wait, for the pictures it starts itself, and a picture any
    // batch leaves unread goes on being decoded (its arrival is told to the
    // arrival listeners).
    virtual int PageWaitMs() const { return -1; }
    // With background decoding: false while a redraw must not start any
    // decoding (the page drawn again for pictures that arrived).
    virtual bool StartsDecoding() const { return true; }
};

// The copies the page asked for (PictureBatchOptions::copies): those of
// `bytes` that the current batch's work made are handed over here, from the
// batch's work or from the copies kept since it ended (which keep it, as
// one taken: MadeCopies); nullopt for one not made (yet), or without a
// current batch. Run on the window's thread.
std::optional<QImage> TakePictureCopy(const QByteArray &bytes, const PictureCopyForm &form);

struct PictureBatchResult
{
    int decoded = 0; // read, the picture or a failure as the loader gives it
    int skipped = 0; // left unread (budget or cancel)
};

// How a batch goes about its pictures.
struct PictureBatchOptions
{
    // <= 0: no budget (the batch waits for every picture, each within its
    // own limits).
    int budgetMs = 0;
    // False: nothing is started; what the batch took on stays unread
    // unless it is being decoded in the background already.
    bool start = true;
    // The pictures left unread go on in the background.
    bool keep = false;
    // Finished also waits for the pictures an earlier batch started (and
    // left to the background); otherwise only for the batch's own.
    bool waitForEarlier = true;
    // A picture file to read as well (the page's background picture); ""
    // for none.
    QString file;
    // Per picture of the batch's list (the same order; none for a shorter
    // list), the copies the page draws of it. A picture asked for copies
    // is decoded into them and not kept whole, unless a batch without
    // copies (a print) takes it on before it is done: the page never holds
    // a picture at its full size for long.
    QList<QList<PictureCopyForm>> copies;
};

class PictureBatch final : public PictureBatchView
{
public:
    // Takes on the distinct, non-empty pictures of `pictures` that the
    // cache has no result for and starts decoding them. `budgetMs` <= 0:
    // no budget (the batch waits for every picture, each within its own
    // limits). The batch is the current one until it is destroyed.
    PictureBatch(PictureWork &work, const QList<QByteArray> &pictures, int budgetMs, bool start = true);
    PictureBatch(PictureWork &work, const QList<QByteArray> &pictures, const PictureBatchOptions &options);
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
    // Ends the waiting: hands what was read to the cache, stops the rest
    // (unless the batch keeps it decoding in the background). Called once,
    // after the waiting (DecodePictures does).
    PictureBatchResult Collect();

    // A picture decoded into the copies the page asked for gives nullopt:
    // it is not kept whole (TakePictureCopy gives the copies).
    std::optional<Picture> Lookup(const QByteArray &bytes) const override;
    // The copy `form` of `bytes` made by the batch's work (kept by it, or
    // made by a job of the batch), kept by the work as one taken.
    std::optional<QImage> TakeCopy(const QByteArray &bytes, const PictureCopyForm &form) const;
    // The picture file the batch took on, by its identity (FileIdentity).
    std::optional<Picture> LookupFile(const QString &identity) const;

private:
    using Job = DecodeJob;
    void Take(const std::shared_ptr<Job> &job, bool own);
    void TakeOn(const std::shared_ptr<Job> &job, std::vector<std::shared_ptr<Job>> &toStart);
    void TakePicture(const QByteArray &bytes, const QList<PictureCopyForm> &forms,
                     std::vector<std::shared_ptr<Job>> &toStart);
    void TakeFile(std::vector<std::shared_ptr<Job>> &toStart);
    int DoneOf(bool ownOnly) const;
    std::optional<Picture> Answer(const std::shared_ptr<Job> &job) const;

    PictureWork &m_work;
    std::vector<std::shared_ptr<Job>> m_jobs;
    std::vector<std::shared_ptr<Job>> m_own; // started by this batch
    QHash<PictureId, std::shared_ptr<Job>> m_byPicture;
    QHash<QString, std::shared_ptr<Job>> m_byFile;
    std::atomic<bool> m_cancelled{false};
    bool m_collected = false;
    PictureBatchOptions m_options;
    QElapsedTimer m_clock;
    const PictureBatchView *m_previous;
};

// The whole step before a redraw: a batch of `pictures` (and of the picture
// file `file`, when not ""), the waiting, then Collect. With `budget` true
// (an ordinary redraw of the page) a host that keeps decoding in the
// background (PageWaitMs >= 0) is not asked to wait: the batch waits
// PageWaitMs at most, running no events, for the pictures it started; any
// other host waits through Wait under its budget. With `budget` false the
// batch has none (exports and prints wait for every picture; the user can
// still cancel). Null when another batch is current (a redraw run while an
// outer one waits, the flattening inside a print): that batch stays in
// charge.
std::unique_ptr<PictureBatch> DecodePictures(const QList<QByteArray> &pictures, PictureWaitHost &host,
                                             bool budget = true, const QString &file = QString(),
                                             const QList<QList<PictureCopyForm>> &copies = {});

// A batch that decodes nothing: every picture of `pictures` the cache has
// no result for is left unread, unless it arrived from the background (a
// live drag's redraws). Null when another batch is current.
std::unique_ptr<PictureBatch> LeaveUnread(PictureWork &work, const QList<QByteArray> &pictures,
                                          const QString &file = QString(),
                                          const QList<QList<PictureCopyForm>> &copies = {});

// The page's background picture, read from its file as LoadImageFile does:
// kept by the file's identity, so that an unchanged file is read once. While
// a batch is current it gives the batch's answer (`skipped` while the file
// is still being read); without one the file is read here. A missing file
// gives the placeholder picture.
Picture BackgroundPicture(const QString &path, const DocumentThumbnailReader &documents);

} // namespace rf::pictures
