#include "platform/file_association.h"

#include "platform/whole_file.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace rf {

AssociateError::AssociateError(int n, const QString &src, const QString &text)
    : number(n), source(src), description(text), m_what(text.toUtf8())
{
}

const char *AssociateError::what() const noexcept
{
    return m_what.constData();
}

namespace {

const QString kSource = QStringLiteral("Associate Class");

QString XmlText(const QString &text)
{
    return text.toHtmlEscaped();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    return WriteWholeFile(path, bytes);
}

// Runs a helper program found on the PATH with its own argument list.
// Empty when it ran and succeeded, otherwise what went wrong.
QString Run(const QString &program, const QStringList &arguments)
{
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty())
        return QStringLiteral("%1: not found").arg(program);
    QProcess p;
    p.setProgram(exe);
    p.setArguments(arguments);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    if (!p.waitForStarted(10000))
        return QStringLiteral("%1: %2").arg(program, p.errorString());
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(2000);
        return QStringLiteral("%1: did not finish").arg(program);
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString out = QString::fromLocal8Bit(p.readAll()).trimmed().section(QLatin1Char('\n'), 0, 0);
        return QStringLiteral("%1: exit code %2%3")
            .arg(program)
            .arg(p.exitCode())
            .arg(out.isEmpty() ? QString() : QStringLiteral(" (") + out + QLatin1Char(')'));
    }
    return QString();
}

} // namespace

QByteArray CAssociate::Magic()
{
    return QByteArrayLiteral("ramifloxia-binary");
}

QString CAssociate::MimeType() const
{
    QString sub = Class.toLower();
    sub.replace(QLatin1Char('.'), QLatin1Char('-'));
    return QStringLiteral("application/x-") + sub;
}

QString CAssociate::DataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString CAssociate::DesktopString(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            out += QStringLiteral("\\s");
        else
            out += c;
    }
    return out;
}

QString CAssociate::ExecArgument(const QString &arg)
{
    // Quoted only when a character needs it: some readers of the entry
    // take the first word of the command as the program.
    static const QString kReserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    bool quote = arg.isEmpty();
    for (const QChar c : arg)
        quote = quote || kReserved.contains(c);
    if (!quote) {
        QString plain = arg;
        plain.replace(QLatin1Char('%'), QStringLiteral("%%"));
        return DesktopString(plain);
    }
    QString quoted = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return DesktopString(quoted);
}

QString CAssociate::ExecLauncher(const QString &program)
{
    // A "%" of the program's path stands as "%%" in the entry, as the format
    // asks; but a desktop that checks the entry looks for the program under
    // the first word as written, "%%" and all, finds nothing and drops the
    // entry. The path then goes to a launcher found on the PATH, which runs
    // it once the desktop has made "%%" a "%" again. `env` would take a path
    // with "=" for a variable to set; `nice -n 0` runs anything unchanged.
    if (!program.contains(QLatin1Char('%')))
        return QString();
    if (!program.contains(QLatin1Char('=')))
        return QStringLiteral("env ");
    return QStringLiteral("nice -n 0 ");
}

QByteArray CAssociate::DesktopEntry() const
{
    QString s;
    s += QStringLiteral("[Desktop Entry]\n");
    s += QStringLiteral("Type=Application\n");
    s += QStringLiteral("Version=1.0\n");
    s += QStringLiteral("Name=Ramifloxia\n");
    s += QStringLiteral("Comment=") + DesktopString(Title) + QLatin1Char('\n');
    s += QStringLiteral("Exec=") + ExecLauncher(AppCommand) + ExecArgument(AppCommand) + QStringLiteral(" %f\n");
    if (!DefaultIcon.isEmpty())
        s += QStringLiteral("Icon=") + DesktopString(DefaultIcon) + QLatin1Char('\n');
    s += QStringLiteral("MimeType=") + MimeType() + QStringLiteral(";\n");
    s += QStringLiteral("Terminal=false\n");
    // Opens documents; it is no entry of the applications menu.
    s += QStringLiteral("NoDisplay=true\n");
    return s.toUtf8();
}

QByteArray CAssociate::MimePackage() const
{
    QString s;
    s += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    s += QStringLiteral("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    s += QStringLiteral("  <mime-type type=\"%1\">\n").arg(MimeType());
    s += QStringLiteral("    <comment>%1</comment>\n").arg(XmlText(Title));
    s += QStringLiteral("    <magic priority=\"50\">\n");
    s += QStringLiteral("      <match type=\"string\" offset=\"0\" value=\"%1\"/>\n")
             .arg(XmlText(QString::fromLatin1(Magic())));
    s += QStringLiteral("    </magic>\n");
    if (!extension.isEmpty())
        s += QStringLiteral("    <glob pattern=\"*%1\"/>\n").arg(XmlText(extension));
    s += QStringLiteral("  </mime-type>\n");
    s += QStringLiteral("</mime-info>\n");
    return s.toUtf8();
}

QString CAssociate::Associate() const
{
    if (Title.isEmpty())
        throw AssociateError(922, kSource, QStringLiteral("Associate Class - Application title not specified"));
    if (Class.isEmpty())
        throw AssociateError(926, kSource,
                             QStringLiteral("Associate Class - Application Class name not specified"));
    if (AppCommand.isEmpty())
        throw AssociateError(930, kSource,
                             QStringLiteral("Associate Class - Command line of the program not specified"));

    const QString home = DataHome();
    const QString packages = home + QStringLiteral("/mime/packages");
    const QString applications = home + QStringLiteral("/applications");
    QStringList failures;
    if (!QDir().mkpath(packages) || !WriteFile(packages + QLatin1Char('/') + PackageFileName(), MimePackage()))
        failures << packages + QLatin1Char('/') + PackageFileName();
    if (!QDir().mkpath(applications)
        || !WriteFile(applications + QLatin1Char('/') + DesktopFileName(), DesktopEntry()))
        failures << applications + QLatin1Char('/') + DesktopFileName();
    if (!failures.isEmpty())
        return failures.join(QStringLiteral("\n"));

    const QString mime = Run(QStringLiteral("update-mime-database"), {home + QStringLiteral("/mime")});
    if (!mime.isEmpty())
        failures << mime;
    // The desktop database is a cache of the entries' types; without the
    // tool the default set below still holds.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty()) {
        const QString apps = Run(QStringLiteral("update-desktop-database"), {applications});
        if (!apps.isEmpty())
            failures << apps;
    }
    const QString def = Run(QStringLiteral("xdg-mime"), {QStringLiteral("default"), DesktopFileName(), MimeType()});
    if (!def.isEmpty())
        failures << def;
    return failures.join(QStringLiteral("\n"));
}

} // namespace rf
