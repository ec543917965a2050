#include "model/hyperlink.h"

#include "model/document_convert.h"
#include "platform/system_info.h"
#include "platform/message_service.h"
#include "platform/paths.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <functional>

namespace rf {

// ------------------------------------------------------------- easy mode

namespace {

bool Near(const BoxData &a, const BoxData &b, double radio)
{
    return std::fabs(double(a.Left) - double(b.Left)) < radio &&
           std::fabs(double(a.Top) - double(b.Top)) < radio;
}

}  // namespace

void LigarFacil(Document &doc)
{
    // Built whole and handed over once: the window hears of one change.
    const double radio = doc.radiofacil;
    QStringList items;
    for (int id = 0; id < doc.Count(); ++id) {
        const BoxData &b = doc.Box(id);
        for (int i = 0; i < doc.Count(); ++i) {
            if (i == id || !Near(b, doc.Box(i), radio)) continue;
            items.append(QString::number(i) + QLatin1Char(',') + QString::number(id));
        }
    }
    doc.SetLista(items);
}

bool LFacil(Document &doc, const QVariant &id)
{
    if (VarIsEmpty(id)) return false;
    const auto n = VarToInt16(id);
    if (!n || !doc.IsValidIndex(*n)) return false;
    const int k = *n;
    const double radio = doc.radiofacil;
    for (int i = 0; i < doc.Count(); ++i) {
        if (i == k || !Near(doc.Box(k), doc.Box(i), radio)) continue;
        doc.Ligar(i, k);
    }
    return true;
}

// ------------------------------------------------------------- variables

QString SystemHyperlinkEnvironment::appp() const { return Paths::programFolder(); }
QString SystemHyperlinkEnvironment::windir() const { return pobos::WindowsFolder(); }
QString SystemHyperlinkEnvironment::sysdir() const { return pobos::SystemFolder(); }
QString SystemHyperlinkEnvironment::tempdir() const { return pobos::TempFolder(); }
bool SystemHyperlinkEnvironment::winnt() const { return pobos::IsWinNT(); }
QString SystemHyperlinkEnvironment::username() const { return pobos::CurrentUserName(); }
QString SystemHyperlinkEnvironment::pcname() const { return pobos::CurrentComputerName(); }
int SystemHyperlinkEnvironment::cursorx() const { return int(pobos::CursorX()); }
int SystemHyperlinkEnvironment::cursory() const { return int(pobos::CursorY()); }

QString Special(const QVariant &param, const HyperlinkEnvironment &env)
{
    QString t = VarToText(param).value_or(QString());
    const struct {
        const char *name;
        std::function<QString()> value;
    } vars[] = {
        {"{appp}", [&env] { return env.appp(); }},
        {"{$windir}", [&env] { return env.windir(); }},
        {"{$sysdir}", [&env] { return env.sysdir(); }},
        {"{$tempdir}", [&env] { return env.tempdir(); }},
        {"{$winnt?}", [&env] { return env.winnt() ? QStringLiteral("True") : QStringLiteral("False"); }},
        {"{$username}", [&env] { return env.username(); }},
        {"{$pcname}", [&env] { return env.pcname(); }},
        {"{$cursorx}", [&env] { return QString::number(env.cursorx()); }},
        {"{$cursory}", [&env] { return QString::number(env.cursory()); }},
    };
    for (const auto &v : vars) {
        const QString name = QString::fromLatin1(v.name);
        if (t.contains(name, Qt::CaseSensitive)) t.replace(name, v.value(), Qt::CaseSensitive);
    }
    return t;
}

// ------------------------------------------------------------- following

QUrl HyperlinkUrl(const QString &t)
{
    const QString s = t.trimmed();
    if (s.isEmpty()) return QUrl();
    // A scheme has two letters at least, so "C:\..." stays a path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(s).hasMatch()) return QUrl(s, QUrl::TolerantMode);
    if (s.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + s, QUrl::TolerantMode);
    QString path = s;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

QStringList HyperlinkCommand(const QString &t)
{
    return QProcess::splitCommand(t);
}

namespace {

QString ShowCommand(const QStringList &cmd)
{
    QString out = cmd.first();
    if (cmd.size() > 1) {
        QStringList args;
        for (qsizetype i = 1; i < cmd.size(); ++i) {
            const QString &a = cmd[i];
            const bool quote = a.isEmpty() || a.contains(QRegularExpression(QStringLiteral("\\s")));
            args << (quote ? QLatin1Char('"') + a + QLatin1Char('"') : a);
        }
        out += QLatin1Char('\n') + args.join(QLatin1Char(' '));
    }
    return out;
}

}  // namespace

namespace {

// Files the desktop starts rather than shows, whatever their contents.
const QStringList kRunExtensions = {
    QStringLiteral("desktop"), QStringLiteral("jar"),     QStringLiteral("jnlp"),    QStringLiteral("sh"),
    QStringLiteral("bash"),    QStringLiteral("zsh"),     QStringLiteral("csh"),     QStringLiteral("ksh"),
    QStringLiteral("fish"),    QStringLiteral("run"),     QStringLiteral("bin"),     QStringLiteral("command"),
    QStringLiteral("py"),      QStringLiteral("pyw"),     QStringLiteral("pyc"),     QStringLiteral("pl"),
    QStringLiteral("rb"),      QStringLiteral("php"),     QStringLiteral("lua"),     QStringLiteral("tcl"),
    QStringLiteral("js"),      QStringLiteral("mjs"),     QStringLiteral("jse"),     QStringLiteral("vbs"),
    QStringLiteral("vbe"),     QStringLiteral("wsf"),     QStringLiteral("wsh"),     QStringLiteral("ps1"),
    QStringLiteral("psm1"),    QStringLiteral("bat"),     QStringLiteral("cmd"),     QStringLiteral("com"),
    QStringLiteral("exe"),     QStringLiteral("msi"),     QStringLiteral("scr"),     QStringLiteral("pif"),
    QStringLiteral("cpl"),     QStringLiteral("hta"),     QStringLiteral("lnk"),     QStringLiteral("reg"),
    QStringLiteral("appimage"), QStringLiteral("flatpakref"), QStringLiteral("deb"), QStringLiteral("rpm"),
    QStringLiteral("apk"),     QStringLiteral("so"),      QStringLiteral("elf"),     QStringLiteral("out"),
};

// Types the desktop shows in a viewer, an editor or a browser without
// running anything of theirs. Anything else (programs, scripts, unknown
// types with no viewer) asks first.
bool HasViewer(const QMimeType &mime, const QString &suffix)
{
    // The program's own diagrams open in the program.
    if (suffix.compare(QLatin1String("qzm"), Qt::CaseInsensitive) == 0)
        return true;
    const QString name = mime.name();
    for (const char *prefix : {"image/", "audio/", "video/", "application/vnd.oasis.opendocument.",
                               "application/vnd.openxmlformats-officedocument."})
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    static const QStringList kViewable = {
        QStringLiteral("text/plain"),         QStringLiteral("text/html"),
        QStringLiteral("application/xhtml+xml"), QStringLiteral("text/csv"),
        QStringLiteral("text/markdown"),      QStringLiteral("text/rtf"),
        QStringLiteral("application/rtf"),    QStringLiteral("application/pdf"),
        QStringLiteral("application/postscript"), QStringLiteral("application/epub+zip"),
        QStringLiteral("application/msword"), QStringLiteral("application/vnd.ms-excel"),
        QStringLiteral("application/vnd.ms-powerpoint"), QStringLiteral("application/xml"),
        QStringLiteral("text/xml"),           QStringLiteral("application/json"),
        QStringLiteral("application/zip"),    QStringLiteral("application/x-tar"),
        QStringLiteral("application/gzip"),   QStringLiteral("application/x-compressed-tar"),
        QStringLiteral("application/x-7z-compressed"), QStringLiteral("application/vnd.rar"),
        QStringLiteral("application/x-rar"),  QStringLiteral("application/x-bzip"),
        QStringLiteral("application/x-xz"),   QStringLiteral("application/x-xz-compressed-tar"),
    };
    return kViewable.contains(name);
}

} // namespace

bool RunsWhenOpened(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return false;
    // Any other scheme goes to whatever handler the desktop has for it.
    if (!url.isLocalFile())
        return true;
    const QString path = url.toLocalFile();
    // A NUL (written as it is or as "%00") ends the name the system sees
    // early: what would open is not the file the link names.
    if (path.contains(QChar(0)))
        return true;
    const QFileInfo named(path);
    // A symbolic link (or a folder link on the way) is typed by the
    // desktop as the file it leads to: that file's name and kind decide,
    // and a link's own name that names a program asks as well. A link that
    // leads nowhere cannot be looked at.
    if (kRunExtensions.contains(named.suffix(), Qt::CaseInsensitive))
        return true;
    QString target = path;
    if (named.exists()) {
        target = named.canonicalFilePath();
        if (target.isEmpty())
            return true;
    } else if (named.isSymLink()) {
        return true;
    }
    const QFileInfo info(target);
    if (info.isDir())
        return false;
    if (info.isFile() && info.isExecutable())
        return true;
    const QString suffix = info.suffix();
    if (kRunExtensions.contains(suffix, Qt::CaseInsensitive))
        return true;
    // The contents are looked at only for a regular file: reading a FIFO
    // or a device would hold the window.
    static const QMimeDatabase db;
    const QMimeType mime =
        db.mimeTypeForFile(info.absoluteFilePath(), info.isFile() ? QMimeDatabase::MatchDefault
                                                                   : QMimeDatabase::MatchExtension);
    return !HasViewer(mime, suffix);
}

namespace {

// What the question about an address names: a local file by its path and,
// when that is or passes a symbolic link, the file it leads to; a path
// holding a NUL and any other address as an address.
QString LinkDescription(const QUrl &url)
{
    if (!url.isLocalFile())
        return url.toDisplayString();
    const QString path = url.toLocalFile();
    if (path.contains(QChar(0)))
        return url.toDisplayString();
    const QFileInfo named(path);
    if (!named.isSymLink())
        return path;
    const QString target = named.canonicalFilePath();
    return path + QStringLiteral(" \u2192 ") + (target.isEmpty() ? named.symLinkTarget() : target);
}

HyperlinkStep Done(HyperlinkAction action)
{
    HyperlinkStep step;
    step.action = action;
    return step;
}

HyperlinkAction StartFailed(EditingHost &host)
{
    MensajeIdioma(host, QString::fromLatin1(kMsgRunFailed), MsgCritical, QString::fromLatin1(kMsgTitleError));
    return HyperlinkAction::StartFailed;
}

HyperlinkAction Open(EditingHost &host, const QUrl &url)
{
    return host.OpenUrl(url) ? HyperlinkAction::Opened : HyperlinkAction::OpenFailed;
}

// A yes-or-no question of the language file (default No).
Notice YesNo(EditingHost &host, const char *key, const QString &detail)
{
    return Notice{host.LeerMensaje(QString::fromLatin1(key)) + QStringLiteral("\n\n") + detail,
                  MsgYesNo | MsgQuestion | MsgDefaultButton2, host.LeerMensaje(QString::fromLatin1(kMsgRunLinkTitle))};
}

}  // namespace

HyperlinkStep CuadroDblClick(Document &doc, EditingHost &host, int index, const HyperlinkEnvironment &env)
{
    if (!doc.IsValidIndex(index)) return Done(HyperlinkAction::None);
    if (doc.Facil) {
        NuevoCuadro(doc, host, 0);
        return Done(HyperlinkAction::NewBox);
    }
    const BoxData &b = doc.Box(index);
    if (b.Hyperlink.isEmpty()) return Done(HyperlinkAction::None);
    const qint16 linkType = b.LinkType;
    const QString t = Special(b.Hyperlink, env);

    switch (linkType) {
    case 0: {
        const QUrl url = HyperlinkUrl(t);
        if (!url.isValid() || url.isEmpty()) return Done(HyperlinkAction::OpenFailed);
        // The desktop runs a local program, script or desktop entry it is
        // handed, and hands an unknown scheme to any handler: such a link
        // names its target and asks first (default No).
        if (RunsWhenOpened(url)) {
            HyperlinkStep step;
            step.url = url;
            step.question = YesNo(host, kMsgOpenLink, LinkDescription(url));
            return step;
        }
        return Done(Open(host, url));
    }
    case 1:
        host.CargarEsquema(t, 0);
        return Done(HyperlinkAction::Document);
    case 2: {
        const QStringList cmd = HyperlinkCommand(t);
        if (cmd.isEmpty() || cmd.first().isEmpty()) return Done(StartFailed(host));
        HyperlinkStep step;
        step.command = cmd;
        step.question = YesNo(host, kMsgRunLink, ShowCommand(cmd));
        return step;
    }
    default:
        return Done(HyperlinkAction::None);
    }
}

HyperlinkAction SeguirHyperlink(EditingHost &host, const HyperlinkStep &step, int answer)
{
    if (!step.question) return step.action;
    if (answer != AnswerYes) return HyperlinkAction::Declined;
    if (!step.command.isEmpty()) {
        if (!host.StartProgram(step.command.first(), step.command.mid(1))) return StartFailed(host);
        return HyperlinkAction::Started;
    }
    return Open(host, step.url);
}

}  // namespace rf
