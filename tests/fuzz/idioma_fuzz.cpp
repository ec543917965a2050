// libs: chrome model platform
// Language files are outside bytes: the line-oriented section reader, the
// escapes and the keyed lookup must take anything without failing. All of
// it runs on the bytes in memory.
//
// The first byte chooses what is asked of the rest: which section (one the
// program reads, the empty name, or the first "[...]" of the text itself),
// which key line, and whether the keyed lookup parses the text too. One
// question per input keeps each run short, so the fuzzer tries many more
// texts; over a run every combination is asked.
#include "model/idioma.h"

#include "platform/cp1252.h"
#include "platform/ini_file.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned choice = data[0];
    ++data;
    --size;
    const QString text = rf::fromCp1252(reinterpret_cast<const char *>(data), qsizetype(size));

    QStringView section;
    switch (choice & 3) {
    case 0: section = u"filters"; break;
    case 1: section = u"messages"; break;
    case 2: section = u""; break;
    default: {
        const qsizetype open = text.indexOf(u'[');
        const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        if (close > open)
            section = QStringView(text).mid(open + 1, close - open - 1);
        break;
    }
    }
    const int n = int((choice >> 2) & 3) - 1;  // -1 to 2

    // The line reader on the text itself.
    (void)modIdioma::SectionExistsTexto(text, section);
    (void)modIdioma::NumKeysTexto(text, section);
    (void)modIdioma::ExpandirEscapes(modIdioma::GetKeyValueTexto(text, section, n));
    if (choice & 0x10)
        (void)modIdioma::ExpandirEscapes(text);

    // The keyed lookups on the same bytes, parsed in memory with the parser
    // the language-file lookups use (no file per input).
    if (choice & 0x20) {
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
        const rf::IniContents ini(bytes);
        (void)modIdioma::ExpandirEscapes(ini.read(QStringLiteral("messages"), QStringLiteral("1")));
        (void)ini.read(QStringLiteral("messages"), QStringLiteral("c6"));
        (void)ini.keys(QStringLiteral("filters"));
    }
    return 0;
}
