#include "model/write_failure_text.h"

#include "model/idioma.h"

#include <QCoreApplication>
#include <QThread>

namespace rf {

QString NotRegularFileText()
{
    QString text;
    // The section is named here rather than set in SeccionActual: a write
    // may be told between a caller's setting of the section and its lookup.
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        text = modIdioma::LeerTextoEn(QStringLiteral("messages"), QStringLiteral("noregular"));
    if (text.isEmpty())
        text = QStringLiteral("It is not a regular file; it was left as it is.");
    return text;
}

bool WriteWholeFileTold(const QString &path, const QByteArray &bytes, QString *error)
{
    WriteError why;
    if (WriteWholeFile(path, bytes, &why))
        return true;
    if (error)
        *error = WriteFailureText(why);
    return false;
}

QString WriteFailureText(const WriteError &error)
{
    switch (error.failure) {
    case WriteFailure::None: return QString();
    case WriteFailure::NotRegular: return NotRegularFileText();
    case WriteFailure::System: return error.systemText;
    }
    return QString();
}

} // namespace rf
