// libs: model platform testmessages
// Editing commands on a large diagram (2000 boxes): applying a property to
// every selected box, deleting a box near the front (every later box moves
// down one index), deleting a selection, and the model part of one mouse
// move of a drag of 200 selected boxes (grid snapping, and the magnet).
#include "model/editing.h"
#include "model/interaction.h"

#include "tests/support/scripted_messages.h"

#include <QCoreApplication>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

class NoWindow : public rf::EditingHost {
public:
    void RedibujarTodo(int) override {}
    QString LeerMensaje(const QString &key) override { return key; }
    void HourGlass(bool) override {}
};

// 2000 boxes on a 50-column grid of places, with a link from each box to
// the next, a small picture and one extra value each; every `step`-th box
// selected (0: none).
rf::Document Diagram(int step, int n = 2000)
{
    rf::Document doc;
    for (int i = 1; i < n; ++i) doc.AddBoxFromBox0();
    for (int i = 0; i < n; ++i) {
        rf::BoxData &b = doc.MutableBox(i);
        b.Caption = QStringLiteral("Cuadro %1").arg(i);
        b.Left = float(120 + (i % 50) * 1800);
        b.Top = float(120 + (i / 50) * 900);
        b.Width = 1575;
        b.Height = 615;
        b.UsePicture = true;
        b.PicArray = QByteArray(2048, char(i));
        b.SetProperty(QStringLiteral("url"), QStringLiteral("http://example.org/%1").arg(i));
        b.BorderStyle = step > 0 && i % step == 0 ? 1 : 0;
        if (i > 0) doc.Ligar(i - 1, i);
    }
    return doc;
}

void BM_AplicarPropiedad(benchmark::State &state)
{
    rf::Document doc = Diagram(1);
    NoWindow host;
    const qint32 code = qint32(state.range(0));
    int n = 0;
    for (auto _ : state) {
        const QVariant v = code == 17 ? QVariant(QStringLiteral("1")) : QVariant(n++ % 2 ? 0xFF0000 : 0x00FF00);
        benchmark::DoNotOptimize(rf::AplicarPropiedad(doc, host, code, v));
    }
    state.SetItemsProcessed(state.iterations() * doc.Count());
}
BENCHMARK(BM_AplicarPropiedad)->Arg(1)->Arg(7)->Arg(17)->Unit(benchmark::kMicrosecond);

void BM_BorrarCuadro(benchmark::State &state)
{
    const rf::Document base = Diagram(0);
    NoWindow host;
    for (auto _ : state) {
        state.PauseTiming();
        rf::Document doc = base;
        state.ResumeTiming();
        rf::BorrarCuadro(doc, host, int(state.range(0)), true);
        benchmark::DoNotOptimize(doc.Count());
        state.PauseTiming();
        { rf::Document gone = std::move(doc); }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BorrarCuadro)->Arg(0)->Arg(1000)->Arg(1999)->Unit(benchmark::kMicrosecond);

// Times deleting the selection of a fresh copy of `base`; copying and
// freeing the document are left out.
void TimeBorrarSeleccion(benchmark::State &state, const rf::Document &base)
{
    NoWindow host;
    for (auto _ : state) {
        state.PauseTiming();
        rf::Document doc = base;
        state.ResumeTiming();
        benchmark::DoNotOptimize(rf::BorrarSeleccion(doc, host));
        state.PauseTiming();
        { rf::Document gone = std::move(doc); }
        state.ResumeTiming();
    }
}

void BM_BorrarSeleccion_ModelOnly(benchmark::State &state)
{
    const rf::Document base = Diagram(int(state.range(0)));
    TimeBorrarSeleccion(state, base);
}
BENCHMARK(BM_BorrarSeleccion_ModelOnly)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

// Deleting a selection of every box of a diagram of the document defaults
// (box 0's size, a tree of links), as "Borrar" does after "Seleccionar
// todo": the last box stays and the message about it is answered.
// Target on the development machine (Release): 1 000 boxes within 5 ms,
// 5 000 within 25 ms, growing linearly.
void BM_BorrarSeleccionTodo_ModelOnly(benchmark::State &state)
{
    const int n = int(state.range(0));
    rf::Document base;
    base.ResetDefault();
    for (int i = 1; i < n; ++i) base.AddBoxFromBox0();
    for (int i = 0; i < n; ++i) {
        rf::BoxData &b = base.MutableBox(i);
        b.Left = float(240 + (i % 40) * (b.Width + 240));
        b.Top = float(240 + (i / 40) * (b.Height + 240));
        b.Caption = QStringLiteral("Cuadro %1").arg(i);
        b.Visible = true;
        b.BorderStyle = 1;
    }
    for (int i = 1; i < n; ++i) base.Ligar(i >= 40 ? i - 40 : i - 1, i);
    TimeBorrarSeleccion(state, base);
    state.SetComplexityN(n);
}
BENCHMARK(BM_BorrarSeleccionTodo_ModelOnly)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

// One mouse move of a drag: 200 of the 2000 boxes selected.
void BM_Drag200_ModelOnly(benchmark::State &state)
{
    rf::Document doc = Diagram(10);
    doc.Grid = state.range(0) == 1;
    doc.GridX = 150;
    doc.GridY = 150;
    const bool magnet = state.range(0) == 2;
    double d = 1;
    for (auto _ : state) {
        const rf::DragResult r = rf::ArrastrarCuadros(doc, 0, 15 * d, 15 * d, 0, magnet);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(rf::LiveRedrawDue(doc.Box(0).Left));
        d = -d;
    }
    state.SetLabel(state.range(0) == 0 ? "free" : state.range(0) == 1 ? "grid" : "magnet");
}
BENCHMARK(BM_Drag200_ModelOnly)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    rf::MessageService::install(std::make_shared<rf::ScriptedMessages>());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
