#pragma once
// Benchmarks keep their per-user folders in a temporary home, as the tests do.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

namespace bench {

// Points the per-user folders into `home`, which must outlive the run.
inline void UseTemporaryHome(const QTemporaryDir &home)
{
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(v, (home.path() + QLatin1Char('/') + QLatin1String(v)).toLocal8Bit());
}

// Points the program folder at `prog` and fills it as an install does: the
// language files, the settings delivered with the program and the scanner
// plug-in, which the window loads at every start. (A benchmark that starts
// the window defines where they are.)
inline void UseProgramFolderAsInstalled(const QTemporaryDir &prog)
{
    qputenv("RAMIFLOXIA_PROGRAM_DIR", prog.path().toLocal8Bit());
    const QString resources = QStringLiteral(RAMIFLOXIA_SOURCE_DIR "/resources");
    QDir().mkpath(prog.path() + QStringLiteral("/Idiomas"));
    const QDir languages(resources + QStringLiteral("/Idiomas"));
    for (const QString &f : languages.entryList(QDir::Files))
        QFile::copy(languages.filePath(f), prog.path() + QStringLiteral("/Idiomas/") + f);
    QFile::copy(resources + QStringLiteral("/ramifloxia.default.ini"), prog.path() + QStringLiteral("/ramifloxia.default.ini"));
    const QString plugin = QStringLiteral(RAMIFLOXIA_SCANNER_PLUGIN);
    QDir().mkpath(prog.path() + QStringLiteral("/Plugins"));
    QFile::copy(plugin, prog.path() + QStringLiteral("/Plugins/") + QFileInfo(plugin).fileName());
}

} // namespace bench
