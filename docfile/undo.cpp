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

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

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
    QString path;
    // The previous level's file, when the diagram has not changed since:
    // this level is a second name for it.
    QString sameAs;
    std::shared_ptr<const DiagramSource> source;
};

// Writes the snapshots on a thread of its own, one at a time in the order
// they were recorded, so that the window never waits for a document's
// bytes. Every path's outcome is kept until the snapshots are deleted:
// whoever reads a snapshot waits for its path first.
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
        // Snapshots recorded much faster than they are written (a long drag
        // of a large diagram) wait here rather than pile up copies.
        m_changed.wait(lock, [this] { return m_queue.size() < kMaxQueued; });
        Outcome &o = m_outcomes[job.path];
        ++o.pending;
        m_queue.push_back(std::move(job));
        lock.unlock();
        m_changed.notify_all();
    }

    // Waits until every snapshot recorded for `path` is written; true when
    // the last one was, false with the reason when it could not be.
    bool Wait(const QString &path, QString *error)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_outcomes.value(path).pending == 0; });
        const Outcome o = m_outcomes.value(path);
        lock.unlock();
        if (o.failed && error)
            *error = o.why.failure != WriteFailure::None ? WriteFailureText(o.why) : o.error;
        return !o.failed;
    }

    // Drops the snapshots not yet begun, waits for the one being written and
    // forgets every outcome (the files are deleted next).
    void Cancel()
    {
        std::deque<SnapshotJob> dropped;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            dropped.swap(m_queue);
            m_changed.wait(lock, [this] { return !m_busy; });
            m_outcomes.clear();
        }
        m_changed.notify_all();
    }

private:
    static constexpr size_t kMaxQueued = 8;

    struct Outcome
    {
        int pending = 0;
        bool failed = false;
        WriteError why;  // a failed write
        QString error;   // a document that could not be made
    };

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
                m_busy = true;
                // Written in order: the previous level's outcome is known.
                sameAsWritten = !job.sameAs.isEmpty() && !m_outcomes.value(job.sameAs).failed;
            }
            m_changed.notify_all();
            Outcome done;
            done.failed = !Write(job, sameAsWritten, &done);
            job.source.reset();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                Outcome &o = m_outcomes[job.path];
                done.pending = o.pending - 1;
                o = done;
                m_busy = false;
            }
            m_changed.notify_all();
        }
    }

    static bool Write(const SnapshotJob &job, bool sameAsWritten, Outcome *out)
    {
        // The name holds no older level's bytes while this level is made,
        // nor after it could not be.
        QFile::remove(job.path);
        if (sameAsWritten && SameBytesAs(job.sameAs, job.path))
            return true;
        const QByteArray bytes = DiagramFileBytes(*job.source, nullptr, &out->error);
        if (bytes.isEmpty())
            return false;
        // Snapshots are scratch files in the private folder: no flush to
        // disk. The bytes take the name by rename, so the name never holds
        // half a file.
        if (WriteWholeFileUnsynced(job.path, bytes, &out->why))
            return true;
        QFile::remove(job.path);
        return false;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<SnapshotJob> m_queue;
    QHash<QString, Outcome> m_outcomes;
    bool m_busy = false;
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
    // load.
    while (!WaitForUndoSnapshot(doc.NivelUndo)) {
        if (doc.NivelUndo == 1) {
            AvisarCarga(LoadResult::CannotOpen, UndoSnapshotPath(1), hooks.MessageParent());
            return LoadResult::CannotOpen;
        }
        doc.NivelUndo -= 1;
    }
    return CargarEsquemaSinNombre(doc, UndoSnapshotPath(doc.NivelUndo), kRedrawNoUndo, hooks);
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
