// libs: docfile testmessages
// Undo level files are read back through the document loader, their box
// entries and pictures references into a store: any bytes in a level file
// of a folder registered with a live store (references with any numbers
// and lengths among them) must be refused cleanly or give a diagram whose
// links all name existing boxes, and whatever the store's files hold, an
// item read back is its own bytes or nothing.
//
// The store holds a few box records and a picture under fixed numbers
// (records 1 to 3, picture 100); the seeds are level files that refer to
// them. RF_UNDO_FUZZ_SEEDS=<folder> writes those seeds there and ends.
#include "docfile/box_record.h"
#include "docfile/document_file.h"
#include "docfile/undo_pictures.h"
#include "docfile/undo_writer.h"
#include "model/document.h"
#include "platform/whole_file.h"
#include "tests/fuzz/document_fuzz_start.h"
#include "tests/support/png_bytes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace {

constexpr quint64 kPicture = 100;

// Every file of the folder is taken for a level kept there: the references
// in any bytes are looked up in the store.
class AnyLevel final : public rf::LevelPictureSource
{
public:
    explicit AnyLevel(std::shared_ptr<rf::UndoStoreWriter> writer) : m_writer(std::move(writer)) {}
    bool Picture(quint64 id, qint64 size, QByteArray *out, QString *error) const override
    {
        if (!m_writer->Picture(id, out, error))
            return false;
        return size == 0 || out->size() == size;
    }
    bool LevelFile(const QString &, const QByteArray &, QString *) const override { return true; }

private:
    std::shared_ptr<rf::UndoStoreWriter> m_writer;
};

struct Setup
{
    QTemporaryDir dir;
    QString folder;
    std::shared_ptr<rf::UndoStoreWriter> writer;
    std::vector<std::pair<quint64, QByteArray>> items;
    QStringList packs;
    std::vector<QByteArray> packBytes;
};

Setup *g_setup = nullptr;

rf::Document SampleDiagram()
{
    rf::Document d;
    d.ResetDefault();
    d.AddBoxFromBox0();
    d.AddBoxFromBox0();
    for (int i = 0; i < 3; ++i) {
        rf::BoxData &b = d.MutableBox(i);
        b.Left = float(240 + 1800 * i);
        b.Caption = QStringLiteral("caja %1").arg(i);
        b.Visible = true;
    }
    d.Ligar(0, 1);
    d.Ligar(0, 2);
    return d;
}

// A level file of the sample diagram whose boxes refer to records 1 to 3.
QByteArray SampleLevel()
{
    rf::PropertyBag bag;
    rf::DiagramSource source{SampleDiagram(), {}};
    rf::DiagramBagWithoutBoxes(source, &bag);
    for (int i = 0; i < 3; ++i)
        bag.WriteProperty(QStringLiteral("box%1").arg(i), QVariant(rf::LevelPictureRef(quint64(i + 1), 0)));
    return rf::FrameDiagram(bag);
}

QString LevelPath()
{
    return g_setup->folder + QStringLiteral("/qzm_undo_1.qzm");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    rf::test::StartDocumentFuzzing(argc, argv);
    g_setup = new Setup;
    g_setup->folder = g_setup->dir.filePath(QStringLiteral("levels"));
    QDir().mkpath(g_setup->folder);
    g_setup->writer = std::make_shared<rf::UndoStoreWriter>(g_setup->folder + QStringLiteral("/store"));
    QImage img(20, 12, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const QByteArray picture = rf::test::PngBytes(img);
    rf::Document d = SampleDiagram();
    rf::BoxData &withPicture = d.MutableBox(2);
    withPicture.UsePicture = true;
    withPicture.PictureName = QStringLiteral("foto.png");
    g_setup->items.emplace_back(kPicture, picture);
    for (int i = 0; i < 3; ++i)
        g_setup->items.emplace_back(
            quint64(i + 1),
            rf::BoxRecordWithPicture(d.Box(i), i == 2 ? rf::LevelPictureRef(kPicture, picture.size()) : QByteArray()));
    for (const auto &[id, bytes] : g_setup->items)
        g_setup->writer->Store(id, bytes);
    g_setup->writer->Drain();
    const QDir store(g_setup->folder + QStringLiteral("/store"));
    for (const QString &name : store.entryList(QDir::Files)) {
        g_setup->packs << store.filePath(name);
        QFile f(store.filePath(name));
        f.open(QIODevice::ReadOnly);
        g_setup->packBytes.push_back(f.readAll());
    }
    rf::RegisterLevelFolder(g_setup->folder, std::make_shared<AnyLevel>(g_setup->writer));

    if (const QString seeds = qEnvironmentVariable("RF_UNDO_FUZZ_SEEDS"); !seeds.isEmpty()) {
        QDir().mkpath(seeds);
        const QByteArray level = SampleLevel();
        rf::WriteWholeFile(seeds + QStringLiteral("/level"), level);
        // Framed by the target itself (first byte odd), with the store's
        // files left alone.
        QByteArray unframed = level.mid(level.indexOf('\n') + 5);
        unframed.prepend(char(1));
        rf::WriteWholeFile(seeds + QStringLiteral("/level_framed"), unframed);
        // A record file of the store given other bytes of its length.
        QByteArray changed = g_setup->packBytes.empty() ? QByteArray() : g_setup->packBytes.front();
        if (!changed.isEmpty())
            changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
        changed.prepend(char(2));
        rf::WriteWholeFile(seeds + QStringLiteral("/store_changed"), changed);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const quint8 mode = size > 0 ? data[0] : 0;

    if (mode & 2) {
        // Other bytes in the store's files: each item reads back as its own
        // bytes or not at all.
        const QByteArray body = bytes.mid(1);
        for (qsizetype i = 0; i < g_setup->packs.size(); ++i)
            rf::WriteWholeFile(g_setup->packs[i], body.mid(i * 64));
        for (const auto &[id, original] : g_setup->items) {
            QByteArray got;
            if (g_setup->writer->Picture(id, &got) && got != original)
                std::abort();
        }
        for (qsizetype i = 0; i < g_setup->packs.size(); ++i)
            rf::WriteWholeFile(g_setup->packs[i], g_setup->packBytes[size_t(i)]);
        return 0;
    }

    // The level file: the frame around the fuzzer's bytes half of the time,
    // so the container and the references behind it are reached as well.
    if (mode & 1)
        bytes = rf::test::FramedAsDocument(bytes);
    if (!rf::WriteWholeFile(LevelPath(), bytes))
        return 0;
    rf::Document open;
    open.AddBoxFromBox0();
    open.MutableBox(0).UsePicture = true;
    open.MutableBox(0).PicArray = QByteArray("not a reference of any level");
    const rf::Document before = open;
    rf::Document loaded;
    QString detail;
    QStringList skipped;
    if (rf::LeerEsquema(LevelPath(), open, &loaded, &detail, nullptr, nullptr, &skipped) != rf::LoadResult::Loaded)
        return 0;
    for (const QString &item : loaded.lista()) {
        int p = -1, c = -1;
        if (!rf::Document::ParseLink(item, &p, &c) || !loaded.IsValidIndex(p) || !loaded.IsValidIndex(c))
            std::abort();
    }
    // A box that uses a picture holds the store's picture, never a
    // reference or what the open diagram held.
    for (int i = 0; i <= loaded.UBound(); ++i) {
        const rf::BoxData &b = loaded.Box(i);
        quint64 id = 0;
        qint64 length = 0;
        if (b.UsePicture && rf::ParseLevelPictureRef(b.PicArray, &id, &length))
            std::abort();
    }
    if (open.Count() != before.Count())
        std::abort();  // reading never touches the open diagram
    return 0;
}
