#pragma once
// The undo store's writer: puts the items of undo levels (box records and
// pictures) into the store folder, each content's bytes once, on a thread
// of its own.
//
// Items are handed in by number (the history numbers each record it makes
// and each picture buffer it meets), a level's new items together: its
// small items go into one file of the store (a pack), and so do the items
// made on the store's thread (box records), whatever their size, so a level
// adds one file however many records it brings; each other large item (a
// picture) has a file of its own. An item is handed in as its bytes or as
// the way to make them (a box record is made on this thread, from a copy of
// the box that nothing changes). The writer knows each content by its
// BLAKE2b-256 hash and length: an item whose bytes are stored already takes
// nothing more, and an item read back is checked against both (bytes
// changed on the disk are no item). A pack goes when no number holds any of
// its items; a number released before its item was written is never
// written. Beside the items, the writer keeps the hash of each level file
// it is told of, so that a file read back is known to be that level's.
//
// The thread is started by the first piece of work after Start() and ends
// once it has had nothing to do for a while (`linger`: the next level's
// work, a moment later, finds it there instead of starting another);
// Stop() drops what is queued, waits for the write under way and ends it. The object is made and ended on one thread (the
// window's); the other members may be called from any thread.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace rf {

// The undo store's folders and files: what it writes it makes new, in
// folders of its own, never through a link it did not make.
//
// Opens the folder `path` for reading its entries, the last `ownNames` names
// of the path each by itself without following a link, each a folder of
// this user (those above are taken as named, but for the instance's private
// folder, which is reached through what it opened when it made it, never by
// its name: Paths::openInstanceTempFolder); `make`: a name missing is made
// (mode 0700), and so is the folder above them. -1 with errno otherwise
// (ELOOP or ENOTDIR: a link or no folder, or the private folder's name leads
// elsewhere; EPERM: not this user's).
int OpenUndoFolder(const QString &path, int ownNames, bool make);
// Makes the file `name` new in the open folder `dir` (O_EXCL, O_NOFOLLOW)
// and opens it for writing, checked to be a regular file of this user with
// one name; -1 with errno otherwise (EEXIST: the name is taken).
int CreateUndoFile(int dir, const QByteArray &name);
// Reads the file `name` of the open folder `dir` whole into *out: opened
// without following a link or waiting, a regular file of this user of at
// most `maxBytes`; false otherwise.
bool ReadUndoFile(int dir, const QByteArray &name, qint64 maxBytes, QByteArray *out);
// Removes the entry `name` of the folder, opened as OpenUndoFolder opens it.
bool RemoveUndoFile(const QString &folder, int ownNames, const QString &name);
// The names of the entries of the open folder `dir` that start with
// `prefix` and end with `suffix`, read through `dir`.
QStringList UndoFolderNames(int dir, const QString &prefix, const QString &suffix);
// Removes the empty folder `folder`, through the folder above it opened as
// OpenUndoFolder opens it (the instance's private folder through what it
// opened, never by its name).
bool RemoveUndoFolder(const QString &folder);
// Why a folder or a file of the store could not be made, for the user
// (`error`: the errno those calls gave).
QString UndoFolderRefusal(const QString &folder, int error);
QString UndoFileRefusal(const QString &name, int error);

class UndoStoreWriter
{
public:
    // Items handed in together whose bytes are made on the store's thread
    // (box records, from copies of their boxes that nothing changes): their
    // numbers, and each one's bytes, made on any thread, maybe more than
    // once, the same bytes each time.
    class ItemMaker
    {
    public:
        virtual ~ItemMaker();
        virtual size_t Count() const = 0;
        virtual quint64 Id(size_t index) const = 0;
        virtual QByteArray Make(size_t index) const = 0;
    };
    // One item: its number and its bytes, or the maker and index of them.
    struct Item
    {
        quint64 id = 0;
        QByteArray bytes;
        std::shared_ptr<const ItemMaker> maker;
        size_t index = 0;
        QByteArray Bytes() const { return maker ? maker->Make(index) : bytes; }
    };
    using Items = std::vector<Item>;

    // `folder`: where the packs go (made when first needed); the last
    // `ownNames` names of its path are the store's own: each is opened by
    // itself, never through a link, a folder of this user (OpenUndoFolder).
    // `failed`: called, on the writer's thread, after items could not be
    // stored (may be empty: TakeFailure() tells it too).
    UndoStoreWriter(QString folder, std::function<void()> failed = {},
                    std::chrono::milliseconds linger = std::chrono::milliseconds(2000), int ownNames = 1);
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
    // Stop(), then removes every stored file and forgets every number and
    // every level file.
    void Clear();

    // Stores the items and those `made` makes (numbers not held now) in one
    // pack. The call only queues them: their numbers are taken in on the
    // store's thread.
    void Store(Items items, std::shared_ptr<const ItemMaker> made = {});
    void Store(quint64 id, QByteArray bytes);
    // No level holds item `id` any more: its pack goes once no number
    // holds any of the pack's items; not written at all when still queued.
    // The number is free at once: it may be stored again.
    void Release(quint64 id);
    void Release(const std::vector<quint64> &ids);

    // Item `id`'s bytes (in *out), read back once stored (waiting for the
    // work queued before if need be) and checked against the hash and
    // length they were stored under. Without `out`, only waits until the
    // item is stored or known not to be: true when it is in the store.
    // False with the reason when it is not, or when what the store holds
    // for it is not its bytes.
    bool Picture(quint64 id, QByteArray *out, QString *error = nullptr);
    // Waits until every piece of work handed in is done.
    void Drain();

    // Level files: `bytes` were written as level file `key`; their hash is
    // taken on this thread. CheckFile waits for it and says whether
    // `bytes` are those. ForgetFile: the level file is gone.
    // A file may be handed in as its successive kFileBlock-byte blocks: a
    // block handed in again (the same buffer) is not hashed again, so a
    // level file that differs from the last in a few entries costs the
    // thread those entries' blocks.
    static constexpr qsizetype kFileBlock = 64 * 1024;
    void NoteFile(int key, QByteArray bytes);
    void NoteFile(int key, std::vector<QByteArray> blocks);
    void ForgetFile(int key);
    bool CheckFile(int key, const QByteArray &bytes, QString *error = nullptr);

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
        Items items;            // to store
        std::shared_ptr<const ItemMaker> made;  // and those it makes
        quint64 serial = 0;     // which handing in
        QString remove;         // or a pack no item holds, to remove
        int fileKey = 0;        // or the level file whose hash is taken
        quint64 fileSerial = 0;
        std::vector<QByteArray> fileBlocks;
    };
    struct Kept
    {
        QByteArray content;  // its content's key, once stored
        quint64 serial = 0;  // which handing in the item waits for
        bool queued = false;
        bool failed = false;  // why: in m_why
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
    struct FileNote
    {
        quint64 serial = 0;
        bool pending = true;
        QByteArray content;  // the file's key; empty when it could not be taken
    };

    void Run();
    void StoreNow(Job &job);
    void WritePack(const Job &job, const std::vector<QByteArray> &bytes, const std::vector<QByteArray> &keys,
                   const std::vector<size_t> &pack);
    // Takes in the numbers of a job's items (those released while queued
    // are left out: their `id` becomes 0).
    void TakeInLocked(Job &job);
    // Whether item `i` of `job` is still waited for (not released since).
    bool WaitedLocked(const Job &job, size_t i) const;
    // Lets go of `id`; the pack to remove when it held the last item.
    QString ReleaseLocked(quint64 id);
    void DeadLocked(const QByteArray &key, QString *remove);
    void NoteFileNow(const Job &job);
    void StartThreadLocked();
    void FailLocked(quint64 id, const QString &why);
    void QueueLocked(Job job);
    bool ReadStored(const Content &where, const QByteArray &key, QByteArray *out, QString *error) const;
    void RemovePack(const QString &name) const;

    const QString m_folder;
    const int m_ownNames;
    const std::function<void()> m_failed;
    const std::chrono::milliseconds m_linger;
    std::atomic<bool> m_failure{false};
    mutable std::mutex m_mutex;

    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    // Every number taken in and not released (nodes stay where they are: a
    // level's thousands of records never move the others), and the numbers
    // released while still queued, not yet taken in (how many times).
    std::unordered_map<quint64, Kept> m_ids;
    std::unordered_map<quint64, int> m_releasedQueued;
    QHash<quint64, QString> m_why;  // the reason of each failed item
    // Contents by key: the key opens with its hash, whose first bytes are
    // as good a hash as any and cheaper (a level where every box changed
    // takes in thousands).
    struct ContentKeyHash
    {
        size_t operator()(const QByteArray &key) const noexcept
        {
            size_t h = 0;
            std::memcpy(&h, key.constData(), std::min(sizeof h, size_t(key.size())));
            return h ^ size_t(key.size());
        }
    };
    std::unordered_map<QByteArray, Content, ContentKeyHash> m_contents;
    QHash<QString, Pack> m_packs;
    QHash<int, FileNote> m_files;
    quint64 m_nextFileSerial = 1;
    quint64 m_nextSerial = 1;
    quint64 m_nextPack = 1;
    // Where the store's thread gathers a pack's small items before writing
    // them (kept between packs: new memory for every pack cost a page fault
    // every few KB). Touched by that thread only.
    std::vector<char> m_run;
    // The blocks of the last level file noted and their hashes (held, so
    // that a block met again at the same address is the same bytes).
    // Touched by that thread only.
    std::vector<QByteArray> m_lastBlocks;
    std::vector<QByteArray> m_lastBlockHashes;
    // Changed under the lock, read without it (UsedBytes at every level).
    std::atomic<qint64> m_stored{0};
    std::atomic<qint64> m_dead{0};
    bool m_busy = false;
    bool m_running = false;
    bool m_stopped = false;
    std::thread m_thread;
};

}  // namespace rf
