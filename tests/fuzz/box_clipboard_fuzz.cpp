// libs: app docfile model platform
// The private clipboard block comes from outside the program: any bytes under
// "!qzm_object" must either paste as new, selected boxes or change nothing,
// never crash. The bytes go on the real (offscreen) clipboard and through
// Pegar with the program's own box records and containers.
#include "app/box_record_io.h"
#include "model/box_clipboard.h"
#include "docfile/box_record.h"
#include "platform/message_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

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

class NoWindow : public rf::EditingHost {
public:
    int redraws = 0;
    void RedibujarTodo(int) override { ++redraws; }
    QString LeerMensaje(const QString &key) override { return key; }
};

}  // namespace

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    rf::MessageService::install(std::make_shared<Silent>());
    rf::FontExists(QStringLiteral("DejaVu Sans"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("!qzm_object"), bytes);
    QGuiApplication::clipboard()->setMimeData(mime);

    rf::Document doc;
    doc.AddBoxFromBox0();
    doc.MutableBox(1).BorderStyle = 1;
    NoWindow host;
    rf::DocfileRecords io;
    const auto pasted = rf::Pegar(doc, host, io);
    if (!pasted) {
        // Nothing pasted: nothing changed.
        if (doc.Count() != 2 || doc.Box(1).BorderStyle != 1 || host.redraws != 0) std::abort();
        return 0;
    }
    // Pasted: exactly the new boxes are selected, and one redraw followed.
    if (doc.Count() != 2 + pasted->size() || host.redraws != 1) std::abort();
    for (int i = 0; i < doc.Count(); ++i)
        if ((doc.Box(i).BorderStyle == 1) != (i >= 2)) std::abort();
    return 0;
}
