// libs: docfile model platform
// Box records and the extra-value blobs inside them come from document
// files and the clipboard: applying any bytes must fail cleanly or apply,
// never crash. The same bytes, read as text lines, feed the link list of a
// small diagram, which is then thinned by deletions: the links that survive
// must always name existing boxes.
#include "docfile/box_record.h"
#include "platform/message_service.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Every font message is answered at once, without a window or a log.
class Silent : public rf::MessageHandler {
public:
    int messageBox(QWidget *, const QString &, int, const QString &) override { return rf::AnswerOk; }
    QString inputBox(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString openFile(QWidget *, const rf::FileRequest &) override { return {}; }
    QStringList openFiles(QWidget *, const rf::FileRequest &) override { return {}; }
    QString saveFile(QWidget *, const rf::FileRequest &) override { return {}; }
    QString chooseFolder(QWidget *, const rf::FileRequest &) override { return {}; }
    rf::ColorAnswer chooseColor(QWidget *, const rf::ColorRequest &) override { return {}; }
    rf::FontAnswer chooseFont(QWidget *, const rf::FontRequest &) override { return {}; }
};

}  // namespace

// The font configuration library keeps caches for the life of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);  // fonts for the font check
    rf::MessageService::install(std::make_shared<Silent>());
    // Font configuration loads once, before the runs (its caches are kept
    // for the life of the process and would read as leaks of a run).
    rf::FontExists(QStringLiteral("DejaVu Sans"));
    rf::BoxData warm;
    rf::ApplyBoxProp(warm, rf::CopyProp(warm, true), true, true, {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    rf::BoxData box;
    QString error;
    const bool applied = rf::ApplyBoxProp(box, bytes, true, true, {QStringLiteral("4")}, &error);
    if (applied) {
        // What applied writes back and applies again to the same result.
        rf::BoxData again;
        if (!rf::ApplyBoxProp(again, rf::CopyProp(box, true), true, true, {}, &error)) std::abort();
    }
    rf::BoxData extra;
    rf::SetPropertiesBlob(extra, bytes, &error);

    rf::Document doc;
    for (int i = 0; i < 5; ++i) doc.AddBoxFromBox0();
    doc.SetLista(QString::fromLatin1(bytes).split(QLatin1Char('\n')));
    for (int id : {3, 0, 1}) {
        doc.RemoveBox(id);
        for (const QString &item : doc.lista()) {
            int p = -1, c = -1;
            if (!rf::Document::ParseLink(item, &p, &c) || !doc.IsValidIndex(p) || !doc.IsValidIndex(c))
                std::abort();
        }
        if (!doc.IsValidIndex(doc.cuadrosel())) std::abort();
    }
    return 0;
}
