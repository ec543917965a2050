#pragma once
// The undo store's writer: puts the items of undo levels (box records and
// pictures) into the store folder, each content's bytes once, on a thread
// of its own.
//
// Items are handed in by number (the history numbers each record it makes
// and each picture buffer it meets), a level's new items together: its
// small items (box records) go into one file of the store (a pack), so a
// level adds one file however many records it brings; each large item (a
// picture) has a file of its own. The writer knows each content by its BLAKE2b-256
// hash and length: an item whose bytes are stored already takes nothing
// more. A pack goes when no number holds any of its items; a number
// released before its item was written is never written. The thread is
// started by the first piece of work after Start() and ends when it has
// nothing left to do; Stop() drops what is queued and waits for the write
// under way. The object is made and ended on one thread (the window's);
// the other members may be called from any thread.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace rf {

class UndoStoreWriter
{
public:
    using Items = std::vector<std::pair<quint64, QByteArray>>;

    // `folder`: where the packs go (made when first needed).
    // `failed`: called, on the writer's thread, after items could not be
    // stored (may be empty: TakeFailure() tells it too).
    UndoStoreWriter(QString folder, std::function<void()> failed = {});
    ~UndoStoreWriter();
    UndoStoreWriter(const UndoStoreWriter &) = delete;
    UndoStoreWriter &operator=(const UndoStoreWriter &) = delete;

    QString Folder() const { return m_folder; }

    // Takes work again after Stop().
    void Start();
    // Drops the work not yet begun (those items count as not stored),
    // waits for the write under way and ends the thread. Work handed in
    // until Start() is refused (counted as not stored).
    void Stop();
    // Stop(), then removes every stored file and forgets every number.
    void Clear();

    // Stores the items (numbers not used before, bytes not empty) in one
    // pack.
    void Store(Items items);
    void Store(quint64 id, QByteArray bytes) { Store(Items{{id, std::move(bytes)}}); }
    // No level holds item `id` any more: its pack goes once no number
    // holds any of the pack's items; not written at all when still queued.
    void Release(quint64 id);

    // Item `id`'s bytes (in *out), taken from the queue or read back once
    // stored. Without `out`, waits until the item is stored or known not to
    // be: true when it is in the store. False with the reason when it is not.
    bool Picture(quint64 id, QByteArray *out, QString *error = nullptr);
    // Waits until every piece of work handed in is done.
    void Drain();

    // Bytes of the packs in the store now, and of those the items no
    // number holds any more (still in a pack with others).
    qint64 StoredBytes() const;
    qint64 DeadBytes() const;
    // Whether the thread runs (for the tests: it ends when idle).
    bool Running() const;
    // Whether work is queued or under way.
    bool Busy() const;
    // Whether items could not be stored since the last call.
    bool TakeFailure() { return m_failure.exchange(false); }

private:
    struct Job
    {
        Items items;           // to store
        quint64 release = 0;   // or the number to release
    };
    struct Kept
    {
        QString content;  // its content's key, once stored
        bool failed = false;
        QString why;
        bool queued = false;
    };
    struct Content
    {
        QString pack;
        qint64 offset = 0;
        qint64 size = 0;
        int holders = 0;
    };
    struct Pack
    {
        int live = 0;  // contents still held
        qint64 size = 0;
        qint64 dead = 0;
    };

    void Run();
    void StoreNow(const Items &items);
    void WritePack(const Items &items, const std::vector<QString> &keys, const std::vector<size_t> &pack);
    void ReleaseNow(quint64 id);
    void StartThreadLocked();
    void FailLocked(quint64 id, const QString &why);

    const QString m_folder;
    const std::function<void()> m_failed;
    std::atomic<bool> m_failure{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    QHash<quint64, Kept> m_ids;
    QHash<QString, Content> m_contents;
    QHash<QString, Pack> m_packs;
    quint64 m_nextPack = 1;
    qint64 m_stored = 0;
    qint64 m_dead = 0;
    bool m_busy = false;
    bool m_running = false;
    bool m_stopped = false;
    std::thread m_thread;
};

}  // namespace rf
