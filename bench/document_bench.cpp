// libs: docfile
// Saving and loading a 1000-box diagram, with and without box pictures, and
// the cost of one undo snapshot (a changed diagram, and an unchanged one
// that adds no level).
#include "model/document.h"
#include "docfile/document_file.h"
#include "docfile/undo.h"
#include "platform/message_service.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QFileInfo>
#include <QTemporaryDir>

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

void Build(rf::Document &doc, bool pictures)
{
    doc.ResetDefault();
    rf::BoxData b = rf::BoxData::DesignBox0();
    b.FontName = QStringLiteral("DejaVu Sans");
    doc.MutableBox(0) = b;
    for (int i = 1; i < 1000; ++i)
        doc.AddBoxFromBox0();
    for (int i = 0; i < 1000; ++i) {
        rf::BoxData &x = doc.MutableBox(i);
        x.Left = float((i % 40) * 1800);
        x.Top = float((i / 40) * 900);
        x.Caption = QStringLiteral("Cuadro %1\r\nsegunda línea").arg(i);
        x.Visible = true;
        x.Storage = {{QStringLiteral("url"), QStringLiteral("https://example.org/%1").arg(i)}};
        if (pictures) {
            x.UsePicture = true;
            x.PicArray = Picture(i);
            x.PictureName = QStringLiteral("p%1.png").arg(i);
        }
    }
    for (int i = 1; i < 1000; ++i)
        doc.Ligar((i - 1) / 3, i);
}

void BM_Save(benchmark::State &state)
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
BENCHMARK(BM_Save)->ArgName("pictures")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State &state)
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
BENCHMARK(BM_Load)->ArgName("pictures")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UndoSnapshot(benchmark::State &state)
{
    rf::Document doc;
    Build(doc, false);
    rf::BorrarUndo(doc);
    const bool changed = state.range(0) != 0;
    int n = 0;
    for (auto _ : state) {
        if (changed)
            doc.MutableBox(0).Caption = QString::number(++n);
        rf::CrearUndo(doc);
    }
    rf::BorrarUndo(doc);
}
BENCHMARK(BM_UndoSnapshot)->ArgName("changed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    rf::MessageService::install(std::make_shared<rf::ScriptedMessages>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
