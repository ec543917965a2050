#include "docfile/undo.h"

#include "export/flatten.h"
#include "model/document_convert.h"
#include "model/modmisc.h"
#include "model/settings.h"
#include "model/idioma.h"
#include "platform/message_service.h"
#include "platform/instance.h"
#include "platform/paths.h"
#include "model/write_failure_text.h"
#include "platform/whole_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>

#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace rf {

namespace {

// What the snapshot last recorded for a document was made of: when the
// document is still in that state, the next level is the same file.
struct LastSnapshot
{
    int level = 0;
    quint64 revision = 0;
    DocumentSettings settings;  // as stored, NivelUndo left out
    QString background;         // the background picture file's path,
    qint64 backgroundSize = -1; // size and time: its bytes are stored too
    QDateTime backgroundTime;
    // What the level's file is written from; the next level writes it
    // again should that file be missing.
    std::shared_ptr<const DiagramSource> source;
};

void BackgroundStamp(const QString &path, qint64 *size, QDateTime *time)
{
    *size = -1;
    *time = QDateTime();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists())
        return;
    *size = info.size();
    *time = info.lastModified();
}

// The document's state as a snapshot stores it.
LastSnapshot StateOf(const Document &doc, int level)
{
    LastSnapshot s;
    s.level = level;
    s.revision = doc.Revision();
    s.settings = ScopedFlattenSettings::StoredSettings(doc);
    s.settings.NivelUndo = 0;
    s.background = s.settings.ImgFondoRuta;
    BackgroundStamp(s.background, &s.backgroundSize, &s.backgroundTime);
    return s;
}

bool SameState(const LastSnapshot &a, const LastSnapshot &b)
{
    return a.revision == b.revision && a.background == b.background && a.backgroundSize == b.backgroundSize
           && a.backgroundTime == b.backgroundTime && a.settings == b.settings;
}

// The new level names the previous level's file (a second name for the
// same bytes). Snapshots are only ever replaced by rename, never written
// in place, so the two names never see each other's later writes.
bool SameBytesAs(const QString &from, const QString &to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QHash<const Document *, LastSnapshot> &Cache()
{
    static QHash<const Document *, LastSnapshot> cache;
    return cache;
}

// One snapshot to write.
struct SnapshotJob
{
    int level = 0;
    QString path;
    // The previous level's file, when the diagram has not changed since:
    // this level is a second name for it.
    QString sameAs;
    std::shared_ptr<const DiagramSource> source;
    // What the copy holds of its own (its boxes and links; the texts and
    // pictures are shared with the document when it is taken)...
    qint64 ownBytes = 0;
    // ...and the boxes holding picture bytes, which count once the
    // document no longer shares them (a picture replaced since).
    std::vector<int> pictures;
    // An undo went below this level: its name is only cleared.
    bool dropped = false;
};

// The memory a snapshot's copy of `doc` holds that the document does not
// share with it.
qint64 OwnBytes(const Document &doc)
{
    return qint64(sizeof(Document)) + qint64(doc.Count()) * qint64(sizeof(BoxData))
           + qint64(doc.ListCount()) * qint64(sizeof(QString));
}

std::vector<int> BoxesWithPictures(const Document &doc)
{
    std::vector<int> out;
    for (int i = 0; i <= doc.UBound(); ++i)
        if (!doc.Box(i).PicArray.isEmpty())
            out.push_back(i);
    return out;
}

// A snapshot file being written, its bytes gathered into large writes.
// An abandoned write stops at its next piece.
class SnapshotFileSink final : public ByteSink
{
public:
    SnapshotFileSink(int fd, const std::atomic<bool> &abandon) : m_fd(fd), m_abandon(abandon) {}
    using ByteSink::Append;
    void Append(const char *data, qsizetype size) override
    {
        if (m_failed)
            return;
        if (m_abandon.load(std::memory_order_relaxed)) {
            m_failed = m_abandoned = true;
            return;
        }
        // Large pieces (box records with their pictures) are written from
        // where they are held; small ones gathered first.
        if (size < kDirect && m_used + size <= kBuffer) {
            std::memcpy(m_buffer.get() + m_used, data, size_t(size));
            m_used += size;
            return;
        }
        if (!Flush())
            return;
        if (size < kDirect) {
            std::memcpy(m_buffer.get(), data, size_t(size));
            m_used = size;
        } else if (!WriteToDescriptor(m_fd, data, size)) {
            Fail();
        }
    }
    // Writes what is gathered; false (errno telling why, 0 when abandoned)
    // when any of the file could not be written.
    bool Finish()
    {
        if (!m_failed)
            Flush();
        errno = m_abandoned ? 0 : m_errno;
        return !m_failed;
    }
    bool Abandoned() const { return m_abandoned; }

private:
    static constexpr qsizetype kBuffer = 256 * 1024;
    static constexpr qsizetype kDirect = 64 * 1024;

    bool Flush()
    {
        if (m_used > 0 && !WriteToDescriptor(m_fd, m_buffer.get(), m_used)) {
            Fail();
            return false;
        }
        m_used = 0;
        return true;
    }
    void Fail()
    {
        m_failed = true;
        m_errno = errno;
    }

    int m_fd;
    const std::atomic<bool> &m_abandon;
    std::unique_ptr<char[]> m_buffer{new char[kBuffer]};
    qsizetype m_used = 0;
    bool m_failed = false;
    bool m_abandoned = false;
    int m_errno = 0;
};

// Writes the snapshots on a thread of their own, one at a time, so that the
// window never waits for a document's bytes. They are written in the order
// they were recorded, but a level someone waits for (an undo) goes first.
// The queue is bounded by the memory its copies hold of their own, not by
// their number: pictures shared with the document cost nothing. Every
// path's outcome is kept until the snapshots are deleted: whoever reads a
// snapshot waits for its path first.
class SnapshotWriter
{
public:
    // `folder` only orders the destruction: the writer is made after the
    // instance's folder, so its thread has ended before the folder goes.
    explicit SnapshotWriter(const QString &folder) { Q_UNUSED(folder); }
    ~SnapshotWriter()
    {
        Cancel();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    SnapshotWriter(const SnapshotWriter &) = delete;
    SnapshotWriter &operator=(const SnapshotWriter &) = delete;

    void Add(SnapshotJob job)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
        // A level recorded again (an edit after an undo) replaces the older
        // snapshot of that level not yet begun: that one is never read, and
        // must not land on the name after this one.
        if (m_outcomes.value(job.path).queued > 0)
            DropQueued([&](const SnapshotJob &j) { return j.path == job.path; });
        // Snapshots recorded much faster than they are written (a long drag
        // of a large diagram) wait here rather than pile up copies.
        const qint64 cost = Fixed(job) + PictureBytes(job);
        m_changed.wait(lock, [&] { return m_queue.empty() || QueuedBytes() + cost <= kMaxQueuedBytes; });
        Outcome &o = m_outcomes[job.path];
        ++o.pending;
        ++o.queued;
        Count(job, +1);
        m_queue.push_back(std::move(job));
        lock.unlock();
        m_changed.notify_all();
    }

    // Waits until every snapshot recorded for `path` is written; true when
    // the last one was, false with the reason when it could not be. A
    // snapshot of that path still queued is written next.
    bool Wait(const QString &path, QString *error)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_queue.begin(), m_queue.end(),
                                     [&](const SnapshotJob &j) { return j.path == path; });
        if (it != m_queue.end() && it != m_queue.begin()) {
            SnapshotJob first = std::move(*it);
            m_queue.erase(it);
            m_queue.push_front(std::move(first));
        }
        m_changed.wait(lock, [&] { return m_outcomes.value(path).pending == 0; });
        const Outcome o = m_outcomes.value(path);
        lock.unlock();
        if (o.failed && error)
            *error = o.why.failure != WriteFailure::None ? WriteFailureText(o.why) : o.error;
        return !o.failed;
    }

    // An undo went back to `level`: the snapshots above it are never read
    // (a new edit records them again), so those not yet written are dropped
    // (their names cleared, their outcome a failure) and one being written
    // is abandoned.
    void DropAbove(int level)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (SnapshotJob &j : m_queue) {
                if (j.level > level && !j.dropped) {
                    Count(j, -1);
                    j.dropped = true;
                    j.source.reset();
                    j.pictures.clear();
                    j.ownBytes = 0;
                    Count(j, +1);
                }
            }
            if (m_busy && m_busyLevel > level)
                m_abandon = true;
        }
        m_changed.notify_all();
    }

    // Drops the snapshots not yet begun, waits for the one being written
    // (abandoned at its next piece) and forgets every outcome (the files
    // are deleted next).
    void Cancel()
    {
        std::deque<SnapshotJob> dropped;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            dropped.swap(m_queue);
            m_fixedQueued = 0;
            m_pictureJobs = 0;
            if (m_busy)
                m_abandon = true;
            m_changed.wait(lock, [this] { return !m_busy; });
            m_outcomes.clear();
        }
        m_changed.notify_all();
    }

private:
    // Most the queued snapshots hold of their own.
    static constexpr qint64 kMaxQueuedBytes = 64LL * 1024 * 1024;
    static constexpr qint64 kJobBytes = 1024;

    struct Outcome
    {
        int pending = 0;  // recorded and not yet written (queued or being written)
        int queued = 0;   // of those, not yet begun
        bool written = false;
        bool failed = false;
        WriteError why;  // a failed write
        QString error;   // a document that could not be made, a dropped level
    };

    // What a queued snapshot holds of its own besides its pictures: its
    // copy's boxes and links, and the job itself (so that snapshots that
    // share everything, levels of an unchanged diagram, are bounded too).
    static qint64 Fixed(const SnapshotJob &job) { return job.ownBytes + kJobBytes; }

    // Its pictures' bytes that the document no longer shares with it.
    static qint64 PictureBytes(const SnapshotJob &job)
    {
        qint64 n = 0;
        if (job.source) {
            for (int i : job.pictures) {
                const QByteArray &b = job.source->doc.Box(i).PicArray;
                if (b.isDetached())
                    n += b.size();
            }
        }
        return n;
    }

    // Keeps the sums over the queue as a job joins it (+1) or leaves it (-1).
    void Count(const SnapshotJob &job, int sign)
    {
        m_fixedQueued += sign * Fixed(job);
        if (!job.pictures.empty())
            m_pictureJobs += sign;
    }

    qint64 QueuedBytes() const
    {
        qint64 n = m_fixedQueued;
        if (m_pictureJobs > 0) {
            for (const SnapshotJob &j : m_queue)
                n += PictureBytes(j);
        }
        return n;
    }

    // Removes the queued snapshots `which` picks (the lock held).
    template <typename Pick>
    void DropQueued(Pick which)
    {
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if (which(*it)) {
                Outcome &o = m_outcomes[it->path];
                --o.pending;
                --o.queued;
                Count(*it, -1);
                it = m_queue.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Run()
    {
        for (;;) {
            SnapshotJob job;
            bool sameAsWritten = false;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                job = std::move(m_queue.front());
                m_queue.pop_front();
                --m_outcomes[job.path].queued;
                Count(job, -1);
                m_busy = true;
                m_busyLevel = job.level;
                m_abandon = false;
                // The previous level serves only once its own snapshot of
                // this round is written (not one of an earlier round under
                // the same name, still to be replaced).
                const Outcome before = m_outcomes.value(job.sameAs);
                sameAsWritten = !job.sameAs.isEmpty() && before.pending == 0 && before.written;
            }
            m_changed.notify_all();
            Outcome done;
            if (job.dropped) {
                QFile::remove(job.path);
                done.error = kDroppedText;
            } else {
                done.written = Write(job, sameAsWritten, m_abandon, &done);
            }
            done.failed = !done.written;
            job.source.reset();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                Outcome &o = m_outcomes[job.path];
                done.pending = o.pending - 1;
                done.queued = o.queued;
                o = done;
                m_busy = false;
            }
            m_changed.notify_all();
        }
    }

    static bool Write(const SnapshotJob &job, bool sameAsWritten, const std::atomic<bool> &abandon, Outcome *out)
    {
        // The name holds no older level's bytes while this level is made,
        // nor after it could not be.
        QFile::remove(job.path);
        if (sameAsWritten && SameBytesAs(job.sameAs, job.path))
            return true;
        // Snapshots are scratch files in the private folder: no flush to
        // disk. The file is written from the document's own memory (no
        // copy of the whole file is made) and takes the name by rename, so
        // the name never holds half a file.
        bool abandoned = false;
        const bool written = WriteWholeFileUnsynced(
            job.path,
            [&](int fd) {
                SnapshotFileSink sink(fd, abandon);
                if (!WriteDiagramFile(*job.source, nullptr, sink, &out->error)) {
                    errno = 0;
                    return false;
                }
                const bool ok = sink.Finish();
                abandoned = sink.Abandoned();
                return ok;
            },
            &out->why);
        if (written)
            return true;
        if (abandoned)
            out->error = kDroppedText;
        if (!out->error.isEmpty())
            out->why = {};
        QFile::remove(job.path);
        return false;
    }

    static inline const QString kDroppedText =
        QStringLiteral("The snapshot was dropped: an undo went below its level.");

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<SnapshotJob> m_queue;
    QHash<QString, Outcome> m_outcomes;
    qint64 m_fixedQueued = 0;  // Fixed() of the queued snapshots
    int m_pictureJobs = 0;     // queued snapshots holding pictures
    bool m_busy = false;
    int m_busyLevel = 0;
    std::atomic<bool> m_abandon{false};
    bool m_stop = false;
    std::thread m_thread;
};

SnapshotWriter &Writer()
{
    static SnapshotWriter writer(UndoFolder());
    return writer;
}

}  // namespace

QString UndoFolder()
{
    return Paths::instanceTempFolder();
}

QString UndoSnapshotPath(int level)
{
    return UndoFolder() + QStringLiteral("/qzm_undo_") + QString::number(level) + QStringLiteral(".qzm");
}

bool CrearUndo(Document &doc, QString *error)
{
    if (UndoFolder().isEmpty()) {
        if (error)
            *error = QStringLiteral("The private temporary folder could not be made.");
        return false;
    }
    auto &cache = Cache();
    const int level = doc.NivelUndo + 1;
    LastSnapshot now = StateOf(doc, level);
    SnapshotJob job;
    job.level = level;
    job.path = UndoSnapshotPath(level);
    // Every call adds a level. When nothing changed since the snapshot of
    // the current level, the new level gets that snapshot's bytes without
    // writing the document out again.
    const auto it = cache.constFind(&doc);
    if (doc.NivelUndo > 0 && it != cache.constEnd() && it->level == doc.NivelUndo && SameState(*it, now)) {
        job.sameAs = UndoSnapshotPath(doc.NivelUndo);
        now.source = it->source;
    } else {
        now.source = std::make_shared<const DiagramSource>(TakeDiagramSource(doc));
        job.ownBytes = OwnBytes(now.source->doc);
        job.pictures = BoxesWithPictures(now.source->doc);
    }
    job.source = now.source;
    Writer().Add(std::move(job));
    doc.NivelUndo = level;
    cache[&doc] = std::move(now);
    return true;
}

bool WaitForUndoSnapshot(int level, QString *error)
{
    if (level < 1 || UndoFolder().isEmpty())
        return false;
    return Writer().Wait(UndoSnapshotPath(level), error);
}

LoadResult Undo(Document &doc, const LoadHost &hooks)
{
    if (doc.NivelUndo - 1 > 0) {
        doc.NivelUndo -= 1;
    } else {
        MsgBox(modIdioma::LeerMensaje(20), MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c9")),
               hooks.MessageParent());
    }
    if (doc.NivelUndo < 1)
        return LoadResult::CannotOpen;
    // A level whose snapshot could not be written is passed over, as if it
    // had not been recorded; with none written below it there is nothing to
    // load. The levels above the one loaded are not written any more.
    for (;;) {
        Writer().DropAbove(doc.NivelUndo);
        if (WaitForUndoSnapshot(doc.NivelUndo))
            break;
        if (doc.NivelUndo == 1) {
            AvisarCarga(LoadResult::CannotOpen, UndoSnapshotPath(1), hooks.MessageParent());
            return LoadResult::CannotOpen;
        }
        doc.NivelUndo -= 1;
    }
    // The pictures read back keep the buffers the diagram holds for the
    // same bytes (CommitDiagram), so they are not held twice.
    return CargarEsquemaSinNombre(doc, UndoSnapshotPath(doc.NivelUndo), kRedrawNoUndo, hooks);
}

void ForgetUndoState(const Document &doc)
{
    Cache().remove(&doc);
}

void BorrarUndo(Document &doc)
{
    doc.NivelUndo = 0;
    Cache().remove(&doc);
    const QString folder = UndoFolder();
    if (folder.isEmpty())
        return;
    // Nothing is left writing into the folder while it is cleared.
    Writer().Cancel();
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("qzm_undo_*.qzm")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        QFile::remove(dir.filePath(name));
    doc.NivelUndo = 0;
    Cache().remove(&doc);
}

// ---------------------------------------------------------------- backup copy

QString BackupPath()
{
    // A further instance never writes over the first one's copy.
    if (Instance::isFirst())
        return Paths::dataFolder() + QStringLiteral("/CopiaSeguridad.qzm");
    return Paths::dataFolder() + QStringLiteral("/CopiaSeguridad-") + Instance::name() + QStringLiteral(".qzm");
}

QString KeepBackupAside(const QString &from)
{
    if (!QFileInfo(from).isFile())
        return QString();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = Paths::dataFolder() + QStringLiteral("/CopiaSeguridad-") + stamp;
    // Instances starting together may claim copies in the same second: the
    // name is taken by a rename that never replaces, the next name tried
    // when another took it first.
    constexpr int kNames = 100000;
    for (int n = 1; n <= kNames; ++n) {
        const QString to = n == 1 ? base + QStringLiteral(".qzm") : base + QStringLiteral("-%1.qzm").arg(n);
        const int why = RenameNoReplace(from, to);
        if (why == 0)
            return to;
        if (why != EEXIST)
            return QString();
    }
    return QString();
}

QStringList KeepEndedInstancesBackups()
{
    const QDir data(Paths::dataFolder());
    // One listing serves the copies here and the locks claimEnded looks
    // for; the copies' names "CopiaSeguridad-*.qzm" never start with a dot,
    // so listing hidden files too adds none of them.
    const QStringList files = data.entryList(QDir::Files | QDir::Hidden);
    QStringList names;
    for (const QString &file : files) {
        if (!Instance::nameHasForm(file, QLatin1StringView("CopiaSeguridad-"), QLatin1StringView(".qzm")))
            continue;
        const QString n = file.mid(15, file.size() - 15 - 4);
        if (Instance::isInstanceName(n))
            names << n;
    }
    QStringList kept;
    Instance::claimEnded(names, files, [&](const QString &name) {
        const QString copy = data.filePath(QStringLiteral("CopiaSeguridad-") + name + QStringLiteral(".qzm"));
        const QString to = KeepBackupAside(copy);
        if (!to.isEmpty())
            kept << to;
    });
    return kept;
}

QStringList KeptBackups()
{
    static const QRegularExpression form(QStringLiteral("^CopiaSeguridad-[0-9]{8}-[0-9]{6}(-[0-9]+)?\\.qzm$"));
    const QDir data(Paths::dataFolder());
    QStringList out;
    for (const QString &file : data.entryList({QStringLiteral("CopiaSeguridad-*.qzm")}, QDir::Files, QDir::Name))
        if (form.match(file).hasMatch())
            out << data.filePath(file);
    return out;
}

bool GuardarCopiaSeguridad(const Document &doc, const QString &path, const ThumbnailSource &thumbnail,
                           QString *error)
{
    return GuardarEsquema(doc, path, true, thumbnail, error);
}

bool CopiaSeguridadTick(const Document &doc, const ThumbnailSource &thumbnail, QWidget *parent)
{
    static bool reported = false;
    QString why;
    const QString path = BackupPath();
    if (GuardarCopiaSeguridad(doc, path, thumbnail, &why)) {
        reported = false;
        return true;
    }
    if (!reported) {
        reported = true;
        QString text = modIdioma::LeerMensaje(QStringLiteral("f3")).replace(QLatin1String("%1"), path);
        if (!why.isEmpty())
            text += QLatin1Char('\n') + why;
        MsgBox(text, MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c8")), parent);
    }
    return false;
}

bool RecuperacionPendiente()
{
    if (!Instance::isFirst())
        return false;
    return LeadingNumber(modMisc::GetMainSetting(QStringLiteral("Running"), QStringLiteral("0"))) == 1
           && ::GS(QStringLiteral("misc"), QStringLiteral("recoveraftercrash"), QString()).toString()
                  == QLatin1String("1");
}

LoadResult ObtenerCopiaSeguridad(Document &doc, const QString &path, const LoadHost &hooks)
{
    const LoadResult r = CargarEsquema(doc, path, 0, hooks);
    if (r == LoadResult::Loaded)
        MsgBox(modIdioma::LeerMensaje(9), MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c8")),
               hooks.MessageParent());
    return r;
}

}  // namespace rf
