#pragma once
// The jobs that decode a window's pictures, and the threads that run them.
//
// Which thread touches what: a job's `bytes`, `id`, `file`, `identity`, `filter`,
// `cost` and `announce` are set on the window's thread before the job is
// started and only read afterwards; `stop` is atomic; every other field is
// guarded by DecodeThreads::Mutex(). The threads touch nothing of the
// window's: a job done tells it through the `announce` callback only.
#include "pictures/made_copies.h"
#include "pictures/picture_loader.h"

#include "platform/worker_pool.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace rf::pictures {

struct DecodeJob
{
    QByteArray bytes;      // a box's picture bytes, or empty for a file
    PictureId id;          // their identity (IdentifyPicture)
    QString file;          // a picture file's path
    QString identity;      // the file's identity (FileIdentity)
    SizeFilter filter;     // read on the window's thread
    qint64 cost = 0;       // the order of work (pixels by the header, else later by the byte count)
    bool announce = false; // its end is told to the arrival listeners
    std::atomic<bool> stop{false};
    // Guarded by the threads' mutex.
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

// Threads decoding at most at once.
int PictureDecodeThreads();

// A pool of PictureDecodeThreads() threads for one window's jobs; idle
// threads end after a few seconds. Ended by Stop (the destructor stops).
class DecodeThreads
{
public:
    // `announce` is called on a pool thread when a job that asks for it
    // ends without being stopped.
    explicit DecodeThreads(std::function<void()> announce);
    ~DecodeThreads();
    DecodeThreads(const DecodeThreads &) = delete;
    DecodeThreads &operator=(const DecodeThreads &) = delete;

    // Starts `jobs` in their order (run on the window's thread: the
    // helper program's path is looked up there).
    void Start(const std::vector<std::shared_ptr<DecodeJob>> &jobs);
    // Drops the jobs still queued, stops those under way (their helpers are
    // killed) and waits for the threads; a dropped job ends unread, so that
    // nothing waits for it. The threads serve later Starts again.
    void Stop();

    // Asks a job not done yet for the copies `forms` as well, or, when
    // there are none, for the picture whole. False when the job is done
    // (what it did cannot change any more).
    bool Want(DecodeJob &job, const QList<PictureCopyForm> &forms);

    // Guards the jobs' results; Changed() is signalled at each job's end.
    std::mutex &Mutex() const { return m_mutex; }
    std::condition_variable &Changed() const { return m_changed; }
    // Threads alive now (idle ones end after a few seconds).
    int Threads() const { return m_pool.Threads(); }

private:
    void Run(DecodeJob &job, const DecodeControl &base);

    std::function<void()> m_announce;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    // The jobs handed to the threads and not yet let go of by them.
    std::mutex m_startedMutex;
    std::vector<std::weak_ptr<DecodeJob>> m_started;
    WorkerPool m_pool;
};

} // namespace rf::pictures
