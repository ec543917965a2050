/*
 * Swaps the Qt translator installed in the application for the one that the language file's code
 * names. At most one is tracked, in a static pointer, with its code kept as object name, so a
 * repeated call in the same language returns early. The application object must exist first.
 */
#include "chrome/toolkit_translation.h"

#include "model/idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <algorithm>

namespace modIdioma {

namespace {

QPointer<QTranslator> &Instalada()
{
    // The application owns the translator; when it deletes it, this pointer turns null instead of
    // dangling.
    static QPointer<QTranslator> t;
    return t;
}

} // namespace

QString CarpetaTraduccionesToolkit()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString TraducirToolkit()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return QString();
    const QString lang = LeerMensaje(QStringLiteral("qtlang")).trimmed();
    QPointer<QTranslator> &current = Instalada();
    if (current && current->objectName() == lang)
        return lang;
    // Removed before the new code is checked, so a failed load falls back to English.
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
    }
    // Only a plain language code names a file ("es", "pt_BR").
    static const auto plain = [](const QString &s) {
        return !s.isEmpty() && s.size() <= 16
               && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); });
    };
    if (!plain(lang))
        return QString();
    auto *t = new QTranslator(app);
    if (!t->load(QStringLiteral("qtbase_") + lang, CarpetaTraduccionesToolkit())) {
        delete t;
        return QString();
    }
    t->setObjectName(lang);
    QCoreApplication::installTranslator(t);
    current = t;
    return lang;
}

} // namespace modIdioma
