#include "docfile/undo_writer.h"

#include "model/write_failure_text.h"
#include "platform/whole_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>

namespace rf {

namespace {

// An item's content: its hash and its length.
QString ContentKey(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256).toHex())
           + QLatin1Char('-') + QString::number(bytes.size());
}

// Items this large (pictures) get a file of their own, so that their bytes
// go as soon as no level holds them.
constexpr qsizetype kOwnFile = 16 * 1024;

const QString &DroppedText()
{
    static const QString text = QStringLiteral("The item was not stored: the undo store was stopped first.");
    return text;
}

}  // namespace

UndoStoreWriter::UndoStoreWriter(QString folder, std::function<void()> failed)
    : m_folder(std::move(folder)), m_failed(std::move(failed))
{
}

UndoStoreWriter::~UndoStoreWriter()
{
    Stop();
}

void UndoStoreWriter::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = false;
}

void UndoStoreWriter::FailLocked(quint64 id, const QString &why)
{
    Kept &k = m_ids[id];
    k.queued = false;
    k.failed = true;
    k.why = why;
}

void UndoStoreWriter::Stop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_stopped = true;
    std::deque<Job> dropped;
    dropped.swap(m_queue);
    m_changed.wait(lock, [this] { return !m_busy; });
    // Items not begun are not stored; releases are cheap and keep the
    // store's count right, so they are done now.
    for (const Job &job : dropped) {
        for (const auto &item : job.items)
            FailLocked(item.first, DroppedText());
        if (job.release != 0) {
            lock.unlock();
            ReleaseNow(job.release);
            lock.lock();
        }
    }
    std::thread ended = std::move(m_thread);
    lock.unlock();
    m_changed.notify_all();
    if (ended.joinable())
        ended.join();
}

void UndoStoreWriter::Clear()
{
    Stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    const QDir dir(m_folder);
    for (const QString &name : dir.entryList({QStringLiteral("pack-*.bin")}, QDir::Files))
        QFile::remove(dir.filePath(name));
    m_ids.clear();
    m_contents.clear();
    m_packs.clear();
    m_stored = 0;
    m_dead = 0;
    m_stopped = false;
}

void UndoStoreWriter::StartThreadLocked()
{
    if (m_running)
        return;
    // The thread that ended when idle is joined before the next one starts
    // (it has left the lock for good by the time we hold it).
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

void UndoStoreWriter::Store(Items items)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Job job;
    for (auto &item : items) {
        if (m_stopped || item.second.isEmpty()) {
            FailLocked(item.first, DroppedText());
            continue;
        }
        m_ids[item.first].queued = true;
        job.items.push_back(std::move(item));
    }
    if (job.items.empty())
        return;
    m_queue.push_back(std::move(job));
    StartThreadLocked();
    lock.unlock();
    m_changed.notify_all();
}

void UndoStoreWriter::Release(quint64 id)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto known = m_ids.find(id);
    if (known == m_ids.end())
        return;
    // An item still queued is never written.
    for (Job &job : m_queue) {
        for (auto it = job.items.begin(); it != job.items.end(); ++it) {
            if (it->first == id) {
                job.items.erase(it);
                m_ids.erase(known);
                return;
            }
        }
    }
    if (m_stopped) {
        lock.unlock();
        ReleaseNow(id);
        return;
    }
    Job job;
    job.release = id;
    m_queue.push_back(std::move(job));
    StartThreadLocked();
    lock.unlock();
    m_changed.notify_all();
}

bool UndoStoreWriter::Picture(quint64 id, QByteArray *out, QString *error)
{
    Content where;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Bytes still waiting in the queue serve at once when only they
        // are asked for.
        if (out) {
            for (const Job &job : m_queue) {
                for (const auto &item : job.items) {
                    if (item.first == id) {
                        *out = item.second;
                        return true;
                    }
                }
            }
        }
        m_changed.wait(lock, [&] { return !m_ids.value(id).queued; });
        const auto it = m_ids.constFind(id);
        const auto content = it == m_ids.constEnd() ? m_contents.constEnd() : m_contents.constFind(it->content);
        if (content == m_contents.constEnd()) {
            if (error)
                *error = it == m_ids.constEnd() || it->why.isEmpty()
                             ? QStringLiteral("The undo store holds no such item.")
                             : it->why;
            return false;
        }
        where = *content;
    }
    if (!out)
        return true;
    QFile f(QDir(m_folder).filePath(where.pack));
    if (!f.open(QIODevice::ReadOnly) || !f.seek(where.offset)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    *out = f.read(where.size);
    if (out->size() != where.size) {
        if (error)
            *error = QStringLiteral("The undo store's file %1 is cut short.").arg(where.pack);
        return false;
    }
    return true;
}

void UndoStoreWriter::Drain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

qint64 UndoStoreWriter::StoredBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stored;
}

qint64 UndoStoreWriter::DeadBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dead;
}

bool UndoStoreWriter::Busy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_busy || !m_queue.empty();
}

bool UndoStoreWriter::Running() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

void UndoStoreWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_queue.empty()) {
        const Job job = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        lock.unlock();
        if (job.release != 0)
            ReleaseNow(job.release);
        else
            StoreNow(job.items);
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
    // Idle: the thread ends; the next piece of work starts another.
    m_running = false;
    m_changed.notify_all();
}

void UndoStoreWriter::StoreNow(const Items &items)
{
    std::vector<QString> keys;
    keys.reserve(items.size());
    for (const auto &item : items)
        keys.push_back(ContentKey(item.second));
    // What the store holds already takes another holder; the rest is
    // written, each content once: a large item (a picture) in a file of its
    // own, the small ones (box records) together in one.
    std::vector<std::vector<size_t>> packs(1);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QSet<QString> fresh;
        for (size_t i = 0; i < items.size(); ++i) {
            const auto held = m_contents.find(keys[i]);
            if (held != m_contents.end()) {
                ++held->holders;
                Kept &k = m_ids[items[i].first];
                k.content = keys[i];
                k.queued = false;
            } else if (!fresh.contains(keys[i])) {
                fresh.insert(keys[i]);
                if (items[i].second.size() >= kOwnFile)
                    packs.push_back({i});
                else
                    packs.front().push_back(i);
            }
        }
    }
    m_changed.notify_all();
    for (const std::vector<size_t> &pack : packs)
        if (!pack.empty())
            WritePack(items, keys, pack);
}

void UndoStoreWriter::WritePack(const Items &items, const std::vector<QString> &keys, const std::vector<size_t> &pack)
{
    QString name;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        name = QStringLiteral("pack-%1.bin").arg(m_nextPack++);
    }
    WriteError why;
    const bool made = QDir().mkpath(m_folder);
    const bool written = made && WriteWholeFileUnsynced(
                                     QDir(m_folder).filePath(name),
                                     [&](int fd) {
                                         for (size_t i : pack)
                                             if (!WriteToDescriptor(fd, items[i].second))
                                                 return false;
                                         return true;
                                     },
                                     &why);
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        qint64 offset = 0;
        for (size_t i : pack) {
            if (written)
                m_contents.insert(keys[i], Content{name, offset, items[i].second.size(), 0});
            offset += items[i].second.size();
        }
        if (written) {
            m_packs.insert(name, Pack{int(pack.size()), offset, 0});
            m_stored += offset;
        }
        const QString text =
            made ? WriteFailureText(why) : QStringLiteral("The folder %1 could not be made.").arg(m_folder);
        // Every item of these contents (the same bytes may come twice).
        QSet<QString> inPack;
        for (size_t i : pack)
            inPack.insert(keys[i]);
        for (size_t i = 0; i < items.size(); ++i) {
            Kept &k = m_ids[items[i].first];
            if (!k.queued || !inPack.contains(keys[i]))
                continue;
            if (!written) {
                FailLocked(items[i].first, text);
                failed = true;
                continue;
            }
            ++m_contents[keys[i]].holders;
            k.content = keys[i];
            k.queued = false;
        }
    }
    if (!failed)
        return;
    m_failure = true;
    if (m_failed)
        m_failed();
}

void UndoStoreWriter::ReleaseNow(quint64 id)
{
    QString remove;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_ids.find(id);
        if (it == m_ids.end())
            return;
        const QString key = it->content;
        m_ids.erase(it);
        const auto c = m_contents.find(key);
        if (key.isEmpty() || c == m_contents.end() || --c->holders > 0)
            return;
        const auto p = m_packs.find(c->pack);
        const qint64 size = c->size;
        m_contents.erase(c);
        if (p == m_packs.end())
            return;
        p->dead += size;
        m_dead += size;
        if (--p->live > 0)
            return;
        m_stored -= p->size;
        m_dead -= p->dead;
        remove = QDir(m_folder).filePath(p.key());
        m_packs.erase(p);
    }
    QFile::remove(remove);
}

}  // namespace rf
