// libs: export graphics model platform
// cJpeg speed, and cJpeg beside libjpeg-turbo.
//
// BM_JpegEncode / BM_JpegSave: the whole encoding (taking the picture and
// coding to memory) and the coding alone (which is now nearly all the work:
// taking the picture only checks it), for a photo-like picture of the
// default page size (569 x 473) and of 12 megapixels, at qualities 75 and
// 100, with 4:4:4, 4:2:0 and grey.
//
// BM_JpegPage/packed:<0|1>: the page of a 5 000-box diagram (12 116 x 2 866,
// boxes with shadows, captions and links on a white page) coded as the
// export codes it (quality 75, 2 x 2), with the scans coding the blocks the
// statistics pass packed (1) or computing the coefficients again (0).
//
// BM_Compare/<encoder>/<picture>/<quality>/<sampling>: cJpeg and libjpeg-turbo
// (linked into this benchmark only) encode the same 32-bit picture in memory
// to memory, libjpeg-turbo with the settings of "cjpeg -optimize -dct float"
// (Huffman tables fitted to the picture, float transform, 2 x 2 / 1 x 1 /
// 1 x 1 for 4:2:0) and cJpeg's quantisation tables for the quality, as
// "-qtables" would give them: cJpeg rounds the scaled standard tables to the
// nearest integer where cjpeg truncates, so at the same quality number its
// tables are a little coarser (at 90 most entries are one larger) and sizes
// and PSNR would compare the two scalings rather than the encoders. Pictures: a photo,
// a fractal plasma and a diagram, 1201 x 901 (odd on both sides, so the
// chroma planes of 4:2:0 have a repeated last row and column). Each run
// counts the file size and the PSNR of the file decoded by libjpeg against
// the source (grey files against the source's luma).
//
// libjpeg-turbo chooses its SIMD code once per process; JSIMD_FORCENONE=1 in
// the environment turns it off. Unless that variable is set already, this
// program runs the libjpeg-turbo rows a second time in a child process of
// itself with JSIMD_FORCENONE=1, and prints after the usual report a table
// with cJpeg, libjpeg-turbo without SIMD and libjpeg-turbo with SIMD side by
// side (times are the least over repetitions, in ms). The target: cJpeg at
// least as fast as libjpeg-turbo without SIMD on every row, files no larger,
// PSNR no more than 0.1 dB below.
#include "export/jpeg.h"

#include "bench/support/pictures.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

// ------------------------------------------------------------- pictures


const QImage &Photo(int w, int h)
{
    static std::map<std::pair<int, int>, QImage> cache;
    auto it = cache.find({w, h});
    if (it == cache.end())
        it = cache.emplace(std::make_pair(w, h), bench::MakePhoto(w, h)).first;
    return it->second;
}

uint32_t NextRandom(uint32_t &s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// A scene rather than a test pattern: sky and ground with soft light, a few
// objects with blurred edges and shading, fine texture on the ground and
// sensor noise, so that the file holds what a camera picture holds: large
// smooth areas, some edges and detail, and noise in every block.
QImage MakeScene(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    uint32_t s = 2024;
    struct Blob { double cx, cy, rx, ry, r, g, b; };
    const Blob blobs[] = {
        {0.22, 0.62, 0.13, 0.20, 180, 40, 35},  {0.55, 0.70, 0.20, 0.12, 60, 120, 50},
        {0.80, 0.35, 0.09, 0.09, 240, 220, 120}, {0.40, 0.30, 0.06, 0.15, 90, 70, 60},
        {0.70, 0.78, 0.07, 0.05, 30, 60, 150},
    };
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            double r, g, b;
            const double horizon = 0.45 + 0.03 * std::sin(9 * u);
            if (v < horizon) { // sky
                r = 110 + 90 * v;
                g = 150 + 70 * v;
                b = 230 - 30 * v;
            } else { // ground with texture
                const double t = 12 * std::sin(70 * u + 13 * std::sin(25 * v)) * std::sin(90 * v);
                r = 95 + 40 * (v - horizon) + t;
                g = 110 + 25 * std::sin(5 * u) + t;
                b = 60 + t * 0.5;
            }
            for (const Blob &o : blobs) {
                const double dx = (u - o.cx) / o.rx, dy = (v - o.cy) / o.ry;
                const double d = std::sqrt(dx * dx + dy * dy);
                // Edge softened over a few pixels, shading across the object.
                const double a = std::clamp((1.0 - d) * 40.0, 0.0, 1.0);
                const double shade = 0.75 + 0.25 * (-dx - dy) / std::max(1.0, d + 1e-9);
                r = r * (1 - a) + a * o.r * shade;
                g = g * (1 - a) + a * o.g * shade;
                b = b * (1 - a) + a * o.b * shade;
            }
            const int n = int(NextRandom(s) % 7) - 3;
            auto cl = [](double t) { return int(std::clamp(std::lround(t), 0L, 255L)); };
            line[x] = qRgb(cl(r + n), cl(g + n), cl(b + n));
        }
    }
    return img;
}

// Fractal plasma (diamond-square with displacement halving at each level),
// one field per channel: detail at every scale, the hardest kind of picture
// for the entropy coder.
QImage MakePlasma(int w, int h)
{
    int n = 1;
    while (n + 1 < std::max(w, h))
        n *= 2;
    const int size = n + 1;
    QImage img(w, h, QImage::Format_RGB32);
    std::vector<double> f(size_t(size) * size);
    uint32_t s = 77;
    auto rnd = [&](double amp) { return (double(NextRandom(s) % 20001) / 10000.0 - 1.0) * amp; };
    std::vector<int> channels[3];
    for (int c = 0; c < 3; ++c) {
        auto at = [&](int x, int y) -> double & { return f[size_t(y) * size + x]; };
        at(0, 0) = 128 + rnd(100);
        at(n, 0) = 128 + rnd(100);
        at(0, n) = 128 + rnd(100);
        at(n, n) = 128 + rnd(100);
        double amp = 100;
        for (int step = n; step > 1; step /= 2, amp *= 0.7) {
            const int half = step / 2;
            for (int y = half; y < size; y += step)
                for (int x = half; x < size; x += step)
                    at(x, y) = (at(x - half, y - half) + at(x + half, y - half) +
                                at(x - half, y + half) + at(x + half, y + half)) / 4 + rnd(amp);
            for (int y = 0; y < size; y += half)
                for (int x = (y / half) % 2 == 0 ? half : 0; x < size; x += step) {
                    double sum = 0;
                    int k = 0;
                    if (x >= half) { sum += at(x - half, y); ++k; }
                    if (x + half < size) { sum += at(x + half, y); ++k; }
                    if (y >= half) { sum += at(x, y - half); ++k; }
                    if (y + half < size) { sum += at(x, y + half); ++k; }
                    at(x, y) = sum / k + rnd(amp);
                }
        }
        channels[c].resize(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                channels[c][size_t(y) * w + x] = int(std::clamp(std::lround(at(x, y)), 0L, 255L));
    }
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            line[x] = qRgb(channels[0][i], channels[1][i], channels[2][i]);
        }
    }
    return img;
}

// A flattened diagram as the program exports it: a light gradient page,
// boxes of four shapes with fills, borders, drop shadows and captions, links
// with arrowheads, all drawn anti-aliased.
QImage MakeDiagram(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient bg(0, 0, 0, h);
    bg.setColorAt(0, QColor(255, 255, 255));
    bg.setColorAt(1, QColor(214, 230, 250));
    p.fillRect(img.rect(), bg);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QColor fills[] = {QColor(255, 255, 192), QColor(192, 255, 192), QColor(255, 208, 160),
                            QColor(200, 220, 255), QColor(255, 190, 220)};
    const char *words[] = {"Ramifloxia", "Esquema", "Cuadro", "Ligadura", "Fondo",
                           "Sombra", "Borde", "Flecha", "Imagen", "Texto"};
    struct Box { QRectF r; int shape; };
    std::vector<Box> boxes;
    const int levels = 5;
    for (int level = 0; level < levels; ++level) {
        const int count = 1 << std::min(level, 3);
        const double bw = std::min(180.0, w / (count * 1.4));
        const double bh = 56;
        const double y = 30 + level * (h - bh - 60) / double(levels - 1);
        for (int i = 0; i < count; ++i) {
            const double cx = w * (i + 0.5) / count;
            boxes.push_back({QRectF(cx - bw / 2, y, bw, bh), (level + i) % 4});
        }
    }
    // Links first, under the boxes: parent at index (i - 1) / 2 within levels.
    p.setPen(QPen(Qt::black, 1.5));
    size_t first = 0;
    for (int level = 1; level < levels; ++level) {
        const size_t parentFirst = first;
        const int parentCount = 1 << std::min(level - 1, 3);
        first += size_t(parentCount);
        const int count = 1 << std::min(level, 3);
        for (int i = 0; i < count; ++i) {
            const QRectF &pr = boxes[parentFirst + size_t(i * parentCount / count)].r;
            const QRectF &cr = boxes[first + size_t(i)].r;
            const QPointF a(pr.center().x(), pr.bottom()), b(cr.center().x(), cr.top());
            p.drawLine(a, b);
            const QLineF l(b, a);
            const double ang = std::atan2(l.dy(), l.dx());
            QPolygonF head;
            head << b << b + QPointF(12 * std::cos(ang + 0.4), 12 * std::sin(ang + 0.4))
                 << b + QPointF(12 * std::cos(ang - 0.4), 12 * std::sin(ang - 0.4));
            p.setBrush(Qt::black);
            p.drawPolygon(head);
        }
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    p.setFont(font);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box &b = boxes[i];
        QPainterPath path;
        switch (b.shape) {
        case 0: path.addRect(b.r); break;
        case 1: path.addRoundedRect(b.r, 12, 12); break;
        case 2: path.addEllipse(b.r); break;
        default: {
            QPolygonF rh;
            rh << QPointF(b.r.center().x(), b.r.top()) << QPointF(b.r.right(), b.r.center().y())
               << QPointF(b.r.center().x(), b.r.bottom()) << QPointF(b.r.left(), b.r.center().y());
            path.addPolygon(rh);
            path.closeSubpath();
        }
        }
        p.fillPath(path.translated(5, 5), QColor(128, 128, 128));
        p.fillPath(path, fills[i % 5]);
        p.setPen(QPen(QColor(0, 0, 128), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Qt::black);
        p.drawText(b.r, Qt::AlignCenter, QString::fromLatin1(words[i % 10]));
    }
    return img;
}

constexpr int kCompareW = 1201;
constexpr int kCompareH = 901;

const char *const kPictureNames[] = {"photo", "plasma", "diagram"};

const QImage &ComparePicture(int picture)
{
    static QImage pictures[3];
    if (pictures[picture].isNull()) {
        switch (picture) {
        case 0: pictures[0] = MakeScene(kCompareW, kCompareH); break;
        case 1: pictures[1] = MakePlasma(kCompareW, kCompareH); break;
        default: pictures[2] = MakeDiagram(kCompareW, kCompareH); break;
        }
    }
    return pictures[picture];
}

// Sampling: 0 grey, 1 4:4:4, 2 4:2:0.
const char *const kSamplingNames[] = {"grey", "444", "420"};

void Configure(cJpeg &jpeg, int sampling, int quality)
{
    if (sampling == 0)
        jpeg.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
    else
        jpeg.SetSamplingFrequencies(sampling, sampling, 1, 1, 1, 1);
    jpeg.setQuality(quality);
}

// ------------------------------------------------------- libjpeg-turbo

struct LibjpegError
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void OnLibjpegError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<LibjpegError *>(cinfo->err)->jump, 1);
}

// One encoding as "cjpeg -optimize -dct float -qtables" would do it, from
// the 32-bit picture (B, G, R, X bytes) to memory, with the quantisation
// tables given in natural order (two for colour, one for grey). Returns the
// file size, 0 on failure; the bytes go to out.
unsigned long LibjpegEncode(const QImage &img, const unsigned int (*tables)[64], int sampling,
                            std::vector<uint8_t> &out)
{
    jpeg_compress_struct cinfo;
    LibjpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnLibjpegError;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(img.width());
    cinfo.image_height = JDIMENSION(img.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    if (sampling == 0)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    // At scale 100 the tables go in unchanged.
    for (int t = 0; t < (sampling == 0 ? 1 : 2); ++t)
        jpeg_add_quant_table(&cinfo, t, tables[t], 100, FALSE);
    cinfo.optimize_coding = TRUE;
    cinfo.dct_method = JDCT_FLOAT;
    if (sampling != 0) {
        cinfo.comp_info[0].h_samp_factor = sampling;
        cinfo.comp_info[0].v_samp_factor = sampling;
        for (int c = 1; c < 3; ++c) {
            cinfo.comp_info[c].h_samp_factor = 1;
            cinfo.comp_info[c].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[16];
        JDIMENSION n = 0;
        while (n < 16 && cinfo.next_scanline + n < cinfo.image_height) {
            rows[n] = const_cast<JSAMPROW>(img.constScanLine(int(cinfo.next_scanline + n)));
            ++n;
        }
        jpeg_write_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return size;
}

// Decodes a file with libjpeg (default settings) into a 32-bit picture, or a
// grey one; null on failure.
QImage LibjpegDecode(const uint8_t *data, size_t size)
{
    jpeg_decompress_struct cinfo;
    LibjpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnLibjpegError;
    QImage img;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return QImage();
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const bool grey = cinfo.num_components == 1;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    img = QImage(int(cinfo.output_width), int(cinfo.output_height),
                 grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = img.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return img;
}

// PSNR (dB) of a decoded file against the source: over R, G and B, or for a
// grey file against the source's luma.
double Psnr(const QImage &source, const QImage &decoded)
{
    if (decoded.isNull() || decoded.size() != source.size())
        return 0;
    const bool grey = decoded.format() == QImage::Format_Grayscale8;
    double se = 0;
    int64_t n = 0;
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        const uchar *q = decoded.constScanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            if (grey) {
                const double luma = 0.299 * qRed(p[x]) + 0.587 * qGreen(p[x]) + 0.114 * qBlue(p[x]);
                const double d = luma - q[x];
                se += d * d;
                ++n;
            } else {
                const QRgb d = reinterpret_cast<const QRgb *>(q)[x];
                const int e[3] = {qRed(p[x]) - qRed(d), qGreen(p[x]) - qGreen(d), qBlue(p[x]) - qBlue(d)};
                for (int k : e)
                    se += double(k) * k;
                n += 3;
            }
        }
    }
    return se == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / (se / double(n)));
}

bool LibjpegSimdOff()
{
    const char *v = std::getenv("JSIMD_FORCENONE");
    return v && std::strcmp(v, "1") == 0;
}

// ----------------------------------------------------------- benchmarks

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

// A diagram page as the export flattens it: `cols` x `rows` boxes on white,
// each with a grey shadow, a border, a caption and a link to the box above.
QImage MakePage(int w, int h, int cols, int rows)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);
    const double cw = double(w) / cols, ch = double(h) / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const QRectF box(c * cw + cw * 0.15, r * ch + ch * 0.2, cw * 0.7, ch * 0.55);
            if (r > 0) {
                p.setPen(QPen(Qt::black, 1));
                const double x = box.center().x();
                p.drawLine(QPointF(x, box.top()), QPointF(x, box.top() - ch * 0.45));
            }
            p.fillRect(box.translated(4, 4), QColor(160, 160, 160));
            p.setPen(QPen(QColor(0, 0, 128), 1.5));
            p.setBrush(QColor(255, 255, 192));
            p.drawRoundedRect(box, 6, 6);
            p.setPen(Qt::black);
            p.drawText(box, Qt::AlignCenter, QStringLiteral("Cuadro %1").arg(r * cols + c));
        }
    return img;
}

void BM_JpegPage(benchmark::State &state)
{
    static const QImage page = MakePage(12116, 2866, 100, 50);
    int64_t size = 0;
    for (auto _ : state) {
        cJpeg jpeg;
        jpeg.SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
        jpeg.setQuality(75);
        if (state.range(0) == 0)
            jpeg.setPackedLimit(0);
        QByteArray out;
        if (jpeg.SampleHDC(page, page.width(), page.height(), 0, 0) != 0 || jpeg.SaveToMemory(out) != 0) {
            state.SkipWithError("encoding failed");
            break;
        }
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(page.width()) * page.height());
    state.counters["jpeg_bytes"] = double(size);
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

void CompareOurs(benchmark::State &state, int picture, int quality, int sampling)
{
    const QImage &img = ComparePicture(picture);
    QByteArray out;
    for (auto _ : state) {
        cJpeg jpeg;
        Configure(jpeg, sampling, quality);
        if (jpeg.SampleHDC(img, img.width(), img.height(), 0, 0) != 0 || jpeg.SaveToMemory(out) != 0) {
            state.SkipWithError("cJpeg failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(img.width()) * img.height());
    state.counters["file_bytes"] = double(out.size());
    state.counters["psnr_db"] = Psnr(img, LibjpegDecode(reinterpret_cast<const uint8_t *>(out.constData()),
                                                        size_t(out.size())));
}

void CompareLibjpeg(benchmark::State &state, int picture, int quality, int sampling)
{
    const QImage &img = ComparePicture(picture);
    // cJpeg's quantisation tables, in natural order.
    cJpeg jpeg;
    Configure(jpeg, sampling, quality);
    unsigned int tables[2][64];
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 64; ++i)
            tables[t][i] = unsigned(jpeg.QuantTable(t).Q[cJpeg::ZigZag()[size_t(i)]]);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (LibjpegEncode(img, tables, sampling, out) == 0) {
            state.SkipWithError("libjpeg-turbo failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(img.width()) * img.height());
    state.SetLabel(LibjpegSimdOff() ? "SIMD off" : "SIMD on");
    state.counters["file_bytes"] = double(out.size());
    state.counters["psnr_db"] = Psnr(img, LibjpegDecode(out.data(), out.size()));
}

std::string CompareName(const char *encoder, int picture, int quality, int sampling)
{
    return std::string("BM_Compare/") + encoder + "/" + kPictureNames[picture] + "/q" +
           std::to_string(quality) + "/" + kSamplingNames[sampling];
}

void RegisterCompare(bool ours, bool libjpeg)
{
    for (int picture = 0; picture < 3; ++picture)
        for (int quality : {75, 90})
            for (int sampling : {2, 1, 0}) {
                if (ours)
                    benchmark::RegisterBenchmark(CompareName("cJpeg", picture, quality, sampling).c_str(),
                                                 CompareOurs, picture, quality, sampling)
                        ->Unit(benchmark::kMillisecond);
                if (libjpeg)
                    benchmark::RegisterBenchmark(CompareName("libjpeg-turbo", picture, quality, sampling).c_str(),
                                                 CompareLibjpeg, picture, quality, sampling)
                        ->Unit(benchmark::kMillisecond);
            }
}

// ---------------------------------------------------------- the table

struct Result
{
    double ms = -1;        // least real time of an iteration run
    double bytes = 0;
    double psnr = 0;
};

void Keep(std::map<std::string, Result> &results, const std::string &name, double ms, double bytes,
          double psnr)
{
    Result &r = results[name];
    if (r.ms < 0 || ms < r.ms)
        r.ms = ms;
    r.bytes = bytes;
    r.psnr = psnr;
}

double ToMs(double t, benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond: return t / 1e6;
    case benchmark::kMicrosecond: return t / 1e3;
    case benchmark::kMillisecond: return t;
    default: return t * 1e3;
    }
}

class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, Result> results;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (name.rfind("BM_Compare/", 0) != 0)
                continue;
            auto counter = [&](const char *key) {
                auto it = run.counters.find(key);
                return it == run.counters.end() ? 0.0 : double(it->second.value);
            };
            Keep(results, name, ToMs(run.GetAdjustedRealTime(), run.time_unit), counter("file_bytes"),
                 counter("psnr_db"));
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Runs this program again with JSIMD_FORCENONE=1, the same arguments and
// JSON output, for the libjpeg-turbo rows of the given names only, and takes
// their results.
bool RunWithoutSimd(const QStringList &arguments, const std::vector<std::string> &names,
                    std::map<std::string, Result> &results)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("JSIMD_FORCENONE"), QStringLiteral("1"));
    env.insert(QStringLiteral("RAMIFLOXIA_JPEG_BENCH_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args;
    for (const QString &a : arguments)
        if (!a.startsWith(QLatin1String("--benchmark_format")) &&
            !a.startsWith(QLatin1String("--benchmark_out")) &&
            !a.startsWith(QLatin1String("--benchmark_filter")))
            args << a;
    // The names hold letters, digits, '/' and '-' only.
    std::string filter = "^(";
    for (size_t i = 0; i < names.size(); ++i)
        filter += (i ? "|" : "") + names[i];
    filter += ")$";
    args << QStringLiteral("--benchmark_filter=") + QString::fromStdString(filter)
         << QStringLiteral("--benchmark_format=json");
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(child.readAllStandardOutput());
    for (const QJsonValue &v : doc.object().value(QLatin1String("benchmarks")).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("run_type")).toString() != QLatin1String("iteration") ||
            o.contains(QLatin1String("error_occurred")))
            continue;
        const QString unit = o.value(QLatin1String("time_unit")).toString();
        const benchmark::TimeUnit u = unit == QLatin1String("ns")   ? benchmark::kNanosecond
                                      : unit == QLatin1String("us") ? benchmark::kMicrosecond
                                      : unit == QLatin1String("ms") ? benchmark::kMillisecond
                                                                    : benchmark::kSecond;
        Keep(results, o.value(QLatin1String("run_name")).toString().toStdString(),
             ToMs(o.value(QLatin1String("real_time")).toDouble(), u),
             o.value(QLatin1String("file_bytes")).toDouble(), o.value(QLatin1String("psnr_db")).toDouble());
    }
    return true;
}

void PrintTable(const std::map<std::string, Result> &ours, const std::map<std::string, Result> &noSimd,
                const std::map<std::string, Result> &simd)
{
    auto find = [](const std::map<std::string, Result> &m, const std::string &key) -> const Result * {
        auto it = m.find(key);
        return it == m.end() ? nullptr : &it->second;
    };
    std::printf("\ncJpeg beside libjpeg-turbo (cjpeg -optimize -dct float, cJpeg's quantisation tables), "
                "%d x %d, times in ms (least over repetitions)\n", kCompareW, kCompareH);
    std::printf("%-8s %-3s %-4s | %8s %8s %8s | %7s %7s | %9s %9s %6s | %6s %6s %6s | %s\n", "picture", "q",
                "smp", "cJpeg", "noSIMD", "SIMD", "x noS", "x SIMD", "bytes", "turbo", "ratio", "dB", "turbo",
                "diff", "target");
    int rows = 0, met = 0;
    for (int picture = 0; picture < 3; ++picture)
        for (int quality : {75, 90})
            for (int sampling : {2, 1, 0}) {
                const Result *a = find(ours, CompareName("cJpeg", picture, quality, sampling));
                const std::string tname = CompareName("libjpeg-turbo", picture, quality, sampling);
                const Result *b = find(noSimd, tname);
                const Result *c = find(simd, tname);
                if (!a || (!b && !c))
                    continue;
                const Result *t = b ? b : c;
                // A column that was not run shows "-".
                auto num = [](bool have, double v, const char *format) {
                    char text[32] = "-";
                    if (have)
                        std::snprintf(text, sizeof text, format, v);
                    return std::string(text);
                };
                const double speedNo = b ? b->ms / a->ms : 0.0;
                const double speedSimd = c ? c->ms / a->ms : 0.0;
                const bool ok = (!b || speedNo >= 1.0) && a->bytes <= t->bytes && a->psnr >= t->psnr - 0.1;
                ++rows;
                met += ok;
                std::printf("%-8s %-3d %-4s | %8.2f %8s %8s | %7s %7s | %9.0f %9.0f %6.3f | %6.2f %6.2f "
                            "%+6.2f | %s\n",
                            kPictureNames[picture], quality, kSamplingNames[sampling], a->ms,
                            num(b, b ? b->ms : 0, "%.2f").c_str(), num(c, c ? c->ms : 0, "%.2f").c_str(),
                            num(b, speedNo, "%.2f").c_str(), num(c, speedSimd, "%.2f").c_str(), a->bytes,
                            t->bytes, a->bytes / t->bytes, a->psnr, t->psnr, a->psnr - t->psnr,
                            ok ? "met" : "MISSED");
            }
    if (rows > 0)
        std::printf("x noS / x SIMD: cJpeg's speed over libjpeg-turbo's without / with SIMD; "
                    "target met on %d of %d rows\n", met, rows);
}

} // namespace

BENCHMARK(BM_JpegEncode)->Apply(Arguments);
BENCHMARK(BM_JpegSave)->Apply(Arguments);
BENCHMARK(BM_JpegPage)->ArgName("packed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the diagram picture
    const QStringList arguments = app.arguments().mid(1);

    const bool child = qEnvironmentVariableIsSet("RAMIFLOXIA_JPEG_BENCH_CHILD");
    if (child) {
        // Only the libjpeg-turbo rows, for the parent's table.
        RegisterCompare(false, true);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }

    RegisterCompare(true, true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::map<std::string, Result> ours, turbo, noSimd;
    for (const auto &[name, r] : reporter.results)
        (name.rfind("BM_Compare/cJpeg/", 0) == 0 ? ours : turbo)[name] = r;
    if (ours.empty())
        return 0;
    if (LibjpegSimdOff()) {
        PrintTable(ours, turbo, {});
    } else {
        std::vector<std::string> names;
        for (const auto &[name, r] : ours)
            names.push_back("BM_Compare/libjpeg-turbo/" + name.substr(std::strlen("BM_Compare/cJpeg/")));
        std::printf("\nRunning the libjpeg-turbo rows again without SIMD (JSIMD_FORCENONE=1)...\n");
        std::fflush(stdout);
        if (!RunWithoutSimd(arguments, names, noSimd))
            std::fprintf(stderr, "the run without SIMD failed\n");
        PrintTable(ours, noSimd, turbo);
    }
    return 0;
}
