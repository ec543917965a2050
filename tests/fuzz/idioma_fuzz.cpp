// libs: chrome model platform
// Language files are outside bytes: the line-oriented section reader, the
// escapes and the keyed lookup must take anything without failing. All of
// it runs on the bytes in memory.
#include "model/idioma.h"

#include "platform/cp1252.h"
#include "platform/ini_file.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = rf::fromCp1252(reinterpret_cast<const char *>(data), qsizetype(size));

    // Line reader on the text itself, with a section name taken from it too.
    const QStringView names[] = {u"filters", u"messages", u""};
    for (QStringView s : names) {
        (void)modIdioma::SectionExistsTexto(text, s);
        (void)modIdioma::NumKeysTexto(text, s);
        for (int n = -1; n < 2; ++n)
            (void)modIdioma::GetKeyValueTexto(text, s, n);
    }
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = text.indexOf(u']', open + 1);
    if (open >= 0 && close > open) {
        const QStringView s = QStringView(text).mid(open + 1, close - open - 1);
        (void)modIdioma::GetKeyValueTexto(text, s, 0);
    }
    (void)modIdioma::ExpandirEscapes(text);

    // The keyed lookups on the same bytes, parsed once in memory with the
    // parser the language-file lookups use (no file per input).
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const rf::IniContents ini(bytes);
    (void)modIdioma::ExpandirEscapes(ini.read(QStringLiteral("messages"), QStringLiteral("1")));
    (void)ini.read(QStringLiteral("messages"), QStringLiteral("c6"));
    (void)ini.keys(QStringLiteral("filters"));
    return 0;
}
