#include "pictures/picture_batch.h"

#include "pictures/decoding_pace.h"
#include "pictures/picture_decoder.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace rf::pictures {

namespace {

// The order of work of the pictures for a helper: after any picture the Qt
// readers read.
constexpr qint64 kHelperCost = qint64(1) << 40;

bool IsDocumentFile(const QString &path)
{
    return globalImage::GetExtension(path).toLower() == QLatin1String("qzm");
}

// Whether every copy of `forms` of `bytes` is kept already.
bool CopiesMade(const MadeCopies &made, const QByteArray &bytes, const QList<PictureCopyForm> &forms)
{
    return std::all_of(forms.begin(), forms.end(),
                       [&](const PictureCopyForm &form) { return made.Has(bytes, form); });
}

// The pictures of `pictures` asked for without copies: drawn whole.
QList<QByteArray> WantedWhole(const QList<QByteArray> &pictures, const QList<QList<PictureCopyForm>> &copies)
{
    QList<QByteArray> whole;
    for (qsizetype n = 0; n < pictures.size(); ++n) {
        if (n >= copies.size() || copies.at(n).isEmpty())
            whole.append(pictures.at(n));
    }
    return whole;
}

const PictureBatch *CurrentBatch()
{
    return dynamic_cast<const PictureBatch *>(CurrentPictureBatch());
}

} // namespace

std::optional<QImage> TakePictureCopy(const QByteArray &bytes, const PictureCopyForm &form)
{
    if (const PictureBatch *batch = CurrentBatch())
        return batch->TakeCopy(bytes, form);
    return std::nullopt;
}

Picture BackgroundPicture(const QString &path, const DocumentThumbnailReader &documents)
{
    const QString identity = FileIdentity(path);
    // A path that names no file: the placeholder picture, as reading it
    // gives.
    if (identity.isEmpty())
        return LoadPictureFile(path, SizeFilter::Current(), DecodeControl::Current(), documents);
    if (std::optional<Picture> kept = KeptFile(identity))
        return *kept;
    if (const PictureBatch *batch = CurrentBatch()) {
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

std::unique_ptr<PictureBatch> LeaveUnread(PictureWork &work, const QList<QByteArray> &pictures, const QString &file,
                                          const QList<QList<PictureCopyForm>> &copies)
{
    if (CurrentPictureBatch())
        return nullptr;
    work.Harvest();
    PictureBatchOptions options;
    options.start = false;
    options.file = file;
    options.copies = copies;
    auto batch = std::make_unique<PictureBatch>(work, pictures, options);
    batch->Collect();
    return batch;
}

PictureWaitHost::~PictureWaitHost() = default;

PictureBatch::PictureBatch(PictureWork &work, const QList<QByteArray> &pictures, int budgetMs, bool start)
    : PictureBatch(work, pictures, [&] {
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
        m_byPicture.insert(job->id, job);
    else
        m_byFile.insert(job->identity, job);
}

// A job of the batch's own: not started, it is left unread unless the
// background has it; kept, it goes on in the background.
void PictureBatch::TakeOn(const std::shared_ptr<Job> &job, std::vector<std::shared_ptr<Job>> &toStart)
{
    Take(job, true);
    if (!m_options.start)
        return;
    if (m_options.keep)
        m_work.KeepInBackground(job);
    toStart.push_back(job);
}

void PictureBatch::TakePicture(const QByteArray &bytes, const QList<PictureCopyForm> &forms,
                               std::vector<std::shared_ptr<Job>> &toStart)
{
    if (bytes.isEmpty())
        return;
    const PictureId id = IdentifyPicture(bytes);
    if (const auto it = m_byPicture.constFind(id); it != m_byPicture.constEnd()) {
        m_work.Threads().Want(**it, forms);
        return;
    }
    if (globalImage::IsPictureCached(bytes) || (!forms.isEmpty() && CopiesMade(m_work.Copies(), bytes, forms)))
        return;
    // Being read in the background already: never started twice.
    if (const auto behind = m_work.InBackground(id); behind && m_work.Threads().Want(*behind, forms)) {
        Take(behind, false);
        return;
    }
    auto job = std::make_shared<Job>();
    job->bytes = bytes;
    job->id = id;
    job->wanted.assign(forms.begin(), forms.end());
    job->keepWhole = forms.isEmpty();
    const QSize size = PictureHeaderSize(bytes);
    // A picture the Qt readers do not know goes to a helper process, which
    // takes far longer than the readers: after every one they know.
    job->cost = size.isValid() ? qint64(size.width()) * size.height() : kHelperCost + bytes.size();
    TakeOn(job, toStart);
}

// The page's background picture, by the file's identity: an unchanged file
// is read once; a document's thumbnail and a missing file are answered at
// once, on this thread.
void PictureBatch::TakeFile(std::vector<std::shared_ptr<Job>> &toStart)
{
    const QString identity = FileIdentity(m_options.file);
    if (identity.isEmpty() || KeptFile(identity) || IsDocumentFile(m_options.file.trimmed()))
        return;
    if (const auto behind = m_work.FileInBackground(identity)) {
        Take(behind, false);
        return;
    }
    auto job = std::make_shared<Job>();
    job->file = m_options.file.trimmed();
    job->identity = identity;
    job->filter = SizeFilter::Current();
    job->cost = kHelperCost + QFileInfo(job->file).size();
    TakeOn(job, toStart);
}

PictureBatch::PictureBatch(PictureWork &work, const QList<QByteArray> &pictures, const PictureBatchOptions &options)
    : m_work(work), m_options(options), m_previous(CurrentPictureBatch())
{
    m_clock.start();
    // The copies made for this page are kept until it takes them, however
    // many it asks for, and so are the pictures it draws whole.
    if (!m_options.copies.isEmpty())
        m_work.Copies().SetWanted(pictures, m_options.copies);
    globalImage::WantPicturesWhole(WantedWhole(pictures, m_options.copies));
    std::vector<std::shared_ptr<Job>> toStart;
    for (qsizetype n = 0; n < pictures.size(); ++n)
        TakePicture(pictures.at(n), n < m_options.copies.size() ? m_options.copies.at(n) : QList<PictureCopyForm>(),
                    toStart);
    TakeFile(toStart);

    SetCurrentPictureBatch(this);

    // Small pictures first: many of them are done within the budget while
    // a large one would keep a thread for long.
    std::stable_sort(toStart.begin(), toStart.end(), [](const auto &a, const auto &b) { return a->cost < b->cost; });
    m_work.Threads().Start(toStart);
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
    std::lock_guard<std::mutex> lock(m_work.Threads().Mutex());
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
    m_work.Threads().Changed().notify_all();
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
        std::unique_lock<std::mutex> lock(m_work.Threads().Mutex());
        m_work.Threads().Changed().wait_for(lock, std::chrono::milliseconds(wait), [&] {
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
    std::lock_guard<std::mutex> lock(m_work.Threads().Mutex());
    for (const auto &job : m_jobs) {
        if (job->done && job->valid) {
            m_work.Deliver(*job);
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

std::optional<Picture> PictureBatch::Answer(const std::shared_ptr<Job> &job) const
{
    {
        std::lock_guard<std::mutex> lock(m_work.Threads().Mutex());
        if (job->done && job->valid && job->reduced)
            return std::nullopt;
        if (job->done && job->valid)
            return job->result;
    }
    Picture skipped;
    skipped.skipped = true;
    return skipped;
}

std::optional<Picture> PictureBatch::Lookup(const QByteArray &bytes) const
{
    const auto it = m_byPicture.constFind(IdentifyPicture(bytes));
    if (it == m_byPicture.constEnd())
        return std::nullopt;
    return Answer(*it);
}

std::optional<QImage> PictureBatch::TakeCopy(const QByteArray &bytes, const PictureCopyForm &form) const
{
    if (std::optional<QImage> kept = m_work.Copies().Take(bytes, form))
        return kept;
    const auto it = m_byPicture.constFind(IdentifyPicture(bytes));
    if (it == m_byPicture.constEnd())
        return std::nullopt;
    Job &job = **it;
    std::lock_guard<std::mutex> lock(m_work.Threads().Mutex());
    if (!job.done || !job.valid)
        return std::nullopt;
    const auto made = std::find_if(job.made.begin(), job.made.end(), [&](const auto &m) { return m.first == form; });
    if (made == job.made.end())
        return std::nullopt;
    QImage image = std::move(made->second);
    job.made.erase(made);
    // Kept as taken, for a later page that asks for it again.
    m_work.Copies().KeepTaken(bytes, form, image);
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
    PictureWork &work = host.Work();
    work.Harvest();
    int pageWait = host.PageWaitMs();
    if (const int paceWait = CurrentDecodingPace().pageWaitMs; pageWait >= 0 && paceWait >= 0)
        pageWait = std::min(pageWait, paceWait);
    const bool keep = pageWait >= 0;
    PictureBatchOptions options;
    options.keep = keep;
    options.file = file;
    options.copies = copies;
    if (keep && budget) {
        // An ordinary redraw of the page: a moment for the pictures it
        // starts itself, without any window; the rest arrive later.
        options.budgetMs = std::max(1, pageWait);
        options.waitForEarlier = false;
        options.start = host.StartsDecoding();
        auto batch = std::make_unique<PictureBatch>(work, pictures, options);
        batch->WaitFor(pageWait);
        batch->Collect();
        return batch;
    }
    options.budgetMs = budget ? host.BudgetMs() : 0;
    auto batch = std::make_unique<PictureBatch>(work, pictures, options);
    if (batch->Total() > 0 && !batch->WaitFor(0))
        host.Wait(*batch);
    batch->Collect();
    return batch;
}

} // namespace rf::pictures
