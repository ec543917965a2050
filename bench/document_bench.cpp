// libs: docfile testmessages
// Saving and loading a 1000-box diagram of the document defaults, with and
// without box pictures, and the cost of one undo snapshot (after an edit,
// and with nothing changed, which still adds a level).
//
// Targets on the development machine (Release): save + load of 1 000 boxes
// within 50 ms; one undo level of 1 000 boxes (its file written before
// the call returns) within 2 ms.
#include "model/document.h"
#include "docfile/document_file.h"
#include "docfile/undo.h"
#include "tests/support/scripted_messages.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bench/support/temporary_home.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QByteArray Picture(int i)
{
    QImage img(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb((x * i) & 0xFF, (y * 7) & 0xFF, (x ^ y) & 0xFF));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// The document defaults and n boxes of box 0's size on a grid, 40 to a
// row, each box linked to the box above it (the first row to its left
// neighbour), each with a caption of two lines and one extra value; every
// box shows a picture when `pictures`.
void Build(rf::Document &doc, bool pictures, int n = 1000)
{
    doc.ResetDefault();
    doc.MutableBox(0).FontName = QStringLiteral("DejaVu Sans");
    for (int i = 1; i < n; ++i)
        doc.AddBoxFromBox0();
    for (int i = 0; i < n; ++i) {
        rf::BoxData &x = doc.MutableBox(i);
        x.Left = float(240 + (i % 40) * (x.Width + 240));
        x.Top = float(240 + (i / 40) * (x.Height + 240));
        x.Caption = QStringLiteral("Cuadro %1\r\nsegunda línea").arg(i);
        x.Visible = true;
        x.Storage = {{QStringLiteral("url"), QStringLiteral("https://example.org/%1").arg(i)}};
        if (pictures) {
            x.UsePicture = true;
            x.PicArray = Picture(i);
            x.PictureName = QStringLiteral("p%1.png").arg(i);
        }
    }
    for (int i = 1; i < n; ++i)
        doc.Ligar(i >= 40 ? i - 40 : i - 1, i);
}

void BM_Save_ModelOnly(benchmark::State &state)
{
    rf::Document doc;
    Build(doc, state.range(0) != 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.qzm");
    qint64 bytes = 0;
    for (auto _ : state) {
        QString error;
        if (!rf::GuardarEsquema(doc, path, false, {}, &error))
            state.SkipWithError(error.toUtf8().constData());
        bytes = QFileInfo(path).size();
    }
    state.counters["file_bytes"] = double(bytes);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Save_ModelOnly)->ArgName("pictures")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Load_ModelOnly(benchmark::State &state)
{
    rf::Document source;
    Build(source, state.range(0) != 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.qzm");
    rf::GuardarEsquema(source, path, false, {});
    rf::Document open;
    open.ResetDefault();
    for (auto _ : state) {
        // Read, check into a copy, and replace the open diagram.
        rf::Document loaded;
        QString detail;
        if (rf::LeerEsquema(path, open, &loaded, &detail) != rf::LoadResult::Loaded)
            state.SkipWithError(detail.toUtf8().constData());
        rf::CommitDiagram(open, loaded);
        benchmark::DoNotOptimize(open.Count());
    }
}
BENCHMARK(BM_Load_ModelOnly)->ArgName("pictures")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One undo snapshot as the redraw records it: after an edit (changed:1 one
// box moved, changed:2 every box moved), and with nothing changed since the
// last one (the level is still added).
void BM_UndoSnapshot_ModelOnly(benchmark::State &state)
{
    rf::Document doc;
    const int n = int(state.range(0));
    Build(doc, false, n);
    rf::UndoHistory undo;
    const int changed = int(state.range(1));
    undo.Crear(doc);
    float dx = 15;
    for (auto _ : state) {
        if (changed == 1)
            doc.MutableBox(n / 2).Left += dx;
        for (int i = 0; changed == 2 && i < n; ++i)
            doc.MutableBox(i).Left += dx;
        dx = -dx;
        if (!undo.Crear(doc))
            state.SkipWithError("no snapshot");
    }
    state.counters["levels"] = doc.NivelUndo;
}
BENCHMARK(BM_UndoSnapshot_ModelOnly)->ArgNames({"boxes", "changed"})->ArgsProduct({{1000, 5000}, {1, 0, 2}})->Unit(benchmark::kMillisecond);

// One undo level of a diagram of 200 boxes each holding 240 KB of picture
// bytes (47 MB, as many photos; never decoded here), one box moved,
// recorded and waited for until its record and pictures are in the store:
// a level's whole cost. folder_MB: what the undo folder holds at the end
// (the pictures once, a small file and a record per level).
void BM_UndoSnapshotWritten_ModelOnly(benchmark::State &state)
{
    rf::Document doc;
    constexpr int kBoxes = 200;
    Build(doc, false, kBoxes);
    for (int i = 0; i < kBoxes; ++i) {
        rf::BoxData &x = doc.MutableBox(i);
        x.UsePicture = true;
        x.PicArray = QByteArray(240 * 1024, char(i));
        x.PictureName = QStringLiteral("foto%1.jpg").arg(i);
    }
    rf::UndoHistory undo;
    undo.Crear(doc);
    undo.WaitForLevel(doc.NivelUndo);
    float dx = 15;
    for (auto _ : state) {
        doc.MutableBox(kBoxes / 2).Left += dx;
        dx = -dx;
        if (!undo.Crear(doc) || !undo.WaitForLevel(doc.NivelUndo))
            state.SkipWithError("no snapshot");
    }
    state.counters["file_MB"] = double(QFileInfo(undo.LevelPath(doc.NivelUndo)).size()) / (1024.0 * 1024.0);
    state.counters["folder_MB"] = double(undo.UsedBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_UndoSnapshotWritten_ModelOnly)->Unit(benchmark::kMillisecond);

// Save and load of the same document, one after the other (1 000 boxes).
void BM_SaveLoad_ModelOnly(benchmark::State &state)
{
    rf::Document doc;
    Build(doc, false);
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.qzm");
    for (auto _ : state) {
        QString error;
        if (!rf::GuardarEsquema(doc, path, false, {}, &error))
            state.SkipWithError(error.toUtf8().constData());
        rf::Document loaded;
        QString detail;
        if (rf::LeerEsquema(path, doc, &loaded, &detail) != rf::LoadResult::Loaded)
            state.SkipWithError(detail.toUtf8().constData());
        rf::CommitDiagram(doc, loaded);
    }
}
BENCHMARK(BM_SaveLoad_ModelOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::UseTemporaryHome(home);
    QGuiApplication app(argc, argv);
    rf::MessageService::install(std::make_shared<rf::ScriptedMessages>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
