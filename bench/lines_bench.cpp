// libs: render graphics pictures model platform
// Cost of the line, arrowhead and shadow stages of one redraw on a big
// diagram: 1 000 boxes (40 columns by 25 rows, 1575 x 615 twips each) and
// 1 500 links (each box to the one below it, and from every other box to a
// neighbour below left or right), drawn into the page picture through the
// screen surface as RedibujarTodo does. Line styles carry their TipoLinea
// as the argument; shadows their TipoSombra.
#include "model/document.h"
#include "graphics/cont.h"
#include "render/arrows.h"
#include "render/lines.h"
#include "render/redraw.h"
#include "render/shadows.h"
#include "render/stages.h"
#include "tests/support/redraw_hooks.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCols = 40;
constexpr int kRows = 25;

std::unique_ptr<rf::Document> BigDiagram()
{
    auto doc = std::make_unique<rf::Document>();
    doc->ResetDefault();
    doc->MutableBox(0).Shape = 0;
    for (int i = 1; i < kCols * kRows; ++i)
        doc->AddBoxFromBox0();
    for (int i = 0; i < kCols * kRows; ++i) {
        rf::BoxData &b = doc->MutableBox(i);
        b.Left = float(300 + (i % kCols) * 2100);
        b.Top = float(300 + (i / kCols) * 1200);
        b.Width = 1575;
        b.Height = 615;
        b.Visible = true;
    }
    QStringList links;
    for (int r = 1; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c)
            links << QStringLiteral("%1,%2").arg((r - 1) * kCols + c).arg(r * kCols + c);
    }
    // Every other box also to its neighbour below right, then the others
    // to the one below left, until there are 1 500 links.
    for (int pass = 0; pass < 2 && links.size() < 1500; ++pass) {
        for (int i = pass; i < (kRows - 1) * kCols && links.size() < 1500; i += 2) {
            const int r = i / kCols;
            const int c = i % kCols;
            const int nc = pass == 0 ? (c + 1 < kCols ? c + 1 : c - 1) : (c > 0 ? c - 1 : c + 1);
            links << QStringLiteral("%1,%2").arg(i).arg((r + 1) * kCols + nc);
        }
    }
    doc->SetLista(links);
    doc->SetContSize(float(300 + kCols * 2100 + 240), float(300 + kRows * 1200 + 240));
    return doc;
}

struct Fixture
{
    Fixture() : doc(BigDiagram()), page(*doc, 0xFFFFFF), surface(&page.Image()) { surface.setUseGDIP(false); }
    std::unique_ptr<rf::Document> doc;
    rf::render::PageImage page;
    rf::clsCont surface;
    rf::render::RedrawHooks hooks;
};

Fixture &Shared()
{
    static Fixture f;
    return f;
}

// Arguments: TipoLinea, anti-aliasing (the setting "usegdip"). Timed by
// the clock on the wall: with anti-aliasing the page is drawn on several
// threads.
void BM_Lines(benchmark::State &state)
{
    Fixture &f = Shared();
    f.doc->TipoLinea = double(state.range(0));
    f.doc->Flechas = false;
    f.surface.setUseGDIP(state.range(1) != 0);
    for (auto _ : state)
        rf::render::RedibujarLineas(*f.doc, f.surface, f.hooks);
    f.surface.setUseGDIP(false);
    state.counters["links"] = f.doc->ListCount();
}
BENCHMARK(BM_Lines)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Direct and trunk links with their arrowheads (lines, then arrows).
void BM_LinesWithArrows(benchmark::State &state)
{
    Fixture &f = Shared();
    f.doc->TipoLinea = double(state.range(0));
    f.doc->Flechas = true;
    f.doc->RellenarFlechas = state.range(1) != 0;
    for (auto _ : state) {
        rf::render::RedibujarLineas(*f.doc, f.surface, f.hooks);
        rf::render::RedibujarFlechas(*f.doc, f.surface, f.hooks);
    }
    f.doc->Flechas = false;
}
BENCHMARK(BM_LinesWithArrows)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// Arguments: TipoSombra, anti-aliasing. The alpha shadows are built on the
// first run and kept for the others, as between redraws.
void BM_Shadows(benchmark::State &state)
{
    Fixture &f = Shared();
    f.doc->DoSh = true;
    f.doc->TipoSombra = double(state.range(0));
    rf::render::PerfilSh(*f.doc, state.range(0) == 0);
    f.surface.setUseGDIP(state.range(1) != 0);
    for (auto _ : state)
        rf::render::RedibujarSombras(*f.doc, f.surface, f.hooks);
    f.surface.setUseGDIP(false);
}
BENCHMARK(BM_Shadows)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

// The alpha shadows built from scratch on every redraw (nothing kept), as
// the first redraw after a change of the shadow settings does.
void BM_AlphaShadowsCold(benchmark::State &state)
{
    Fixture &f = Shared();
    f.doc->DoSh = true;
    f.doc->TipoSombra = 2;
    for (auto _ : state) {
        rf::render::ClearAlphaShadowCache();
        rf::render::RedibujarSombras(*f.doc, f.surface, f.hooks);
    }
}
BENCHMARK(BM_AlphaShadowsCold)->Unit(benchmark::kMillisecond);

// Every box a different size: one shadow to build per box on a cold run.
void BM_AlphaShadowsDistinctSizes(benchmark::State &state)
{
    Fixture &f = Shared();
    rf::Document doc = *f.doc;
    for (int i = 0; i <= doc.UBound(); ++i) {
        doc.MutableBox(i).Width = float(1200 + (i % 25) * 15);
        doc.MutableBox(i).Height = float(450 + (i / 25) * 15 % 300);
    }
    doc.DoSh = true;
    doc.TipoSombra = 2;
    const bool cold = state.range(0) != 0;
    rf::render::ClearAlphaShadowCache();
    for (auto _ : state) {
        if (cold)
            rf::render::ClearAlphaShadowCache();
        rf::render::RedibujarSombras(doc, f.surface, f.hooks);
    }
}
BENCHMARK(BM_AlphaShadowsDistinctSizes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
