/*
 * Turns a failed whole-file write into text for the user. WriteWholeFileTold runs the write and
 * passes its WriteError to WriteFailureText, which picks a translated message or the system's
 * text. The translated ones come from MessageOr, which falls back to English.
 */
#include "model/write_failure_text.h"

#include "model/idioma.h"

#include <QCoreApplication>
#include <QThread>

namespace rf {

namespace {

QString MessageOr(const QString &key, const QString &english)
{
    QString text;
    // The section is named here rather than set in SeccionActual: a write
    // may be told between a caller's setting of the section and its lookup.
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        text = modIdioma::LeerTextoEn(QStringLiteral("messages"), key);
    return text.isEmpty() ? english : text;
}

} // namespace

QString NotRegularFileText()
{
    return MessageOr(QStringLiteral("noregular"), QStringLiteral("It is not a regular file; it was left as it is."));
}

QString DanglingLinkText()
{
    return MessageOr(QStringLiteral("nolink"),
                     QStringLiteral("It is a link that leads nowhere; it was left as it is."));
}

QString RefusedTargetText(const QString &path)
{
    return IsDanglingLink(path) ? DanglingLinkText() : NotRegularFileText();
}

bool WriteWholeFileTold(const QString &path, const QByteArray &bytes, QString *error)
{
    WriteError why;
    if (WriteWholeFile(path, bytes, &why))
        return true;
    // The caller may pass null when only the result matters; on success *error is left untouched.
    if (error)
        *error = WriteFailureText(why);
    return false;
}

QString WriteFailureText(const WriteError &error)
{
    switch (error.failure) {
    case WriteFailure::None: return QString();
    // The link state was recorded with the error, so the path is not examined again, unlike in
    // RefusedTargetText.
    case WriteFailure::NotRegular: return error.danglingLink ? DanglingLinkText() : NotRegularFileText();
    case WriteFailure::System: return error.systemText;
    }
    return QString();
}

} // namespace rf
