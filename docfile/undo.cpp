#include "docfile/undo.h"

#include "model/document_convert.h"
#include "model/modmisc.h"
#include "model/settings.h"
#include "model/idioma.h"
#include "platform/message_service.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace rf {

namespace {

// The bytes of the snapshot last written or compared, per document.
struct LastSnapshot
{
    int level = 0;
    QByteArray bytes;
};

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
    const QByteArray bytes = DiagramFileBytes(doc, nullptr, error);
    if (bytes.isEmpty())
        return false;
    auto &cache = Cache();
    if (doc.NivelUndo > 0) {
        const QString current = UndoSnapshotPath(doc.NivelUndo);
        const QFileInfo info(current);
        if (info.exists() && info.size() == bytes.size()) {
            const auto it = cache.constFind(&doc);
            const QByteArray previous =
                it != cache.constEnd() && it->level == doc.NivelUndo ? it->bytes : ReadFile(current);
            if (previous == bytes) {
                cache[&doc] = {doc.NivelUndo, bytes};
                return true;
            }
        }
    }
    const int level = doc.NivelUndo + 1;
    if (!SaveFile(UndoSnapshotPath(level), bytes, error))
        return false;
    doc.NivelUndo = level;
    cache[&doc] = {level, bytes};
    return true;
}

LoadResult Undo(Document &doc, const LoadHooks &hooks)
{
    if (doc.NivelUndo - 1 > 0) {
        doc.NivelUndo -= 1;
    } else {
        MsgBox(modIdioma::LeerMensaje(20), vbExclamation, modIdioma::LeerMensaje(QStringLiteral("c9")),
               hooks.parent);
    }
    if (doc.NivelUndo < 1)
        return LoadResult::CannotOpen;
    return CargarEsquemaSinNombre(doc, UndoSnapshotPath(doc.NivelUndo), 99, hooks);
}

void BorrarUndo(Document &doc)
{
    const QDir dir(UndoFolder());
    const QStringList names = dir.entryList({QStringLiteral("qzm_undo_*.qzm")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        QFile::remove(dir.filePath(name));
    doc.NivelUndo = 0;
    Cache().remove(&doc);
}

// ---------------------------------------------------------------- backup copy

QString BackupPath()
{
    return Paths::dataFolder() + QStringLiteral("/CopiaSeguridad.qzm");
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
        MsgBox(text, vbExclamation, modIdioma::LeerMensaje(QStringLiteral("c8")), parent);
    }
    return false;
}

bool RecuperacionPendiente()
{
    return LeadingNumber(modMisc::GetMainSetting(QStringLiteral("Running"), QStringLiteral("0"))) == 1
           && ::GS(QStringLiteral("misc"), QStringLiteral("recoveraftercrash"), QString()).toString()
                  == QLatin1String("1");
}

LoadResult ObtenerCopiaSeguridad(Document &doc, const QString &path, const LoadHooks &hooks)
{
    const LoadResult r = CargarEsquema(doc, path, 0, hooks);
    if (r == LoadResult::Loaded)
        MsgBox(modIdioma::LeerMensaje(9), vbExclamation, modIdioma::LeerMensaje(QStringLiteral("c8")),
               hooks.parent);
    return r;
}

}  // namespace rf
