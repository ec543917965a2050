#pragma once
// Benchmarks keep their per-user folders in a temporary home, as the tests do.
#include <QTemporaryDir>
#include <QtGlobal>

namespace bench {

// Points the per-user folders into `home`, which must outlive the run.
inline void UseTemporaryHome(const QTemporaryDir &home)
{
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(v, (home.path() + QLatin1Char('/') + QLatin1String(v)).toLocal8Bit());
}

} // namespace bench
