// libs: platform
// INI files from outside (language files, plug-in descriptors, settings):
// reading never fails. The bytes are parsed once, in memory, with the parser
// the file lookups use, and every section and key found is looked up in the
// parsed contents; one input of the *FromBytes lookups is checked against
// them, so the per-call parsing is covered too.
#include "platform/ini_file.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const rf::IniContents ini(bytes);
    const QStringList sections = ini.sections();
    for (const QString &s : sections) {
        for (const QString &k : ini.keys(s))
            (void)ini.read(s, k, QStringLiteral("default"));
    }
    const QString language = ini.read(QStringLiteral("Main"), QStringLiteral("Language"));
    // The one-call lookups parse the bytes again and must agree.
    if (rf::IniFile::readFromBytes(bytes, QStringLiteral("Main"), QStringLiteral("Language")) != language)
        std::abort();
    if (!sections.isEmpty() && rf::IniFile::keysFromBytes(bytes, sections.front()) != ini.keys(sections.front()))
        std::abort();
    return 0;
}
