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

// Points the program folder at `prog` and copies the language files there,
// as they stand beside the installed program.
inline void UseProgramFolderWithLanguages(const QTemporaryDir &prog)
{
    qputenv("RAMIFLOXIA_PROGRAM_DIR", prog.path().toLocal8Bit());
    QDir().mkpath(prog.path() + QStringLiteral("/Idiomas"));
    const QDir src(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../resources/Idiomas"));
    for (const QString &f : src.entryList(QDir::Files))
        QFile::copy(src.filePath(f), prog.path() + QStringLiteral("/Idiomas/") + f);
}

} // namespace bench
