// libs: chrome model platform
// Language files are outside bytes: the line-oriented section reader, the
// escapes and the keyed lookup (through a file in a private language folder)
// must take anything without failing.
#include "model/idioma.h"

#include "platform/cp1252.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *gProgram = nullptr;
QString gFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gProgram = new QTemporaryDir();
    if (!gProgram->isValid())
        std::abort();
    QDir(gProgram->path()).mkpath(QStringLiteral("Idiomas"));
    qputenv("RAMIFLOXIA_PROGRAM_DIR", gProgram->path().toLocal8Bit());
    gFile = gProgram->path() + QStringLiteral("/Idiomas/fuzz.ini");
    modIdioma::IdiomaActual = QStringLiteral("fuzz.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = rf::fromCp1252(reinterpret_cast<const char *>(data), qsizetype(size));

    // Line reader on the text itself, with a section name taken from it too.
    const QStringView names[] = {u"filters", u"messages", u""};
    for (QStringView s : names) {
        (void)modIdioma::SectionExistsTexto(text, s);
        (void)modIdioma::NumKeysTexto(text, s);
        for (int n = -1; n < 3; ++n)
            (void)modIdioma::GetKeyValueTexto(text, s, n);
    }
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = text.indexOf(u']', open + 1);
    if (open >= 0 && close > open) {
        const QStringView s = QStringView(text).mid(open + 1, close - open - 1);
        (void)modIdioma::GetKeyValueTexto(text, s, 0);
    }
    (void)modIdioma::ExpandirEscapes(text);

    // The same bytes as the current language file, read by the lookups.
    QFile f(gFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();
    (void)modIdioma::LeerMensaje(1);
    (void)modIdioma::LeerMensaje(QStringLiteral("c6"));
    modIdioma::SeccionActual = QStringLiteral("filters");
    (void)modIdioma::LeerTexto(0);
    (void)modIdioma::GetKeyValue(gFile, QStringLiteral("filters"), 0);
    (void)modIdioma::NumKeys(gFile, QStringLiteral("messages"));
    return 0;
}
