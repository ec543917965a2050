// libs: export graphics model platform
// GIF speed: our LZW writer beside giflib's EGifPutLine, in the same process,
// on the same 8-bit pictures (a 3-megapixel diagram page reduced with
// ordered dithering and a 12-megapixel photo reduced with error diffusion),
// both writing to memory; the counter "file_bytes" gives each file's size.
// Then the colour reduction of a 12-megapixel page (optimal palette from the
// 150 x 150 copy, then the pixel loop) in each dither mode.
#include "export/dib.h"
#include "export/dither8bpp.h"
#include "export/gif.h"
#include "export/pal8bpp.h"

#include "bench/support/pictures.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// A diagram page: background, boxes with borders and text-like strokes,
// link lines, a band of gradient background.
QImage MakePage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(12345);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            QRgb c = qRgb(255, 255, 255);
            const int bx = x % 260, by = y % 170;
            if (bx > 20 && bx < 220 && by > 20 && by < 120) {
                const bool border = bx < 24 || bx > 216 || by < 24 || by > 116;
                c = border ? qRgb(40, 40, 120) : qRgb(210, 230, 255);
                if (!border && by > 50 && by < 90 && bx > 40 && bx < 200 && (rng() % 5) == 0)
                    c = qRgb(0, 0, 0);
            } else if (by == 145 || bx == 240) {
                c = qRgb(90, 90, 90);
            } else if (y > h - h / 8) {
                c = qRgb(255, 255 - (y - (h - h / 8)) * 60 / std::max(1, h / 8), 230);
            }
            line[x] = c;
        }
    }
    return img;
}


struct Picture8
{
    rf::cDib dib;
    rf::cPal8bpp pal;
};

// 0: the 3-megapixel page, ordered; 1: the 12-megapixel photo, diffused.
const Picture8 &Picture(int which)
{
    static std::map<int, std::unique_ptr<Picture8>> cache;
    auto &p = cache[which];
    if (!p) {
        p = std::make_unique<Picture8>();
        rf::cDib src;
        src.CreateFromStdPicture(which == 0 ? MakePage(2000, 1500) : bench::MakePhoto(4000, 3000), true);
        rf::mDither8bpp::InitDitherTables();
        rf::mDither8bpp::SetPaletteMode(1);
        rf::mDither8bpp::SetDitherMode(which == 0 ? 1 : 2);
        rf::mDither8bpp::ReduceTo8bpp(src, p->dib, p->pal);
    }
    return *p;
}

void OurLzw(benchmark::State &state)
{
    const Picture8 &p = Picture(int(state.range(0)));
    rf::mGIFSave::InitCodeMasks();
    QByteArray out;
    for (auto _ : state) {
        if (!rf::mGIFSave::EncodeGIF(p.dib, p.pal, -1, false, QString(), out))
            state.SkipWithError("EncodeGIF failed");
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(p.dib.Width()) * p.dib.Height());
    state.counters["file_bytes"] = double(out.size());
}

int WriteToVector(GifFileType *gif, const GifByteType *data, int n)
{
    auto *v = static_cast<std::vector<uint8_t> *>(gif->UserData);
    v->insert(v->end(), data, data + n);
    return n;
}

void Giflib(benchmark::State &state)
{
    const Picture8 &p = Picture(int(state.range(0)));
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[size_t(i)] = GifColorType{p.pal.rgbR(uint8_t(i)), p.pal.rgbG(uint8_t(i)), p.pal.rgbB(uint8_t(i))};
    int entries = 2;
    while (entries < p.pal.Entries())
        entries *= 2;
    ColorMapObject *map = GifMakeMapObject(entries, colours.data());
    std::vector<uint8_t> out;
    const int w = p.dib.Width(), h = p.dib.Height();
    for (auto _ : state) {
        out.clear();
        int err = 0;
        GifFileType *gif = EGifOpen(&out, WriteToVector, &err);
        bool ok = gif && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK &&
                  EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < h; ++y)
            ok = EGifPutLine(gif, const_cast<GifPixelType *>(p.dib.lpBits() + size_t(y) * size_t(p.dib.BytesPerScanline())),
                             w) == GIF_OK;
        if (gif && EGifCloseFile(gif, &err) != GIF_OK)
            ok = false;
        if (!ok)
            state.SkipWithError("giflib failed");
        benchmark::DoNotOptimize(out.data());
    }
    GifFreeMapObject(map);
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
    state.counters["file_bytes"] = double(out.size());
}

// The colour reduction of a 12-megapixel page: palette mode 1, dither mode
// from the argument.
void Reduce12MP(benchmark::State &state)
{
    static rf::cDib src;
    if (!src.hDIB())
        src.CreateFromStdPicture(MakePage(4000, 3000), true);
    rf::mDither8bpp::InitDitherTables();
    rf::mDither8bpp::SetPaletteMode(1);
    rf::mDither8bpp::SetDitherMode(int32_t(state.range(0)));
    rf::cDib target;
    rf::cPal8bpp pal;
    for (auto _ : state) {
        rf::mDither8bpp::ReduceTo8bpp(src, target, pal);
        benchmark::DoNotOptimize(target.lpBits());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(src.Width()) * src.Height());
}

} // namespace

BENCHMARK(OurLzw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Giflib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Reduce12MP)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
