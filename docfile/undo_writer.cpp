#include "docfile/undo_writer.h"

#include "model/write_failure_text.h"
#include "platform/whole_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace rf {

namespace {

// A stored picture's file name: its content's hash and its length.
QString NameOf(const QByteArray &bytes)
{
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256).toHex();
    return QString::fromLatin1(hash) + QLatin1Char('-') + QString::number(bytes.size()) + QStringLiteral(".pic");
}

const QString &DroppedText()
{
    static const QString text = QStringLiteral("The picture was not stored: the undo store was stopped first.");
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

void UndoStoreWriter::Stop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_stopped = true;
    std::deque<Job> dropped;
    dropped.swap(m_queue);
    m_changed.wait(lock, [this] { return !m_busy; });
    // Pictures not begun are not stored; releases are cheap and keep the
    // store's count right, so they are done now.
    for (const Job &job : dropped) {
        if (job.bytes.isEmpty()) {
            lock.unlock();
            ReleaseNow(job.id);
            lock.lock();
        } else {
            Kept &k = m_ids[job.id];
            k.queued = false;
            k.failed = true;
            k.why = DroppedText();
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
    for (const QString &name : dir.entryList({QStringLiteral("*.pic")}, QDir::Files))
        QFile::remove(dir.filePath(name));
    m_ids.clear();
    m_files.clear();
    m_stored = 0;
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

void UndoStoreWriter::Store(quint64 id, QByteArray bytes)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Kept &k = m_ids[id];
    if (m_stopped || bytes.isEmpty()) {
        k.failed = true;
        k.why = DroppedText();
        return;
    }
    k.queued = true;
    m_queue.push_back({id, std::move(bytes)});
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
    // A picture still queued is never written.
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->id == id && !it->bytes.isEmpty()) {
            m_queue.erase(it);
            m_ids.erase(known);
            lock.unlock();
            m_changed.notify_all();
            return;
        }
    }
    if (m_stopped) {
        lock.unlock();
        ReleaseNow(id);
        return;
    }
    m_queue.push_back({id, QByteArray()});
    StartThreadLocked();
    lock.unlock();
    m_changed.notify_all();
}

bool UndoStoreWriter::Picture(quint64 id, QByteArray *out, QString *error)
{
    QString file;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Bytes still waiting in the queue serve at once when only they
        // are asked for.
        for (const Job &job : m_queue) {
            if (out && job.id == id && !job.bytes.isEmpty()) {
                if (out)
                    *out = job.bytes;
                return true;
            }
        }
        m_changed.wait(lock, [&] { return !m_ids.value(id).queued; });
        const auto it = m_ids.constFind(id);
        if (it == m_ids.constEnd() || it->failed || it->name.isEmpty()) {
            if (error)
                *error = it == m_ids.constEnd() ? QStringLiteral("The undo store holds no such picture.") : it->why;
            return false;
        }
        file = QDir(m_folder).filePath(it->name);
    }
    if (!out)
        return true;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    *out = f.readAll();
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
        Do(job);
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
    // Idle: the thread ends; the next piece of work starts another.
    m_running = false;
    m_changed.notify_all();
}

void UndoStoreWriter::Do(const Job &job)
{
    if (job.bytes.isEmpty())
        ReleaseNow(job.id);
    else
        StoreNow(job);
}

void UndoStoreWriter::StoreNow(const Job &job)
{
    const QString name = NameOf(job.bytes);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto held = m_files.find(name);
        if (held != m_files.end()) {
            ++held->holders;
            Kept &k = m_ids[job.id];
            k.name = name;
            k.queued = false;
            return;
        }
    }
    WriteError why;
    const bool made = QDir().mkpath(m_folder);
    const bool written = made && WriteWholeFileUnsynced(QDir(m_folder).filePath(name), job.bytes, &why);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Kept &k = m_ids[job.id];
        k.queued = false;
        if (written) {
            k.name = name;
            m_files.insert(name, File{1, job.bytes.size()});
            m_stored += job.bytes.size();
        } else {
            k.failed = true;
            k.why = made ? WriteFailureText(why) : QStringLiteral("The folder %1 could not be made.").arg(m_folder);
        }
    }
    if (!written && m_failed)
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
        const QString name = it->name;
        m_ids.erase(it);
        const auto f = m_files.find(name);
        if (name.isEmpty() || f == m_files.end())
            return;
        if (--f->holders > 0)
            return;
        m_stored -= f->size;
        m_files.erase(f);
        remove = QDir(m_folder).filePath(name);
    }
    QFile::remove(remove);
}

}  // namespace rf
