#include "pictures/picture_batch.h"

#include "pictures/picture_decoder.h"
#include "platform/byte_buffers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPainter>
#include <QMetaObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>

namespace rf::pictures {

struct PictureBatch::Job
{
    QByteArray bytes;      // a box's picture bytes, or empty for a file
    QString file;          // a picture file's path
    QString identity;      // the file's identity (FileIdentity)
    SizeFilter filter;     // read on the window's thread
    qint64 cost = 0;       // the order of work (pixels by the header, else later by the byte count)
    bool announce = false; // its end is told to the arrival listeners
    std::atomic<bool> stop{false};
    // Guarded by the work's mutex.
    bool done = false;
    bool valid = false; // done without being stopped: the result is the picture's own
    Picture result;
    // The copies the page asked for, and those made of them (handed over
    // once). A picture decoded into copies is not kept whole (`reduced`,
    // the result then holds no picture) unless a batch without copies
    // took the job on (`keepWhole`).
    std::vector<PictureCopyForm> wanted;
    bool keepWhole = false;
    bool reduced = false;
    std::vector<std::pair<PictureCopyForm, QImage>> made;
};

namespace {

using Job = PictureBatch::Job;

// A decoded picture too large for the picture cache (over 64 MB a
// picture) would be decoded again by every redraw, and a batch holding many
// at once would hold gigabytes: it is kept reduced, smoothly, to at most
// this many pixels, more than a box on the page shows.
constexpr qint64 kMaxKeptBytes = 64LL * 1024 * 1024;
constexpr qint64 kReducedPixels = 2048LL * 2048;
// The order of work of the pictures for a helper: after any picture the Qt
// readers read.
constexpr qint64 kHelperCost = qint64(1) << 40;

QImage Kept(const QImage &image)
{
    if (image.sizeInBytes() <= kMaxKeptBytes)
        return image;
    const double f = std::sqrt(double(kReducedPixels) / (double(image.width()) * image.height()));
    const QSize size(std::max(1, int(image.width() * f)), std::max(1, int(image.height() * f)));
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The copies made for the page and not taken yet, the oldest first, within
// kMadeCopiesBytes. Touched on the window's thread only.
constexpr qint64 kMadeCopiesBytes = 64LL * 1024 * 1024;

struct MadeCopy
{
    QByteArray bytes;
    PictureCopyForm form;
    QImage image;
};

struct MadeCopies
{
    std::list<MadeCopy> copies;
    qint64 bytes = 0;
};

MadeCopies &Made()
{
    static MadeCopies made;
    return made;
}

std::list<MadeCopy>::iterator FindMade(const QByteArray &bytes, const PictureCopyForm &form)
{
    std::list<MadeCopy> &copies = Made().copies;
    return std::find_if(copies.begin(), copies.end(),
                        [&](const MadeCopy &c) { return c.form == form && SameBytes(c.bytes, bytes); });
}

// Moves the copies a job made to the kept ones. Under the work's mutex.
void KeepMadeCopies(PictureBatch::Job &job);

// The end of every job is signalled here; the waiting batches look at
// their own jobs.
struct Signal
{
    std::mutex mutex;
    std::condition_variable changed;
};

Signal &Work()
{
    static Signal signal;
    return signal;
}

// The jobs handed to the threads and not yet let go of by them.
struct Started
{
    std::mutex mutex;
    std::vector<std::weak_ptr<Job>> jobs;
};

Started &StartedJobs()
{
    static Started started;
    return started;
}

// What goes on in the background, touched on the window's thread only.
struct Background
{
    QHash<QByteArray, std::shared_ptr<Job>> pictures;
    QHash<QString, std::shared_ptr<Job>> files;
    int harvested = 0; // done since the background was last idle
    int total = 0;     // taken on since then
    std::map<int, std::function<void()>> listeners;
    int nextListener = 1;
    bool told = false; // an arrival is on its way to the listeners
};

Background &Behind()
{
    static Background background;
    return background;
}

// Picture files read, by identity: the page's background picture, and the
// last few it had (a file put back as it was is not read again).
constexpr int kKeptFiles = 4;

QHash<QString, Picture> &KeptFiles()
{
    static QHash<QString, Picture> kept;
    return kept;
}

void KeepFile(const QString &identity, const Picture &picture)
{
    QHash<QString, Picture> &kept = KeptFiles();
    if (!kept.contains(identity) && kept.size() >= kKeptFiles)
        kept.clear();
    kept.insert(identity, picture);
}

void TellListeners()
{
    Background &b = Behind();
    b.told = false;
    // A listener may add or remove listeners: it works on a copy.
    const auto listeners = b.listeners;
    for (const auto &[id, arrived] : listeners) {
        if (Behind().listeners.count(id))
            arrived();
    }
}

// From a thread of the pool: the listeners hear of it on the thread of
// the application's events.
void Announce()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [] {
        if (!Behind().told) {
            Behind().told = true;
            TellListeners();
        }
    }, Qt::QueuedConnection);
}

QThreadPool &Pool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(PictureDecodeThreads());
        // Idle threads go soon: the pool is busy only while pictures are
        // read.
        pool.setExpiryTimeout(5000);
        qAddPostRoutine(EndPictureThreads);
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

void StartJobs(const std::vector<std::shared_ptr<Job>> &jobs)
{
    if (jobs.empty())
        return;
    // Read here, on the window's thread: the helper's path is looked up
    // there.
    const DecodeControl base = DecodeControl::Current();
    Started &started = StartedJobs();
    {
        std::lock_guard<std::mutex> lock(started.mutex);
        std::erase_if(started.jobs, [](const auto &weak) { return weak.expired(); });
        for (const auto &job : jobs)
            started.jobs.push_back(job);
    }
    for (const auto &job : jobs) {
        Pool().start([job, base] {
            Picture result;
            if (!job->stop.load()) {
                DecodeControl control = base;
                control.stop = &job->stop;
                if (job->file.isEmpty()) {
                    result = DecodeBoxPicture(job->bytes, control);
                } else {
                    // Documents (whose thumbnail is read) are read on the
                    // window's thread; no file job needs the reader.
                    struct NoDocuments final : DocumentThumbnailReader
                    {
                        bool IsBinary(const QString &) const override { return false; }
                        QByteArray GetThumbnailBits(const QString &) const override { return {}; }
                    } none;
                    result = LoadPictureFile(job->file, job->filter, control, none);
                }
                result.image = Kept(result.image);
            }
            // The copies the page asked for, made here off the window's
            // thread; the picture itself is then let go of unless a batch
            // wants it whole.
            std::vector<PictureCopyForm> wanted;
            {
                std::lock_guard<std::mutex> lock(Work().mutex);
                wanted = job->wanted;
            }
            std::vector<std::pair<PictureCopyForm, QImage>> made;
            const bool decoded = !result.isNull() && !result.placeholder && result.errorNumber == kNoError
                                 && !result.skipped;
            if (decoded && !job->stop.load()) {
                for (const PictureCopyForm &form : wanted)
                    made.emplace_back(form, StretchedPicture(result.image, form));
            }
            {
                std::lock_guard<std::mutex> lock(Work().mutex);
                job->done = true;
                job->valid = !job->stop.load();
                job->made = std::move(made);
                job->reduced = !job->made.empty() && !job->keepWhole;
                if (job->reduced)
                    result.image = QImage();
                job->result = result;
            }
            Work().changed.notify_all();
            if (job->announce && !job->stop.load())
                Announce();
        });
    }
}

bool IsDocumentFile(const QString &path)
{
    return globalImage::GetExtension(path).toLower() == QLatin1String("qzm");
}

void KeepMadeCopies(PictureBatch::Job &job)
{
    MadeCopies &kept = Made();
    for (auto &[form, image] : job.made) {
        if (FindMade(job.bytes, form) != kept.copies.end())
            continue;
        kept.bytes += image.sizeInBytes();
        kept.copies.push_back(MadeCopy{job.bytes, form, std::move(image)});
    }
    job.made.clear();
    while (kept.bytes > kMadeCopiesBytes && !kept.copies.empty()) {
        kept.bytes -= kept.copies.front().image.sizeInBytes();
        kept.copies.pop_front();
    }
}

// Whether every copy of `forms` of `bytes` is kept already.
bool CopiesMade(const QByteArray &bytes, const QList<PictureCopyForm> &forms)
{
    return std::all_of(forms.begin(), forms.end(),
                       [&](const PictureCopyForm &form) { return FindMade(bytes, form) != Made().copies.end(); });
}

// Asks a job not done yet for the copies `forms` as well, or, when there
// are none, for the picture whole. False when the job is done (what it
// did cannot change any more).
bool Want(Job &job, const QList<PictureCopyForm> &forms)
{
    std::lock_guard<std::mutex> lock(Work().mutex);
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

} // namespace

QImage StretchedPicture(const QImage &image, const PictureCopyForm &form)
{
    QImage out(form.size, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    out.fill(QColor::fromRgba(form.back));
    if (!image.isNull()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform, form.smooth);
        p.drawImage(QRect(QPoint(0, 0), form.size), image);
    }
    return out;
}

std::optional<QImage> TakePictureCopy(const QByteArray &bytes, const PictureCopyForm &form)
{
    MadeCopies &kept = Made();
    if (const auto it = FindMade(bytes, form); it != kept.copies.end()) {
        QImage image = std::move(it->image);
        kept.bytes -= image.sizeInBytes();
        kept.copies.erase(it);
        return image;
    }
    if (const auto *batch = dynamic_cast<const PictureBatch *>(CurrentPictureBatch()))
        return batch->TakeCopy(bytes, form);
    return std::nullopt;
}

void ClearMadePictureCopies()
{
    Made().copies.clear();
    Made().bytes = 0;
}

qint64 MadePictureCopiesBytes()
{
    return Made().bytes;
}

// Run as the application object goes, before Qt's own objects do. A
// stopped job may still be ending its helper, with Qt objects of its
// thread; left running past that point it would meet the application's
// teardown (a damaged heap at exit).
void EndPictureThreads()
{
    std::vector<std::shared_ptr<Job>> jobs;
    {
        Started &started = StartedJobs();
        std::lock_guard<std::mutex> lock(started.mutex);
        for (const auto &weak : started.jobs)
            if (auto job = weak.lock()) {
                job->stop.store(true);
                jobs.push_back(std::move(job));
            }
        started.jobs.clear();
    }
    Pool().clear();
    Pool().waitForDone();
    // A job dropped from the queue before it ran never ends by itself:
    // it ends here, unread, so that nothing waits for it.
    {
        std::lock_guard<std::mutex> lock(Work().mutex);
        for (const auto &job : jobs) {
            if (!job->done) {
                job->done = true;
                job->valid = false;
            }
        }
    }
    Work().changed.notify_all();
    Background &b = Behind();
    b.pictures.clear();
    b.files.clear();
    b.harvested = 0;
    b.total = 0;
}

void StopBackgroundDecoding()
{
    Background &b = Behind();
    for (const auto &job : b.pictures)
        job->stop.store(true);
    for (const auto &job : b.files)
        job->stop.store(true);
    EndPictureThreads();
    // The copies made for the page and not taken go too: each holds its
    // picture's bytes.
    ClearMadePictureCopies();
}

int HarvestPictures()
{
    Background &b = Behind();
    int arrived = 0;
    std::lock_guard<std::mutex> lock(Work().mutex);
    // The jobs done leave the background; what they read goes where the
    // next redraw finds it.
    const auto harvest = [&](auto &jobs) {
        for (auto it = jobs.begin(); it != jobs.end();) {
            Job &job = **it;
            if (!job.done) {
                ++it;
                continue;
            }
            if (job.valid) {
                if (!job.file.isEmpty())
                    KeepFile(job.identity, job.result);
                else if (!job.reduced)
                    globalImage::CachePicture(job.bytes, job.result);
                KeepMadeCopies(job);
                ++arrived;
            }
            ++b.harvested;
            it = jobs.erase(it);
        }
    };
    harvest(b.pictures);
    harvest(b.files);
    if (b.pictures.isEmpty() && b.files.isEmpty()) {
        b.harvested = 0;
        b.total = 0;
    }
    return arrived;
}

BackgroundCount BackgroundDecoding()
{
    const Background &b = Behind();
    BackgroundCount c;
    c.total = b.total;
    c.done = b.harvested;
    std::lock_guard<std::mutex> lock(Work().mutex);
    for (const auto &job : b.pictures)
        c.done += job->done ? 1 : 0;
    for (const auto &job : b.files)
        c.done += job->done ? 1 : 0;
    return c;
}

int AddPictureArrivalListener(std::function<void()> arrived)
{
    Background &b = Behind();
    const int id = b.nextListener++;
    b.listeners.emplace(id, std::move(arrived));
    return id;
}

void RemovePictureArrivalListener(int id)
{
    Behind().listeners.erase(id);
}

QString FileIdentity(const QString &rawPath)
{
    const QString path = rawPath.trimmed();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QString();
    const SizeFilter filter = SizeFilter::Current();
    // The time of the last change of the file's entry as well: a file
    // replaced within the same millisecond by one of the same size still
    // counts as another.
    return QStringLiteral("%1\n%2\n%3\n%4\n%5\n%6")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.metadataChangeTime().toMSecsSinceEpoch())
        .arg(filter.on ? 1 : 0)
        .arg(filter.limitMb);
}

Picture BackgroundPicture(const QString &path, const DocumentThumbnailReader &documents)
{
    const QString identity = FileIdentity(path);
    // A path that names no file: the placeholder picture, as reading it
    // gives.
    if (identity.isEmpty())
        return LoadPictureFile(path, SizeFilter::Current(), DecodeControl::Current(), documents);
    const auto kept = KeptFiles().constFind(identity);
    if (kept != KeptFiles().constEnd())
        return *kept;
    if (const auto *batch = dynamic_cast<const PictureBatch *>(CurrentPictureBatch())) {
        if (std::optional<Picture> fromBatch = batch->LookupFile(identity)) {
            if (!fromBatch->skipped)
                KeepFile(identity, *fromBatch);
            return *fromBatch;
        }
    }
    const Picture p = LoadPictureFile(path, SizeFilter::Current(), DecodeControl::Current(), documents);
    KeepFile(identity, p);
    return p;
}

void ClearKeptFiles()
{
    KeptFiles().clear();
}

std::unique_ptr<PictureBatch> LeaveUnread(const QList<QByteArray> &pictures, const QString &file,
                                          const QList<QList<PictureCopyForm>> &copies)
{
    if (CurrentPictureBatch())
        return nullptr;
    HarvestPictures();
    PictureBatchOptions options;
    options.start = false;
    options.file = file;
    options.copies = copies;
    auto batch = std::make_unique<PictureBatch>(pictures, options);
    batch->Collect();
    return batch;
}

int PictureDecodeThreads()
{
    return std::clamp(QThread::idealThreadCount(), 2, 6);
}

PictureWaitHost::~PictureWaitHost() = default;

PictureBatch::PictureBatch(const QList<QByteArray> &pictures, int budgetMs, bool start)
    : PictureBatch(pictures, [&] {
          PictureBatchOptions o;
          o.budgetMs = budgetMs;
          o.start = start;
          return o;
      }())
{
}

void PictureBatch::Take(const std::shared_ptr<Job> &job, bool own)
{
    m_jobs.push_back(job);
    if (own)
        m_own.push_back(job);
    if (job->file.isEmpty())
        m_byBytes.insert(job->bytes, job);
    else
        m_byFile.insert(job->identity, job);
}

PictureBatch::PictureBatch(const QList<QByteArray> &pictures, const PictureBatchOptions &options)
    : m_options(options), m_previous(CurrentPictureBatch())
{
    m_clock.start();
    Background &behind = Behind();
    std::vector<std::shared_ptr<Job>> toStart;
    const auto newJob = [&](std::shared_ptr<Job> job) {
        // Not started: left unread unless the background has it.
        if (!m_options.start) {
            Take(job, true);
            return;
        }
        job->announce = m_options.keep;
        if (m_options.keep) {
            if (job->file.isEmpty())
                behind.pictures.insert(job->bytes, job);
            else
                behind.files.insert(job->identity, job);
            ++behind.total;
        }
        Take(job, true);
        toStart.push_back(job);
    };

    for (qsizetype n = 0; n < pictures.size(); ++n) {
        const QByteArray &bytes = pictures.at(n);
        const QList<PictureCopyForm> forms =
            n < m_options.copies.size() ? m_options.copies.at(n) : QList<PictureCopyForm>();
        if (bytes.isEmpty())
            continue;
        if (const auto it = m_byBytes.constFind(bytes); it != m_byBytes.constEnd()) {
            Want(**it, forms);
            continue;
        }
        if (globalImage::IsPictureCached(bytes) || (!forms.isEmpty() && CopiesMade(bytes, forms)))
            continue;
        // Being read in the background already: never started twice.
        if (const auto it = behind.pictures.constFind(bytes); it != behind.pictures.constEnd() && Want(**it, forms)) {
            Take(*it, false);
            continue;
        }
        auto job = std::make_shared<Job>();
        job->bytes = bytes;
        job->wanted.assign(forms.begin(), forms.end());
        job->keepWhole = forms.isEmpty();
        const QSize size = PictureHeaderSize(bytes);
        // A picture the Qt readers do not know goes to a helper process,
        // which takes far longer than the readers: after every one they
        // know.
        job->cost = size.isValid() ? qint64(size.width()) * size.height() : kHelperCost + bytes.size();
        newJob(job);
    }

    // The page's background picture, by the file's identity: an unchanged
    // file is read once; a document's thumbnail and a missing file are
    // answered at once, on this thread.
    const QString identity = FileIdentity(m_options.file);
    if (!identity.isEmpty() && !KeptFiles().contains(identity) && !IsDocumentFile(m_options.file.trimmed())) {
        if (const auto it = behind.files.constFind(identity); it != behind.files.constEnd()) {
            Take(*it, false);
        } else {
            auto job = std::make_shared<Job>();
            job->file = m_options.file.trimmed();
            job->identity = identity;
            job->filter = SizeFilter::Current();
            job->cost = kHelperCost + QFileInfo(job->file).size();
            newJob(job);
        }
    }

    SetCurrentPictureBatch(this);

    // Small pictures first: many of them are done within the budget while
    // a large one would keep a thread for long.
    std::stable_sort(toStart.begin(), toStart.end(), [](const auto &a, const auto &b) { return a->cost < b->cost; });
    StartJobs(toStart);
}

PictureBatch::~PictureBatch()
{
    // Unfinished work of its own stops, unless the background keeps it;
    // the threads let go of it on their own (a helper is killed within a
    // tenth of a second).
    if (!m_options.keep) {
        for (const auto &job : m_own)
            job->stop.store(true);
    }
    if (CurrentPictureBatch() == this)
        SetCurrentPictureBatch(m_previous);
}

int PictureBatch::DoneOf(bool ownOnly) const
{
    std::lock_guard<std::mutex> lock(Work().mutex);
    int n = 0;
    for (const auto &job : ownOnly ? m_own : m_jobs)
        n += job->done ? 1 : 0;
    return n;
}

int PictureBatch::Done() const
{
    return DoneOf(false);
}

bool PictureBatch::Finished() const
{
    if (m_cancelled.load() || m_collected)
        return true;
    if (m_options.budgetMs > 0 && m_clock.elapsed() >= m_options.budgetMs)
        return true;
    if (!m_options.start)
        return true;
    if (m_options.waitForEarlier)
        return Done() >= Total();
    return DoneOf(true) >= int(m_own.size());
}

void PictureBatch::Cancel()
{
    m_cancelled.store(true);
    Work().changed.notify_all();
}

bool PictureBatch::WaitFor(int ms)
{
    if (Finished())
        return true;
    qint64 wait = ms;
    if (m_options.budgetMs > 0)
        wait = std::min<qint64>(wait, std::max<qint64>(0, m_options.budgetMs - m_clock.elapsed()));
    {
        const auto &jobs = m_options.waitForEarlier ? m_jobs : m_own;
        std::unique_lock<std::mutex> lock(Work().mutex);
        Work().changed.wait_for(lock, std::chrono::milliseconds(wait), [&] {
            return m_cancelled.load()
                   || std::all_of(jobs.begin(), jobs.end(), [](const auto &job) { return job->done; });
        });
    }
    return Finished();
}

PictureBatchResult PictureBatch::Collect()
{
    PictureBatchResult r;
    if (m_collected)
        return r;
    m_collected = true;
    std::lock_guard<std::mutex> lock(Work().mutex);
    for (const auto &job : m_jobs) {
        if (job->done && job->valid) {
            if (!job->file.isEmpty())
                KeepFile(job->identity, job->result);
            else if (!job->reduced)
                globalImage::CachePicture(job->bytes, job->result);
            KeepMadeCopies(*job);
            ++r.decoded;
        } else {
            ++r.skipped;
        }
    }
    if (!m_options.keep) {
        // Left unread: whatever the thread still does is thrown away.
        for (const auto &job : m_own) {
            if (!(job->done && job->valid)) {
                job->stop.store(true);
                job->valid = false;
            }
        }
    }
    return r;
}

namespace {

std::optional<Picture> Answer(const std::shared_ptr<Job> &job)
{
    {
        std::lock_guard<std::mutex> lock(Work().mutex);
        if (job->done && job->valid && job->reduced)
            return std::nullopt;
        if (job->done && job->valid)
            return job->result;
    }
    Picture skipped;
    skipped.skipped = true;
    return skipped;
}

} // namespace

std::optional<Picture> PictureBatch::Lookup(const QByteArray &bytes) const
{
    const auto it = m_byBytes.constFind(bytes);
    if (it == m_byBytes.constEnd())
        return std::nullopt;
    return Answer(*it);
}

std::optional<QImage> PictureBatch::TakeCopy(const QByteArray &bytes, const PictureCopyForm &form) const
{
    const auto it = m_byBytes.constFind(bytes);
    if (it == m_byBytes.constEnd())
        return std::nullopt;
    Job &job = **it;
    std::lock_guard<std::mutex> lock(Work().mutex);
    if (!job.done || !job.valid)
        return std::nullopt;
    const auto made = std::find_if(job.made.begin(), job.made.end(), [&](const auto &m) { return m.first == form; });
    if (made == job.made.end())
        return std::nullopt;
    QImage image = std::move(made->second);
    job.made.erase(made);
    return image;
}

std::optional<Picture> PictureBatch::LookupFile(const QString &identity) const
{
    const auto it = m_byFile.constFind(identity);
    if (it == m_byFile.constEnd())
        return std::nullopt;
    return Answer(*it);
}

std::unique_ptr<PictureBatch> DecodePictures(const QList<QByteArray> &pictures, PictureWaitHost &host, bool budget,
                                             const QString &file, const QList<QList<PictureCopyForm>> &copies)
{
    if (CurrentPictureBatch())
        return nullptr;
    HarvestPictures();
    const int pageWait = host.PageWaitMs();
    const bool keep = pageWait >= 0;
    if (keep && budget) {
        // An ordinary redraw of the page: a moment for the pictures it
        // starts itself, without any window; the rest arrive later.
        PictureBatchOptions options;
        options.budgetMs = std::max(1, pageWait);
        options.keep = true;
        options.waitForEarlier = false;
        options.start = host.StartsDecoding();
        options.file = file;
        options.copies = copies;
        auto batch = std::make_unique<PictureBatch>(pictures, options);
        batch->WaitFor(pageWait);
        batch->Collect();
        return batch;
    }
    PictureBatchOptions options;
    options.budgetMs = budget ? host.BudgetMs() : 0;
    options.keep = keep;
    options.file = file;
    options.copies = copies;
    auto batch = std::make_unique<PictureBatch>(pictures, options);
    if (batch->Total() > 0 && !batch->WaitFor(0))
        host.Wait(*batch);
    batch->Collect();
    return batch;
}

} // namespace rf::pictures
