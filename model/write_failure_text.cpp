#include "model/write_failure_text.h"

#include "model/idioma.h"
#include "model/settings.h"

#include <QCoreApplication>
#include <QThread>

namespace rf {

QString NotRegularFileText()
{
    QString text;
    // The section is named here rather than set in SeccionActual: a write
    // may be told between a caller's setting of the section and its lookup.
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        const QString section = QStringLiteral("messages");
        const QString key = QStringLiteral("noregular");
        const cini ini;
        text = ini.Leer(section, key, modIdioma::ArchivoActual());
        if (text.isEmpty())
            text = ini.Leer(section, key, modIdioma::ArchivoIngles());
        text = modIdioma::ExpandirEscapes(text);
    }
    if (text.isEmpty())
        text = QStringLiteral("It is not a regular file; it was left as it is.");
    return text;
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
