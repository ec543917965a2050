/*
 * Keeps the timed backup copy of a document and sorts out the copies left behind by earlier runs.
 * A tick writes through GuardarCopiaSeguridad to the path BackupPath gives this instance, and
 * ObtenerCopiaSeguridad loads such a copy again. Copies from unclean ends are renamed to a stamped
 * name by KeepBackupAside, which KeepEndedInstancesBackups calls for each claimed instance;
 * KeptBackups later finds them by the form of that name. The name forms built and matched here
 * must therefore change together.
 */
#include "docfile/undo_backup.h"

#include "model/document_convert.h"
#include "model/idioma.h"
#include "model/modmisc.h"
#include "model/settings.h"
#include "platform/instance.h"
#include "platform/message_service.h"
#include "platform/paths.h"
#include "platform/whole_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace rf {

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
    // Taken once, so all names tried below share one stamp even if the clock moves on.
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
        // Only a taken name is worth another try; any other error ends the search and reports no
        // copy kept.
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
        // 15 is the length of "CopiaSeguridad-" and 4 that of ".qzm": a 23-character
        // "CopiaSeguridad-ab12.qzm" leaves 23 - 15 - 4 = 4 characters, "ab12".
        const QString n = file.mid(15, file.size() - 15 - 4);
        // Copies already set aside share this prefix and suffix, so the middle part must also pass
        // as an instance name.
        if (Instance::isInstanceName(n))
            names << n;
    }
    QStringList kept;
    Instance::claimEnded(names, files, [&](const QString &name) {
        const QString copy = data.filePath(QStringLiteral("CopiaSeguridad-") + name + QStringLiteral(".qzm"));
        const QString to = KeepBackupAside(copy);
        // A copy that could not be moved is just left out of the result; the other names still get
        // their turn.
        if (!to.isEmpty())
            kept << to;
    });
    return kept;
}

QStringList KeptBackups()
{
    // The wildcard below also lets through the copies of further instances; the date, time and
    // optional number pick out those set aside.
    static const QRegularExpression form(QStringLiteral("^CopiaSeguridad-[0-9]{8}-[0-9]{6}(-[0-9]+)?\\.qzm$"));
    const QDir data(Paths::dataFolder());
    QStringList out;
    // The order is that of text, so within one second "-10" comes before "-2".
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
    // Shared by all calls in the process: of the ticks fail, fail, success, fail, the first and
    // the fourth show a message.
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
    // A missing value reads as "0", so a first run has nothing to recover.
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
