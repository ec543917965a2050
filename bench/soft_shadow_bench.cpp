// libs: graphics model platform
// Cost of one box's soft shadow per redraw: the box shape (200 x 100 pixels,
// drawn in a key colour on a white scratch picture) is copied into an alpha
// section, prepared, blurred and offset, the key colour is taken out of the
// result and the result is blended onto the page, as the shadow stage does
// for every box. The argument is the blur radius (3 is the default, 64 the
// largest accepted).
#include "graphics/alpha_dib.h"
#include "graphics/raster.h"
#include "graphics/shadow_creator.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kBoxW = 200;
constexpr int kBoxH = 100;
const int32_t kKey = rf::RGBColor(0, 0, 254);   // the shape's key colour

QImage Scratch()
{
    QImage scratch(kBoxW, kBoxH, QImage::Format_RGB32);
    scratch.fill(Qt::white);
    QPainter p(&scratch);
    p.fillRect(0, 0, kBoxW, kBoxH, QColor(254, 0, 0));
    return scratch;
}

void BM_SoftShadowOfOneBox(benchmark::State &state)
{
    const QImage scratch = Scratch();
    QImage page(1200, 900, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (auto _ : state) {
        const QImage bmp = rf::CopyDCToBitmap(scratch, kBoxW, kBoxH);
        auto source = std::make_shared<rf::cAlphaDibSection>();
        source->CreateFromHBitmap(bmp);
        rf::cDIBShadowCreator shadow;
        shadow.setTransparentColor(0xFFFFFF);
        shadow.setDibSource(source);
        shadow.setoffsetX(4);
        shadow.setoffsetY(-4);
        shadow.setMatrixSize(int32_t(state.range(0)));
        shadow.setOpacity(128);
        shadow.setShadowColor(0x808080);
        shadow.CreateShadow();
        const auto result = shadow.DibResult();
        result->SetColourTransparent(kKey, -1);
        result->AlphaPaintPicture(page, 100, 100);
        benchmark::DoNotOptimize(page.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SoftShadowOfOneBox)->Arg(3)->Arg(10)->Arg(64)->Unit(benchmark::kMicrosecond);

// The blur alone, on an already prepared source.
void BM_CreateShadowOnly(benchmark::State &state)
{
    auto source = std::make_shared<rf::cAlphaDibSection>();
    source->CreateFromHBitmap(Scratch());
    rf::cDIBShadowCreator shadow;
    shadow.setTransparentColor(0xFFFFFF);
    shadow.setDibSource(source);
    shadow.setMatrixSize(int32_t(state.range(0)));
    for (auto _ : state) {
        shadow.CreateShadow();
        benchmark::DoNotOptimize(shadow.DibResult()->DIBSectionBitsPtr());
    }
}
BENCHMARK(BM_CreateShadowOnly)->Arg(3)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
