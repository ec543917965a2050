#pragma once
// The decoding of one window's pictures: its threads, the pictures it
// decodes in the background and who hears of their arrival, and the copies
// made for its page and not taken yet. One object per window, made and
// ended by the window's owner of background work; a second window in the
// same process has its own, and ending one leaves the other's alone.
//
// Which thread touches what: everything here is touched on the thread that
// made the object (the window's), except what the jobs guard by
// Threads().Mutex() (pictures/decode_jobs.h) and the arrival signal, which
// a pool thread posts to the window's thread.
#include "pictures/decode_jobs.h"
#include "pictures/made_copies.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace rf::pictures {

// The pictures being decoded in the background since it was last idle:
// how many are done, of how many. {0, 0} when nothing is.
struct BackgroundCount
{
    int done = 0;
    int total = 0;
};

class PictureWork
{
public:
    PictureWork();
    // Stops (Stop).
    ~PictureWork();
    PictureWork(const PictureWork &) = delete;
    PictureWork &operator=(const PictureWork &) = delete;

    DecodeThreads &Threads() { return m_threads; }
    MadeCopies &Copies() { return m_copies; }

    // ---- the background ----
    // The job decoding the picture `id` (or the file of `identity`) in the
    // background; null when none does.
    std::shared_ptr<DecodeJob> InBackground(const PictureId &id) const;
    std::shared_ptr<DecodeJob> FileInBackground(const QString &identity) const;
    // Takes `job` into the background: it goes on decoding whatever the
    // batch that started it does, and its end is told to the listeners.
    void KeepInBackground(const std::shared_ptr<DecodeJob> &job);

    // Hands the pictures that arrived from the background to the picture
    // cache (the picture files to the kept files, the copies to Copies());
    // the number that arrived.
    int Harvest();
    BackgroundCount Count() const;

    // Calls `arrived` on this object's thread each time a picture decoded
    // in the background is done; several arrivals may be told as one. The
    // id is for RemoveArrivalListener, after which `arrived` is never
    // called again.
    int AddArrivalListener(std::function<void()> arrived);
    void RemoveArrivalListener(int id);

    // Hands what job read to where the next redraw finds it. Run on this
    // object's thread, under Threads().Mutex(), for a job done and valid.
    void Deliver(DecodeJob &job);

    // Stops everything decoded in the background (helpers killed), drops
    // the queued jobs and waits for the threads: nothing is told to a
    // listener afterwards about it. The copies not taken yet are dropped.
    // The work serves later batches again.
    void Stop();

private:
    // From a pool thread: the listeners hear of it on this object's thread.
    void Announce();
    void TellListeners();

    MadeCopies m_copies;
    QHash<PictureId, std::shared_ptr<DecodeJob>> m_pictures;
    QHash<QString, std::shared_ptr<DecodeJob>> m_files;
    int m_harvested = 0; // done since the background was last idle
    int m_total = 0;     // taken on since then
    std::map<int, std::function<void()>> m_listeners;
    int m_nextListener = 1;
    // An arrival is on its way to the listeners.
    std::atomic<bool> m_posted{false};
    // Receives the arrivals posted by the threads; going, it drops those
    // not delivered yet.
    std::unique_ptr<QObject> m_receiver;
    // Last: it goes first, joining the threads before the rest goes.
    DecodeThreads m_threads;
};

} // namespace rf::pictures
