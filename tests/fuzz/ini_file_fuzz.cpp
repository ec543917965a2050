// libs: platform
// INI files from outside (language files, plug-in descriptors, settings):
// reading never fails, and a write reads back as written.
#include "platform/ini_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QStringList sections = rf::IniFile::sections(path);
    for (const QString &s : sections)
        for (const QString &k : rf::IniFile::keys(path, s))
            rf::IniFile::read(path, s, k, QStringLiteral("default"));

    const QString section = sections.isEmpty() ? QStringLiteral("Main") : sections.front();
    const QString value = QStringLiteral("fuzz value");
    if (rf::IniFile::write(path, section, QStringLiteral("FuzzKey"), value)
        && rf::IniFile::read(path, section, QStringLiteral("fuzzkey")) != value)
        std::abort();
    return 0;
}
