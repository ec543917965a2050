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

#include <unistd.h>

namespace rf {

namespace {

// What the snapshot last written for a document was made of: when the
// document is still in that state, the next level is the same file.
struct LastSnapshot
{
    int level = 0;
    quint64 revision = 0;
    DocumentSettings settings;  // as stored, NivelUndo left out
    QString background;         // the background picture file's path,
    qint64 backgroundSize = -1; // size and time: its bytes are stored too
    QDateTime backgroundTime;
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
    QFile::remove(to);
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QHash<const Document *, LastSnapshot> &Cache()
{
    static QHash<const Document *, LastSnapshot> cache;
    return cache;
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
    // Every call adds a level. When nothing changed since the snapshot of
    // the current level, the new level gets that snapshot's bytes without
    // writing the document out again.
    if (doc.NivelUndo > 0) {
        const auto it = cache.constFind(&doc);
        if (it != cache.constEnd() && it->level == doc.NivelUndo && SameState(*it, now)
            && SameBytesAs(UndoSnapshotPath(doc.NivelUndo), UndoSnapshotPath(level))) {
            doc.NivelUndo = level;
            cache[&doc] = std::move(now);
            return true;
        }
    }
    const QByteArray bytes = DiagramFileBytes(doc, nullptr, error);
    if (bytes.isEmpty())
        return false;
    // Snapshots are scratch files in the private folder: no flush to disk.
    WriteError why;
    if (!WriteWholeFileUnsynced(UndoSnapshotPath(level), bytes, &why)) {
        if (error)
            *error = WriteFailureText(why);
        cache.remove(&doc);
        return false;
    }
    doc.NivelUndo = level;
    cache[&doc] = std::move(now);
    return true;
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
    return CargarEsquemaSinNombre(doc, UndoSnapshotPath(doc.NivelUndo), kRedrawNoUndo, hooks);
}

void BorrarUndo(Document &doc)
{
    doc.NivelUndo = 0;
    Cache().remove(&doc);
    const QString folder = UndoFolder();
    if (folder.isEmpty())
        return;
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
