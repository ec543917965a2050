#include "pictures/picture_batch.h"

#include "pictures/picture_decoder.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace rf::pictures {

struct PictureBatch::Shared
{
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
};

struct PictureBatch::Job
{
    QByteArray bytes;
    qint64 cost = 0; // pixels by the header, else the byte count: the order of work
    std::atomic<bool> stop{false};
    // Guarded by Shared::mutex.
    bool done = false;
    bool valid = false; // done without being stopped: the result is the picture's own
    Picture result;
};

namespace {

// A decoded picture too large for the picture cache (over 64 MB a
// picture) would be decoded again by every redraw, and a batch holding many
// at once would hold gigabytes: it is kept reduced, smoothly, to at most
// this many pixels, more than a box on the page shows.
constexpr qint64 kMaxKeptBytes = 64LL * 1024 * 1024;
constexpr qint64 kReducedPixels = 2048LL * 2048;

QImage Kept(const QImage &image)
{
    if (image.sizeInBytes() <= kMaxKeptBytes)
        return image;
    const double f = std::sqrt(double(kReducedPixels) / (double(image.width()) * image.height()));
    const QSize size(std::max(1, int(image.width() * f)), std::max(1, int(image.height() * f)));
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The jobs handed to the threads and not yet let go of by them.
struct Started
{
    std::mutex mutex;
    std::vector<std::weak_ptr<PictureBatch::Job>> jobs;
};

Started &StartedJobs()
{
    static Started started;
    return started;
}

QThreadPool &Pool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(PictureDecodeThreads());
        // Idle threads go soon: the pool is busy only around a redraw.
        pool.setExpiryTimeout(5000);
        qAddPostRoutine(EndPictureThreads);
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

} // namespace

// Run as the application object goes, before Qt's own objects do. A
// stopped job may still be ending its helper, with Qt objects of its
// thread; left running past that point it would meet the application's
// teardown (a damaged heap at exit).
void EndPictureThreads()
{
    Pool().clear();
    {
        Started &started = StartedJobs();
        std::lock_guard<std::mutex> lock(started.mutex);
        for (const auto &weak : started.jobs)
            if (const auto job = weak.lock())
                job->stop.store(true);
        started.jobs.clear();
    }
    Pool().waitForDone();
}

std::unique_ptr<PictureBatch> LeaveUnread(const QList<QByteArray> &pictures)
{
    if (CurrentPictureBatch())
        return nullptr;
    auto batch = std::make_unique<PictureBatch>(pictures, 0, false);
    batch->Collect();
    return batch;
}

int PictureDecodeThreads()
{
    return std::clamp(QThread::idealThreadCount(), 2, 6);
}

PictureWaitHost::~PictureWaitHost() = default;

PictureBatch::PictureBatch(const QList<QByteArray> &pictures, int budgetMs, bool start)
    : m_shared(std::make_shared<Shared>()), m_budgetMs(budgetMs), m_previous(CurrentPictureBatch())
{
    m_clock.start();
    for (const QByteArray &bytes : pictures) {
        if (bytes.isEmpty() || m_byBytes.contains(bytes) || globalImage::IsPictureCached(bytes))
            continue;
        auto job = std::make_shared<Job>();
        job->bytes = bytes;
        const QSize size = PictureHeaderSize(bytes);
        job->cost = size.isValid() ? qint64(size.width()) * size.height() : bytes.size();
        m_byBytes.insert(bytes, job);
        m_jobs.push_back(job);
    }
    SetCurrentPictureBatch(this);
    if (m_jobs.empty() || !start)
        return;

    // Small pictures first: many of them are done within the budget while
    // a large one would keep a thread for long.
    std::stable_sort(m_jobs.begin(), m_jobs.end(),
                     [](const auto &a, const auto &b) { return a->cost < b->cost; });

    // Read here, on the window's thread: the helper's path is looked up
    // there.
    const DecodeControl base = DecodeControl::Current();
    Started &started = StartedJobs();
    {
        std::lock_guard<std::mutex> lock(started.mutex);
        std::erase_if(started.jobs, [](const auto &weak) { return weak.expired(); });
        for (const auto &job : m_jobs)
            started.jobs.push_back(job);
    }
    for (const auto &job : m_jobs) {
        std::shared_ptr<Shared> shared = m_shared;
        Pool().start([job, shared, base] {
            Picture result;
            if (!job->stop.load()) {
                DecodeControl control = base;
                control.stop = &job->stop;
                result = DecodeBoxPicture(job->bytes, control);
                result.image = Kept(result.image);
            }
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                job->done = true;
                job->valid = !job->stop.load();
                job->result = result;
                ++shared->done;
            }
            shared->changed.notify_all();
        });
    }
}

PictureBatch::~PictureBatch()
{
    // Unfinished work stops; the threads let go of it on their own (a
    // helper is killed within a tenth of a second).
    for (const auto &job : m_jobs)
        job->stop.store(true);
    if (CurrentPictureBatch() == this)
        SetCurrentPictureBatch(m_previous);
}

int PictureBatch::Done() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->done;
}

bool PictureBatch::Finished() const
{
    if (m_cancelled.load() || m_collected)
        return true;
    if (m_budgetMs > 0 && m_clock.elapsed() >= m_budgetMs)
        return true;
    return Done() >= Total();
}

void PictureBatch::Cancel()
{
    m_cancelled.store(true);
    m_shared->changed.notify_all();
}

bool PictureBatch::WaitFor(int ms)
{
    if (Finished())
        return true;
    qint64 wait = ms;
    if (m_budgetMs > 0)
        wait = std::min<qint64>(wait, std::max<qint64>(0, m_budgetMs - m_clock.elapsed()));
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        const int total = Total();
        m_shared->changed.wait_for(lock, std::chrono::milliseconds(wait),
                                   [&] { return m_shared->done >= total || m_cancelled.load(); });
    }
    return Finished();
}

PictureBatchResult PictureBatch::Collect()
{
    PictureBatchResult r;
    if (m_collected)
        return r;
    m_collected = true;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    for (const auto &job : m_jobs) {
        if (job->done && job->valid) {
            globalImage::CachePicture(job->bytes, job->result);
            ++r.decoded;
        } else {
            // Left unread: whatever the thread still does is thrown away.
            job->stop.store(true);
            job->valid = false;
            ++r.skipped;
        }
    }
    return r;
}

std::optional<Picture> PictureBatch::Lookup(const QByteArray &bytes) const
{
    const auto it = m_byBytes.constFind(bytes);
    if (it == m_byBytes.constEnd())
        return std::nullopt;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (m_collected && (*it)->valid)
            return (*it)->result;
    }
    Picture skipped;
    skipped.skipped = true;
    return skipped;
}

std::unique_ptr<PictureBatch> DecodePictures(const QList<QByteArray> &pictures, PictureWaitHost &host, bool budget)
{
    if (CurrentPictureBatch())
        return nullptr;
    auto batch = std::make_unique<PictureBatch>(pictures, budget ? host.BudgetMs() : 0);
    if (batch->Total() > 0 && !batch->WaitFor(0))
        host.Wait(*batch);
    batch->Collect();
    return batch;
}

} // namespace rf::pictures
