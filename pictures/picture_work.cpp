#include "pictures/picture_work.h"

#include "pictures/picture_files.h"

#include <QCoreApplication>
#include <QEvent>

namespace rf::pictures {

namespace {

// Receives the arrivals on the thread that made the work: a plain event
// carries nothing of ours from the thread that posts it.
class ArrivalReceiver final : public QObject
{
public:
    explicit ArrivalReceiver(std::function<void()> arrived) : m_arrived(std::move(arrived)) {}
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        m_arrived();
        return true;
    }

private:
    std::function<void()> m_arrived;
};

} // namespace

PictureWork::PictureWork()
    : m_receiver(std::make_unique<ArrivalReceiver>([this] { TellListeners(); })),
      m_threads([this] { Announce(); })
{
}

PictureWork::~PictureWork()
{
    Stop();
}

std::shared_ptr<DecodeJob> PictureWork::InBackground(const PictureId &id) const
{
    return m_pictures.value(id);
}

std::shared_ptr<DecodeJob> PictureWork::FileInBackground(const QString &identity) const
{
    return m_files.value(identity);
}

void PictureWork::KeepInBackground(const std::shared_ptr<DecodeJob> &job)
{
    job->announce = true;
    if (job->file.isEmpty())
        m_pictures.insert(job->id, job);
    else
        m_files.insert(job->identity, job);
    ++m_total;
}

void PictureWork::Deliver(DecodeJob &job)
{
    if (!job.file.isEmpty())
        KeepFile(job.identity, job.result);
    else if (!job.reduced)
        globalImage::CachePicture(job.bytes, job.result);
    for (auto &[form, image] : job.made)
        m_copies.Keep(job.bytes, form, std::move(image));
    job.made.clear();
}

int PictureWork::Harvest()
{
    int arrived = 0;
    std::lock_guard<std::mutex> lock(m_threads.Mutex());
    // The jobs done leave the background; what they read goes where the
    // next redraw finds it.
    const auto harvest = [&](auto &jobs) {
        for (auto it = jobs.begin(); it != jobs.end();) {
            DecodeJob &job = **it;
            if (!job.done) {
                ++it;
                continue;
            }
            if (job.valid) {
                Deliver(job);
                ++arrived;
            }
            ++m_harvested;
            it = jobs.erase(it);
        }
    };
    harvest(m_pictures);
    harvest(m_files);
    if (m_pictures.isEmpty() && m_files.isEmpty()) {
        m_harvested = 0;
        m_total = 0;
    }
    return arrived;
}

BackgroundCount PictureWork::Count() const
{
    BackgroundCount c;
    c.total = m_total;
    c.done = m_harvested;
    std::lock_guard<std::mutex> lock(m_threads.Mutex());
    for (const auto &job : m_pictures)
        c.done += job->done ? 1 : 0;
    for (const auto &job : m_files)
        c.done += job->done ? 1 : 0;
    return c;
}

int PictureWork::AddArrivalListener(std::function<void()> arrived)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(arrived));
    return id;
}

void PictureWork::RemoveArrivalListener(int id)
{
    m_listeners.erase(id);
}

void PictureWork::Announce()
{
    if (m_posted.exchange(true))
        return;
    QCoreApplication::postEvent(m_receiver.get(), new QEvent(QEvent::User));
}

void PictureWork::TellListeners()
{
    m_posted.store(false);
    // A listener may add or remove listeners: it works on a copy.
    const auto listeners = m_listeners;
    for (const auto &[id, arrived] : listeners) {
        if (m_listeners.count(id))
            arrived();
    }
}

void PictureWork::Stop()
{
    // Every job of the background was started on the threads, which stop
    // it.
    m_threads.Stop();
    m_pictures.clear();
    m_files.clear();
    m_harvested = 0;
    m_total = 0;
    // The copies made for the page and not taken go too.
    m_copies.Clear();
}

} // namespace rf::pictures
