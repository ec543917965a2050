#include "pictures/decode_jobs.h"

#include "pictures/decoding_pace.h"
#include "pictures/picture_decoder.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace rf::pictures {

namespace {

// A decoded picture too large for the picture cache (over 64 MB a
// picture) would be decoded again by every redraw, and a batch holding many
// at once would hold gigabytes: it is kept reduced, smoothly, to at most
// this many pixels, more than a box on the page shows.
constexpr qint64 kMaxKeptBytes = 64LL * 1024 * 1024;
constexpr qint64 kReducedPixels = 2048LL * 2048;
// Idle threads go soon: the pool is busy only while pictures are read.
constexpr int kIdleMs = 5000;

QImage Kept(const QImage &image)
{
    if (image.sizeInBytes() <= kMaxKeptBytes)
        return image;
    const double f = std::sqrt(double(kReducedPixels) / (double(image.width()) * image.height()));
    const QSize size(std::max(1, int(image.width() * f)), std::max(1, int(image.height() * f)));
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Documents (whose thumbnail is read) are read on the window's thread; no
// file job needs the reader.
struct NoDocuments final : DocumentThumbnailReader
{
    bool IsBinary(const QString &) const override { return false; }
    QByteArray GetThumbnailBits(const QString &) const override { return {}; }
};

// A decoding starts late by the pace's delay, unless it is stopped
// meanwhile.
void AwaitPace(const DecodeJob &job)
{
    const int delayMs = CurrentDecodingPace().delayMs;
    if (delayMs <= 0)
        return;
    const QDeadlineTimer due(delayMs);
    while (!job.stop.load() && !due.hasExpired())
        QThread::msleep(5);
}

Picture Decode(const DecodeJob &job, const DecodeControl &control)
{
    if (job.file.isEmpty())
        return DecodeBoxPicture(job.bytes, control);
    const NoDocuments none;
    return LoadPictureFile(job.file, job.filter, control, none);
}

} // namespace

int PictureDecodeThreads()
{
    return std::clamp(QThread::idealThreadCount(), 2, 6);
}

DecodeThreads::DecodeThreads(std::function<void()> announce)
    : m_announce(std::move(announce)), m_pool(PictureDecodeThreads(), kIdleMs, "rf pictures")
{
}

DecodeThreads::~DecodeThreads()
{
    Stop();
}

void DecodeThreads::Start(const std::vector<std::shared_ptr<DecodeJob>> &jobs)
{
    if (jobs.empty())
        return;
    const DecodeControl base = DecodeControl::Current();
    {
        std::lock_guard<std::mutex> lock(m_startedMutex);
        std::erase_if(m_started, [](const auto &weak) { return weak.expired(); });
        for (const auto &job : jobs)
            m_started.push_back(job);
    }
    for (const auto &job : jobs)
        m_pool.Start([this, job, base] { Run(*job, base); });
}

void DecodeThreads::Run(DecodeJob &job, const DecodeControl &base)
{
    Picture result;
    AwaitPace(job);
    if (!job.stop.load()) {
        DecodeControl control = base;
        control.stop = &job.stop;
        result = Decode(job, control);
        result.image = Kept(result.image);
    }
    // The copies the page asked for, made here off the window's thread;
    // the picture itself is then let go of unless a batch wants it whole.
    std::vector<PictureCopyForm> wanted;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        wanted = job.wanted;
    }
    std::vector<std::pair<PictureCopyForm, QImage>> made;
    if (result.decoded() && !job.stop.load()) {
        for (const PictureCopyForm &form : wanted)
            made.emplace_back(form, StretchedPicture(result.image, form));
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        job.done = true;
        job.valid = !job.stop.load();
        job.made = std::move(made);
        job.reduced = !job.made.empty() && !job.keepWhole;
        if (job.reduced)
            result.image = QImage();
        job.result = result;
    }
    m_changed.notify_all();
    if (job.announce && !job.stop.load() && m_announce)
        m_announce();
}

void DecodeThreads::Stop()
{
    std::vector<std::shared_ptr<DecodeJob>> jobs;
    {
        std::lock_guard<std::mutex> lock(m_startedMutex);
        for (const auto &weak : m_started)
            if (auto job = weak.lock()) {
                job->stop.store(true);
                jobs.push_back(std::move(job));
            }
        m_started.clear();
    }
    m_pool.Clear();
    m_pool.WaitForDone();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &job : jobs) {
            if (!job->done) {
                job->done = true;
                job->valid = false;
            }
        }
    }
    m_changed.notify_all();
}

bool DecodeThreads::Want(DecodeJob &job, const QList<PictureCopyForm> &forms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (job.done)
        return false;
    if (forms.isEmpty())
        job.keepWhole = true;
    for (const PictureCopyForm &form : forms) {
        if (std::find(job.wanted.begin(), job.wanted.end(), form) == job.wanted.end())
            job.wanted.push_back(form);
    }
    return true;
}

} // namespace rf::pictures
