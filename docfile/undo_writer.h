#pragma once
// The undo store's writer: puts the pictures of undo levels into the store
// folder, each picture's bytes once, on a thread of its own.
//
// Pictures are handed in by number (the history numbers each picture
// buffer it meets). The writer names each stored file by its content (a
// BLAKE2b-256 hash and the length), so two numbers for the same bytes share
// one file. A number released before its picture was written is never
// written. The thread is started by the first piece of work after Start()
// and ends when it has nothing left to do; Stop() drops what is queued and
// waits for the write under way. The object is made and ended on one
// thread (the window's); the other members may be called from any thread.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace rf {

class UndoStoreWriter
{
public:
    // `folder`: where the pictures go (made when first needed).
    // `failed`: called, on the writer's thread, after a picture could not
    // be stored.
    UndoStoreWriter(QString folder, std::function<void()> failed);
    ~UndoStoreWriter();
    UndoStoreWriter(const UndoStoreWriter &) = delete;
    UndoStoreWriter &operator=(const UndoStoreWriter &) = delete;

    QString Folder() const { return m_folder; }

    // Takes work again after Stop().
    void Start();
    // Drops the work not yet begun (those pictures count as not stored),
    // waits for the write under way and ends the thread. Work handed in
    // until Start() is refused (counted as not stored).
    void Stop();
    // Stop(), then removes every stored file and forgets every number.
    void Clear();

    // Stores `bytes` as picture `id` (a number not used before).
    void Store(quint64 id, QByteArray bytes);
    // No level holds picture `id` any more: its file goes when no other
    // number holds the same bytes; not written at all when still queued.
    void Release(quint64 id);

    // Picture `id`'s bytes (in *out), taken from the queue or read back
    // once stored. Without `out`, waits until the picture is stored or known
    // not to be: true when its file is there. False with the reason when it
    // is not.
    bool Picture(quint64 id, QByteArray *out, QString *error = nullptr);
    // Waits until every piece of work handed in is done.
    void Drain();

    // Bytes of the files in the store now.
    qint64 StoredBytes() const;
    // Whether the thread runs (for the tests: it ends when idle).
    bool Running() const;

private:
    struct Job
    {
        quint64 id = 0;
        QByteArray bytes;  // empty: a release
    };
    struct Kept
    {
        QString name;   // the file, once stored
        bool failed = false;
        QString why;
        bool queued = false;
    };
    struct File
    {
        int holders = 0;
        qint64 size = 0;
    };

    void Run();
    void Do(const Job &job);
    void StoreNow(const Job &job);
    void ReleaseNow(quint64 id);
    void StartThreadLocked();

    const QString m_folder;
    const std::function<void()> m_failed;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    QHash<quint64, Kept> m_ids;
    QHash<QString, File> m_files;
    qint64 m_stored = 0;
    bool m_busy = false;
    bool m_running = false;
    bool m_stopped = false;
    std::thread m_thread;
};

}  // namespace rf
