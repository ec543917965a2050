// libs: docfile testmessages
// Document files come from anywhere: reading any bytes as a document (as far
// as they can be read) must refuse them cleanly or give a diagram whose
// links all name existing boxes, and a diagram that was read must write
// back and read again to the same, with nothing skipped.
#include "model/document.h"
#include "docfile/document_file.h"
#include "tests/fuzz/document_fuzz_start.h"
#include "tests/support/scripted_messages.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    rf::test::StartDocumentFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The frame around the fuzzer's bytes is valid half of the time, so the
    // container and the keys behind it are reached as well.
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (size > 0 && (data[0] & 1))
        bytes = rf::test::FramedAsDocument(bytes);

    rf::Document open;
    open.AddBoxFromBox0();
    const rf::Document before = open;
    // A damaged document is read as far as it can be.
    rf::PropertyBag bag;
    QString damage;
    if (!rf::ReadReadableContainer(bytes, &bag, &damage))
        return 0;
    rf::Document loaded = open;
    QStringList skipped;
    if (!rf::CargarRBF(bag, loaded, nullptr, nullptr, &skipped))
        return 0;
    for (const QString &item : loaded.lista()) {
        int p = -1, c = -1;
        if (!rf::Document::ParseLink(item, &p, &c) || !loaded.IsValidIndex(p) || !loaded.IsValidIndex(c))
            std::abort();
    }
    if (open.Count() != before.Count())
        std::abort();  // reading never touches the open diagram

    // What was read writes back and reads again to the same diagram.
    const QByteArray again = rf::DiagramFileBytes(loaded, nullptr);
    if (again.isEmpty())
        return 0;
    rf::PropertyBag bag2;
    rf::Document reread = open;
    QStringList skippedAgain;
    if (!rf::ReadDiagramContainer(again, &bag2) || !rf::CargarRBF(bag2, reread, nullptr, nullptr, &skippedAgain)
        || !skippedAgain.isEmpty())
        std::abort();
    if (reread.Count() != loaded.Count() || reread.lista() != loaded.lista())
        std::abort();
    return 0;
}
