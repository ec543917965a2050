// libs: docfile
// Old text documents: any bytes after a valid header line must be refused
// cleanly or read into a dense diagram whose links name existing boxes.
#include "model/document.h"
#include "docfile/legacy_text.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // "{appp}" in tags becomes the program folder; no application object
    // is needed to name it.
    qputenv("RAMIFLOXIA_PROGRAM_DIR", "/opt/ramifloxia");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Half of the inputs get the header, so the body is reached.
    if (size > 0 && (data[0] & 1))
        bytes = QByteArray("Ramifloxia2\r\n") + bytes.mid(1);

    rf::Document doc;
    doc.AddBoxFromBox0();
    QString error;
    if (!rf::LeerTextoEsquema(bytes, doc, &error)) {
        if (error.isEmpty())
            std::abort();  // a refusal always says why
        return 0;
    }
    if (doc.Count() < 1)
        std::abort();
    for (const QString &item : doc.lista()) {
        int p = -1, c = -1;
        if (!rf::Document::ParseLink(item, &p, &c) || !doc.IsValidIndex(p) || !doc.IsValidIndex(c))
            std::abort();
    }
    return 0;
}
