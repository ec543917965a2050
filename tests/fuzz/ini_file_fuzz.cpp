// libs: platform
// INI files from outside (language files, plug-in descriptors, settings):
// reading never fails. The bytes are parsed from memory with the parser the
// file lookups use, so no file is written per input.
#include "platform/ini_file.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList sections = rf::IniFile::sectionsFromBytes(bytes);
    for (const QString &s : sections) {
        for (const QString &k : rf::IniFile::keysFromBytes(bytes, s))
            (void)rf::IniFile::readFromBytes(bytes, s, k, QStringLiteral("default"));
    }
    (void)rf::IniFile::readFromBytes(bytes, QStringLiteral("Main"), QStringLiteral("Language"));
    return 0;
}
