// libs: export graphics model platform
// cJpeg speed: sampling (colour conversion, transform, quantisation) and
// saving (Huffman statistics, tables, coding) of a photo-like picture, for the
// page size of the default diagram (569 x 473) and a 12-megapixel picture, at
// qualities 75 and 100, with 4:4:4, 4:2:0 and grey.
#include "export/jpeg.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// Deterministic photo-like picture: smooth gradients plus noise.
QImage MakePhoto(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    uint32_t s = 12345;
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            const int n = int(s % 9) - 4;
            const double u = double(x) / w, v = double(y) / h;
            auto cl = [](double t) { return int(std::clamp(t, 0.0, 255.0)); };
            line[x] = qRgb(cl(128 + 100 * std::sin(6.0 * u + 2.0 * v) + 20 * std::sin(40 * u * v) + n),
                           cl(128 + 90 * std::cos(5.0 * v - 3.0 * u) + n),
                           cl(128 + 80 * std::sin(3.0 * u * u + 7.0 * v) + n));
        }
    }
    return img;
}

const QImage &Photo(int w, int h)
{
    static std::map<std::pair<int, int>, QImage> cache;
    auto it = cache.find({w, h});
    if (it == cache.end())
        it = cache.emplace(std::make_pair(w, h), MakePhoto(w, h)).first;
    return it->second;
}

// Sampling: 0 grey, 1 4:4:4, 2 4:2:0.
void Configure(cJpeg &jpeg, int sampling, int quality)
{
    if (sampling == 0)
        jpeg.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
    else
        jpeg.SetSamplingFrequencies(sampling, sampling, 1, 1, 1, 1);
    jpeg.setQuality(quality);
}

// The whole encoding: sample and code to memory.
void BM_JpegEncode(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const QImage &img = Photo(w, h);
    int64_t size = 0;
    for (auto _ : state) {
        cJpeg jpeg;
        Configure(jpeg, int(state.range(3)), int(state.range(2)));
        if (jpeg.SampleHDC(img, w, h, 0, 0) != 0) {
            state.SkipWithError("SampleHDC failed");
            break;
        }
        QByteArray out;
        if (jpeg.SaveToMemory(out) != 0) {
            state.SkipWithError("SaveToMemory failed");
            break;
        }
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
    state.SetBytesProcessed(state.iterations() * int64_t(w) * h * 3);
    state.counters["jpeg_bytes"] = double(size);
}

// Only the coding half, on coefficients sampled once.
void BM_JpegSave(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    cJpeg jpeg;
    Configure(jpeg, int(state.range(3)), int(state.range(2)));
    if (jpeg.SampleHDC(Photo(w, h), w, h, 0, 0) != 0) {
        state.SkipWithError("SampleHDC failed");
        return;
    }
    for (auto _ : state) {
        QByteArray out;
        if (jpeg.SaveToMemory(out) != 0) {
            state.SkipWithError("SaveToMemory failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}

void Arguments(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"w", "h", "quality", "sampling"});
    for (auto [w, h] : {std::pair{569, 473}, std::pair{4000, 3000}})
        for (int quality : {75, 100})
            for (int sampling : {1, 2, 0}) // 4:4:4, 4:2:0, grey
                b->Args({w, h, quality, sampling});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_JpegEncode)->Apply(Arguments);
BENCHMARK(BM_JpegSave)->Apply(Arguments);

BENCHMARK_MAIN();
