// cJpeg: configuration, from pixels to quantised coefficients, and the file
// around the scans. The entropy-coding half lives in jpeg_huffman.cpp.
#include "export/jpeg.h"
#include "model/write_failure_text.h"
#include "platform/whole_file.h"

#include "platform/rounding.h"

#include <QFileInfo>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// The quantiser rounds with the float "magic number" trick, which needs
// float expressions evaluated in float.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be done in float");

namespace {

// Zig-zag position of the coefficient at row * 8 + column.
constexpr std::array<uint8_t, 64> kZigZag = {
    0,  1,  5,  6,  14, 15, 27, 28,
    2,  4,  7,  13, 16, 26, 29, 42,
    3,  8,  12, 17, 25, 30, 41, 43,
    9,  11, 18, 24, 31, 40, 44, 53,
    10, 19, 23, 32, 39, 45, 52, 54,
    20, 22, 33, 38, 46, 51, 55, 60,
    21, 34, 37, 47, 50, 56, 59, 61,
    35, 36, 48, 49, 57, 58, 62, 63,
};

// Example tables of the standard's Annex K (K.1 luminance, K.2 chrominance),
// in natural order; the object keeps them in zig-zag order.
constexpr int16_t kLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,
    12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,
    14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,
    24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103, 99,
};
constexpr int16_t kChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
};

// 1 / (2 * sqrt(2) * a[k]), a[0] = 1, a[k] = sqrt(2) * cos(k * pi / 16).
constexpr double kScale[8] = {
    0.353553390593273, 0.25489778955208,  0.270598050073098, 0.300672443467523,
    0.353553390593273, 0.449988111568207, 0.653281482438186, 1.28145772387074,
};

// Colour conversion coefficients, held in single precision. A sample is
// ((R x cR + G x cG) + B x cB) + offset with every product and sum rounded to
// single precision (the build keeps float expressions uncontracted: ISO mode,
// and no FMA in the instruction sets used here).
struct ColourRow { float r, g, b, offset; };
constexpr ColourRow kLumaRow = {0.299f, 0.587f, 0.114f, -128.0f};
constexpr ColourRow kCbRow = {-0.16874f, -0.33126f, 0.5f, 0.0f};
constexpr ColourRow kCrRow = {0.5f, -0.41869f, -0.08131f, 0.0f};

// The zig-zag map seen from the transposed layout that ForwardDct leaves.
struct TransposedZigZag
{
    std::array<uint8_t, 64> z{};
    constexpr TransposedZigZag()
    {
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                z[col * 8 + row] = kZigZag[row * 8 + col];
    }
};
constexpr TransposedZigZag kZigZagT;

// One byte of the Windows-1252 code page for a UTF-16 unit; '?' when it has
// none.
uint8_t ToCp1252(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<uint8_t>(ch);
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    for (int i = 0; i < 32; ++i)
        if (high[i] == ch)
            return static_cast<uint8_t>(0x80 + i);
    return '?';
}

// A read-only view of pixels, either 32-bit QRgb values or packed R, G, B
// bytes, with an origin and a size.
struct PixelView
{
    const uchar *bits = nullptr;
    qsizetype bytesPerLine = 0;
    bool packed = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    const uchar *row(int y) const
    {
        return bits + (top + y) * bytesPerLine + qsizetype(left) * (packed ? 3 : 4);
    }
};

// Formats read in place: opaque or premultiplied 32-bit QRgb values (the
// colour as painted over black; the alpha byte is ignored, as a copy to a
// 24-bit picture would) and packed R, G, B bytes. Others are converted to
// RGB32 first, so the full-size and the stretched components see the same
// colours.
bool IsDirect(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied ||
           f == QImage::Format_RGB888;
}

void SetView(PixelView &view, const QImage &image)
{
    view.bits = image.constBits();
    view.bytesPerLine = image.bytesPerLine();
    view.packed = image.format() == QImage::Format_RGB888;
}

#define RF_JPEG_INLINE inline __attribute__((always_inline))

// Adds the red, green and blue values of pixel x of a row.
template <bool Packed>
RF_JPEG_INLINE void AddPixel(const uchar *row, int x, int &r, int &g, int &b)
{
    if constexpr (Packed) {
        const uchar *p = row + 3 * x;
        r += p[0];
        g += p[1];
        b += p[2];
    } else {
        const uint32_t px = reinterpret_cast<const uint32_t *>(row)[x];
        r += int((px >> 16) & 0xFF);
        g += int((px >> 8) & 0xFF);
        b += int(px & 0xFF);
    }
}

// Reads the 8 x 8 pixels of one block into R, G and B; columns past the
// picture's width w repeat its last column.
template <bool Packed>
RF_JPEG_INLINE void LoadBlock(const uchar *const *rows, int x0, int w, float *R, float *G, float *B)
{
    if (x0 + 8 <= w) {
        for (int r = 0; r < 8; ++r) {
            if constexpr (Packed) {
                const uchar *p = rows[r] + 3 * x0;
                for (int c = 0; c < 8; ++c) {
                    R[r * 8 + c] = float(p[3 * c]);
                    G[r * 8 + c] = float(p[3 * c + 1]);
                    B[r * 8 + c] = float(p[3 * c + 2]);
                }
            } else {
                const uint32_t *p = reinterpret_cast<const uint32_t *>(rows[r]) + x0;
                for (int c = 0; c < 8; ++c) {
                    const uint32_t px = p[c];
                    R[r * 8 + c] = float((px >> 16) & 0xFF);
                    G[r * 8 + c] = float((px >> 8) & 0xFF);
                    B[r * 8 + c] = float(px & 0xFF);
                }
            }
        }
        return;
    }
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            int red = 0, green = 0, blue = 0;
            AddPixel<Packed>(rows[r], std::min(x0 + c, w - 1), red, green, blue);
            R[r * 8 + c] = float(red);
            G[r * 8 + c] = float(green);
            B[r * 8 + c] = float(blue);
        }
    }
}

// One group of components that share a sample size and so one source: each
// block of samples is read once for all of them. A sample is the mean of the
// rx x ry pixels of the source that it covers (one pixel when rx and ry are
// 1). Pixels past the source repeat its last column and row, so at an odd
// size the last samples of a 2 x 2 subsampling average 2 x 1, 1 x 2 or one
// pixel; samples past the component's size (the margins of its last blocks)
// repeat its last sample column and row.
struct SampleJob
{
    PixelView view;
    int rx = 1;
    int ry = 1;
    int width = 0;   // samples across (wk)
    int height = 0;  // samples down (hk)
    int blocksPerRow = 0;
    int firstBlockRow = 0; // the block rows firstBlockRow .. + blockRows - 1
    int blockRows = 0;
    int count = 0;
    const ColourRow *rows[3] = {};
    const float *mult[3] = {};
    int16_t *out[3] = {};
};

// Reads the 8 x 8 samples of one block of a subsampled component. RX and RY
// are the factors when known at compile time, 0 to take them from the job.
template <bool Packed, int RX, int RY>
RF_JPEG_INLINE void LoadAveragedBlock(const SampleJob &job, int bx, int by, float *R, float *G, float *B)
{
    const int rx = RX ? RX : job.rx;
    const int ry = RY ? RY : job.ry;
    const int w = job.view.width;
    const int h = job.view.height;
    // The sum of at most 16 values of 0..255 is exact in float, and so is
    // its quotient by 2, 4, 8 or 16.
    const float n = float(rx * ry);
    const bool inside = (bx + 1) * 8 * rx <= w;
    for (int r = 0; r < 8; ++r) {
        const int sy = std::min(by * 8 + r, job.height - 1);
        const uchar *src[4];
        for (int k = 0; k < ry; ++k)
            src[k] = job.view.row(std::min(sy * ry + k, h - 1));
        if constexpr (!Packed && RX == 2 && (RY == 1 || RY == 2)) {
            if (inside) {
                // Pairs of 32-bit pixels: red and blue summed in 16-bit
                // halves of one word, green in another (sums below 1024).
                const uint32_t *a = reinterpret_cast<const uint32_t *>(src[0]) + bx * 16;
                const uint32_t *b = reinterpret_cast<const uint32_t *>(src[RY - 1]) + bx * 16;
                for (int c = 0; c < 8; ++c) {
                    uint32_t rb = (a[2 * c] & 0xFF00FFu) + (a[2 * c + 1] & 0xFF00FFu);
                    uint32_t g = ((a[2 * c] >> 8) & 0xFFu) + ((a[2 * c + 1] >> 8) & 0xFFu);
                    if constexpr (RY == 2) {
                        rb += (b[2 * c] & 0xFF00FFu) + (b[2 * c + 1] & 0xFF00FFu);
                        g += ((b[2 * c] >> 8) & 0xFFu) + ((b[2 * c + 1] >> 8) & 0xFFu);
                    }
                    R[r * 8 + c] = float(int(rb >> 16)) / n;
                    G[r * 8 + c] = float(int(g)) / n;
                    B[r * 8 + c] = float(int(rb & 0xFFFFu)) / n;
                }
                continue;
            }
        }
        for (int c = 0; c < 8; ++c) {
            int red = 0, green = 0, blue = 0;
            if (inside) {
                const int x = (bx * 8 + c) * rx;
                for (int k = 0; k < ry; ++k)
                    for (int m = 0; m < rx; ++m)
                        AddPixel<Packed>(src[k], x + m, red, green, blue);
            } else {
                const int x = std::min(bx * 8 + c, job.width - 1) * rx;
                for (int k = 0; k < ry; ++k)
                    for (int m = 0; m < rx; ++m)
                        AddPixel<Packed>(src[k], std::min(x + m, w - 1), red, green, blue);
            }
            R[r * 8 + c] = float(red) / n;
            G[r * 8 + c] = float(green) / n;
            B[r * 8 + c] = float(blue) / n;
        }
    }
}

RF_JPEG_INLINE void ConvertBlock(const float *R, const float *G, const float *B, const ColourRow &c, float *out)
{
    const float cr = c.r, cg = c.g, cb = c.b, off = c.offset;
    for (int i = 0; i < 64; ++i)
        out[i] = R[i] * cr + G[i] * cg + B[i] * cb + off;
}

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kLargeArray = size_t(4) << 20;

} // namespace

void *JpegAllocateLarge(size_t bytes)
{
    if (bytes < kLargeArray)
        return ::operator new(bytes);
    void *p = ::operator new(bytes, std::align_val_t(kHugePage));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only a hint: refused or unsupported, the memory works as it is.
    madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

void JpegFreeLarge(void *p, size_t bytes) noexcept
{
    if (bytes < kLargeArray)
        ::operator delete(p);
    else
        ::operator delete(p, std::align_val_t(kHugePage));
}

const std::array<uint8_t, 64> &cJpeg::ZigZag() { return kZigZag; }

cJpeg::cJpeg()
{
    SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
    setQuality(75);
}

void cJpeg::setQuality(int value)
{
    if (value < 1 || value > 100)
        return;
    m_quality = value;
    const int scale = value >= 50 ? 200 - 2 * value : rf::CLng(5000.0 / value);
    const int16_t *base[2] = {kLuminance, kChrominance};
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 64; ++i) {
            double q = std::nearbyint((double(base[t][i]) * scale + 50.0) / 100.0);
            q = std::clamp(q, 1.0, 255.0);
            m_qtable[t].Q[kZigZag[i]] = static_cast<int16_t>(q);
        }
    }
    PrepareQuantMultipliers(0);
    PrepareQuantMultipliers(1);
}

void cJpeg::PrepareQuantMultipliers(int t)
{
    JpegQuantTable &table = m_qtable[t];
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            const int z = kZigZag[row * 8 + col];
            const int q = table.Q[z];
            if (q <= 0 || q > 255)
                throw JpegError(1, "Bad Quantization Table");
            table.M[z] = static_cast<float>(kScale[col] * kScale[row] / q);
        }
    }
}

void cJpeg::setComment(const QString &value)
{
    if (value.size() > 65533)
        throw JpegError(1, "Illegal Comment Length");
    m_comment = value;
}

void cJpeg::SetSamplingFrequencies(int H1, int V1, int H2, int V2, int H3, int V3)
{
    auto check = [](int v) {
        if (v < 1 || v > 4)
            throw JpegError(1, "Invalid Sampling Value");
    };
    check(H1);
    check(V1);
    const bool colour = H2 != 0 || V2 != 0 || H3 != 0 || V3 != 0;
    if (colour) {
        check(H2);
        check(H3);
        check(V2);
        check(V3);
    }
    std::vector<JpegComponent> comps;
    if (colour) {
        comps.resize(3);
        const int h[3] = {H1, H2, H3};
        const int v[3] = {V1, V2, V3};
        for (int i = 0; i < 3; ++i) {
            comps[i].C = i + 1;
            comps[i].H = h[i];
            comps[i].V = v[i];
            comps[i].Tq = i == 0 ? 0 : 1;
        }
    } else {
        comps.resize(1);
        comps[0].C = 1;
        comps[0].H = 1;
        comps[0].V = 1;
        comps[0].Tq = 0;
    }
    m_comp = std::move(comps);
    m_picture = QImage();
    m_stretched.clear();
    m_source.clear();
    m_Hmax = 1;
    m_Vmax = 1;
    for (const JpegComponent &c : m_comp) {
        m_Hmax = std::max(m_Hmax, c.H);
        m_Vmax = std::max(m_Vmax, c.V);
    }
    m_sampled = false;
}

namespace {

// Arai-Agui-Nakajima scaled DCT on the 8 columns of the block at once (one
// line per column), every intermediate in single precision.
RF_JPEG_INLINE void DctColumns(float *d)
{
    constexpr float c707 = 0.707106781186548f;
    constexpr float c382 = 0.382683432365091f;
    constexpr float c541 = 0.541196100146196f;
    constexpr float c1306 = 1.30656296487638f;
    for (int c = 0; c < 8; ++c) {
        const float tmp0 = d[0 * 8 + c] + d[7 * 8 + c];
        const float tmp7 = d[0 * 8 + c] - d[7 * 8 + c];
        const float tmp1 = d[1 * 8 + c] + d[6 * 8 + c];
        const float tmp6 = d[1 * 8 + c] - d[6 * 8 + c];
        const float tmp2 = d[2 * 8 + c] + d[5 * 8 + c];
        const float tmp5 = d[2 * 8 + c] - d[5 * 8 + c];
        const float tmp3 = d[3 * 8 + c] + d[4 * 8 + c];
        const float tmp4 = d[3 * 8 + c] - d[4 * 8 + c];

        const float e10 = tmp0 + tmp3;
        const float e13 = tmp0 - tmp3;
        const float e11 = tmp1 + tmp2;
        const float e12 = tmp1 - tmp2;
        d[0 * 8 + c] = e10 + e11;
        d[4 * 8 + c] = e10 - e11;
        const float z1 = (e12 + e13) * c707;
        d[2 * 8 + c] = e13 + z1;
        d[6 * 8 + c] = e13 - z1;

        const float o10 = tmp4 + tmp5;
        const float o11 = tmp5 + tmp6;
        const float o12 = tmp6 + tmp7;
        const float z5 = (o10 - o12) * c382;
        const float z2 = c541 * o10 + z5;
        const float z4 = c1306 * o12 + z5;
        const float z3 = o11 * c707;
        const float z11 = tmp7 + z3;
        const float z13 = tmp7 - z3;
        d[5 * 8 + c] = z13 + z2;
        d[3 * 8 + c] = z13 - z2;
        d[1 * 8 + c] = z11 + z4;
        d[7 * 8 + c] = z11 - z4;
    }
}

RF_JPEG_INLINE void Transpose(float *d)
{
    for (int r = 0; r < 8; ++r)
        for (int c = r + 1; c < 8; ++c)
            std::swap(d[r * 8 + c], d[c * 8 + r]);
}

// Columns first, then rows. The row pass runs on the transposed block, so the
// result is left transposed: entry column * 8 + row holds (row, column).
RF_JPEG_INLINE void ForwardDct(float *block)
{
    DctColumns(block);
    Transpose(block);
    DctColumns(block);
}

// Multiplies by M and rounds to the nearest integer, halves to even: adding
// and removing 1.5 * 2^23 leaves the float rounded to an integer in the
// current (round-to-nearest-even) mode, for any |x| < 2^22.
RF_JPEG_INLINE void QuantizeBlock(const float *transposed, const float *multipliers, int16_t *out)
{
    constexpr float magic = 12582912.0f;
    int16_t q[64];
    for (int i = 0; i < 64; ++i) {
        const float x = transposed[i] * multipliers[i];
        q[i] = static_cast<int16_t>(static_cast<int>((x + magic) - magic));
    }
#pragma GCC unroll 64
    for (int i = 0; i < 64; ++i)
        out[kZigZagT.z[i]] = q[i];
}

// Colour conversion, transform and quantisation of one block, as the plain
// functions above compute them.
struct PlainTransform
{
    static RF_JPEG_INLINE void Run(const float *R, const float *G, const float *B, const ColourRow &colour,
                                   const float *multipliers, int16_t *out)
    {
        alignas(32) float block[64];
        ConvertBlock(R, G, B, colour, block);
        ForwardDct(block);
        QuantizeBlock(block, multipliers, out);
    }
};

// Every block of a job: samples, colour conversion, transform, quantisation.
template <class Transform, bool Packed, int RX, int RY>
RF_JPEG_INLINE void SampleBlocksOf(const SampleJob &job)
{
    alignas(32) float R[64], G[64], B[64];
    const int w = job.view.width;
    const int h = job.view.height;
    size_t pos = 0;
    for (int by = job.firstBlockRow; by < job.firstBlockRow + job.blockRows; ++by) {
        const uchar *rowPtr[8];
        if constexpr (RX == 1 && RY == 1)
            for (int r = 0; r < 8; ++r)
                rowPtr[r] = job.view.row(std::min(by * 8 + r, h - 1));
        for (int bx = 0; bx < job.blocksPerRow; ++bx) {
            if constexpr (RX == 1 && RY == 1)
                LoadBlock<Packed>(rowPtr, bx * 8, w, R, G, B);
            else
                LoadAveragedBlock<Packed, RX, RY>(job, bx, by, R, G, B);
            for (int k = 0; k < job.count; ++k)
                Transform::Run(R, G, B, *job.rows[k], job.mult[k], job.out[k] + pos);
            pos += 64;
        }
    }
}

template <class Transform, bool Packed>
RF_JPEG_INLINE void SampleBlocksByRatio(const SampleJob &job)
{
    if (job.rx == 1 && job.ry == 1)
        SampleBlocksOf<Transform, Packed, 1, 1>(job);
    else if (job.rx == 2 && job.ry == 2)
        SampleBlocksOf<Transform, Packed, 2, 2>(job);
    else if (job.rx == 2 && job.ry == 1)
        SampleBlocksOf<Transform, Packed, 2, 1>(job);
    else
        SampleBlocksOf<Transform, Packed, 0, 0>(job);
}

template <class Transform>
RF_JPEG_INLINE void SampleBlocksAll(const SampleJob &job)
{
    if (job.view.packed)
        SampleBlocksByRatio<Transform, true>(job);
    else
        SampleBlocksByRatio<Transform, false>(job);
}

void SampleBlocksBaseline(const SampleJob &job)
{
    SampleBlocksAll<PlainTransform>(job);
}

// The same work for processors with AVX2. The sampling loops are the code
// above compiled for AVX2; the transform and quantisation of a block are
// written out for its registers: one register a block row, the same
// operations in the same order as ForwardDct and QuantizeBlock (no FMA,
// nothing reassociated; the conversion rounds halves to even like the
// magic-number rounding), so the coefficients are the same to the bit.
// Defining RAMIFLOXIA_JPEG_BASELINE_ONLY builds the baseline code alone, to
// compare the two.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(RAMIFLOXIA_JPEG_BASELINE_ONLY)
#define RF_JPEG_AVX2 1

__attribute__((target("avx2"))) RF_JPEG_INLINE void DctColumnsAvx2(__m256 *d)
{
    const __m256 c707 = _mm256_set1_ps(0.707106781186548f);
    const __m256 c382 = _mm256_set1_ps(0.382683432365091f);
    const __m256 c541 = _mm256_set1_ps(0.541196100146196f);
    const __m256 c1306 = _mm256_set1_ps(1.30656296487638f);
    const __m256 tmp0 = _mm256_add_ps(d[0], d[7]);
    const __m256 tmp7 = _mm256_sub_ps(d[0], d[7]);
    const __m256 tmp1 = _mm256_add_ps(d[1], d[6]);
    const __m256 tmp6 = _mm256_sub_ps(d[1], d[6]);
    const __m256 tmp2 = _mm256_add_ps(d[2], d[5]);
    const __m256 tmp5 = _mm256_sub_ps(d[2], d[5]);
    const __m256 tmp3 = _mm256_add_ps(d[3], d[4]);
    const __m256 tmp4 = _mm256_sub_ps(d[3], d[4]);

    const __m256 e10 = _mm256_add_ps(tmp0, tmp3);
    const __m256 e13 = _mm256_sub_ps(tmp0, tmp3);
    const __m256 e11 = _mm256_add_ps(tmp1, tmp2);
    const __m256 e12 = _mm256_sub_ps(tmp1, tmp2);
    d[0] = _mm256_add_ps(e10, e11);
    d[4] = _mm256_sub_ps(e10, e11);
    const __m256 z1 = _mm256_mul_ps(_mm256_add_ps(e12, e13), c707);
    d[2] = _mm256_add_ps(e13, z1);
    d[6] = _mm256_sub_ps(e13, z1);

    const __m256 o10 = _mm256_add_ps(tmp4, tmp5);
    const __m256 o11 = _mm256_add_ps(tmp5, tmp6);
    const __m256 o12 = _mm256_add_ps(tmp6, tmp7);
    const __m256 z5 = _mm256_mul_ps(_mm256_sub_ps(o10, o12), c382);
    const __m256 z2 = _mm256_add_ps(_mm256_mul_ps(c541, o10), z5);
    const __m256 z4 = _mm256_add_ps(_mm256_mul_ps(c1306, o12), z5);
    const __m256 z3 = _mm256_mul_ps(o11, c707);
    const __m256 z11 = _mm256_add_ps(tmp7, z3);
    const __m256 z13 = _mm256_sub_ps(tmp7, z3);
    d[5] = _mm256_add_ps(z13, z2);
    d[3] = _mm256_sub_ps(z13, z2);
    d[1] = _mm256_add_ps(z11, z4);
    d[7] = _mm256_sub_ps(z11, z4);
}

__attribute__((target("avx2"))) RF_JPEG_INLINE void TransposeAvx2(__m256 *r)
{
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
    const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
    const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]);
    const __m256 t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]);
    const __m256 t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44);
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44);
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44);
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44);
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// Zig-zag order by byte shuffles: output group g (zig-zag positions 8g to
// 8g + 7) gathers from the coefficient columns u set in columns[g]; the
// mask of (g, u) picks the 16-bit lanes of column u (lane = row) for the
// positions of the group in that column and zeroes the others.
struct ZigZagShuffles
{
    alignas(16) uint8_t mask[8][8][16] = {};
    uint8_t columns[8] = {};
    constexpr ZigZagShuffles()
    {
        for (int g = 0; g < 8; ++g)
            for (int u = 0; u < 8; ++u)
                for (int i = 0; i < 16; ++i)
                    mask[g][u][i] = 0x80;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                const int z = kZigZag[row * 8 + col];
                const int g = z / 8, lane = z % 8;
                mask[g][col][2 * lane] = uint8_t(2 * row);
                mask[g][col][2 * lane + 1] = uint8_t(2 * row + 1);
                columns[g] = uint8_t(columns[g] | (1 << col));
            }
    }
};
constexpr ZigZagShuffles kZigZagShuffles;

struct Avx2Transform
{
    __attribute__((target("avx2"), noinline)) static void Run(const float *R, const float *G, const float *B,
                                                               const ColourRow &colour,
                                                               const float *multipliers, int16_t *out)
    {
        const __m256 cr = _mm256_set1_ps(colour.r), cg = _mm256_set1_ps(colour.g);
        const __m256 cb = _mm256_set1_ps(colour.b), off = _mm256_set1_ps(colour.offset);
        __m256 d[8];
        for (int i = 0; i < 8; ++i) {
            const __m256 red = _mm256_mul_ps(_mm256_load_ps(R + 8 * i), cr);
            const __m256 green = _mm256_mul_ps(_mm256_load_ps(G + 8 * i), cg);
            const __m256 blue = _mm256_mul_ps(_mm256_load_ps(B + 8 * i), cb);
            d[i] = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(red, green), blue), off);
        }
        DctColumnsAvx2(d);
        TransposeAvx2(d);
        DctColumnsAvx2(d);
        // Register u holds column u of the coefficients (rows in its lanes),
        // the layout of the transposed multipliers.
        __m128i column[8];
        for (int i = 0; i < 8; i += 2) {
            const __m256i a = _mm256_cvtps_epi32(_mm256_mul_ps(d[i], _mm256_loadu_ps(multipliers + 8 * i)));
            const __m256i b =
                _mm256_cvtps_epi32(_mm256_mul_ps(d[i + 1], _mm256_loadu_ps(multipliers + 8 * i + 8)));
            // packs works within 128-bit halves: a0-3 b0-3 a4-7 b4-7.
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
            column[i] = _mm256_castsi256_si128(packed);
            column[i + 1] = _mm256_extracti128_si256(packed, 1);
        }
#pragma GCC unroll 8
        for (int g = 0; g < 8; ++g) {
            __m128i group = _mm_setzero_si128();
#pragma GCC unroll 8
            for (int u = 0; u < 8; ++u)
                if (kZigZagShuffles.columns[g] & (1 << u))
                    group = _mm_or_si128(group, _mm_shuffle_epi8(column[u], _mm_load_si128(
                        reinterpret_cast<const __m128i *>(kZigZagShuffles.mask[g][u]))));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8 * g), group);
        }
    }
};

__attribute__((target("avx2"))) void SampleBlocksAvx2(const SampleJob &job)
{
    SampleBlocksAll<Avx2Transform>(job);
}
#endif

void SampleBlocks(const SampleJob &job)
{
#ifdef RF_JPEG_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        SampleBlocksAvx2(job);
        return;
    }
#endif
    SampleBlocksBaseline(job);
}

} // namespace

int cJpeg::SampleHDC(const QImage &lHDC, int lWidth, int lHeight, int lSrcLeft, int lSrcTop)
{
    m_P = 8;
    m_Y = lHeight;
    m_X = lWidth;
    m_sampled = false;
    m_picture = QImage();
    m_stretched.clear();
    m_source.clear();
    if (lHDC.isNull() || lWidth < 1 || lWidth > 65535 || lHeight < 1 || lHeight > 65535)
        return NoWorkPicture;

    try {
        // The area of the source: read in place when it lies inside the
        // picture and has a format read directly, otherwise copied (parts
        // outside the picture come out black).
        const QRect area(lSrcLeft, lSrcTop, lWidth, lHeight);
        QImage areaImage;
        int left = 0, top = 0;
        if (lHDC.rect().contains(area) && IsDirect(lHDC.format())) {
            areaImage = lHDC;
            left = lSrcLeft;
            top = lSrcTop;
        } else {
            areaImage = lHDC.copy(area);
            if (!IsDirect(areaImage.format()))
                areaImage = areaImage.convertToFormat(QImage::Format_RGB32);
            if (areaImage.isNull())
                return NoWorkPicture;
        }

        // Sizes, made anew; the object's are replaced only when every
        // component's source is ready.
        const size_t n = m_comp.size();
        std::vector<JpegComponent> comps(n);
        std::vector<QImage> stretched(n);
        for (size_t i = 0; i < n; ++i) {
            JpegComponent &c = comps[i];
            c.C = m_comp[i].C;
            c.H = m_comp[i].H;
            c.V = m_comp[i].V;
            c.Tq = m_comp[i].Tq;
            c.Width = int((int64_t(m_X) * c.H + m_Hmax - 1) / m_Hmax);
            c.Height = int((int64_t(m_Y) * c.V + m_Vmax - 1) / m_Vmax);
            c.BlocksPerRow = (c.Width + 7) / 8;
            c.BlockRows = (c.Height + 7) / 8;
        }
        // Components of one size next to each other take their samples the
        // way the first of them does.
        std::vector<size_t> source(n);
        for (size_t i = 0; i < n; ++i) {
            const JpegComponent &c = comps[i];
            source[i] = i > 0 && comps[i - 1].Width == c.Width && comps[i - 1].Height == c.Height
                            ? source[i - 1]
                            : i;
            if (source[i] != i) {
                stretched[i] = stretched[source[i]];
                continue;
            }
            if (c.Width == m_X && c.Height == m_Y)
                continue;
            if (m_Hmax % c.H == 0 && m_Vmax % c.V == 0)
                continue; // each sample the mean of the pixels it covers
            // Factors that do not divide (3 x 3 with 2 x 2, for one): the
            // area stretched to exactly the sample size by the area-averaging
            // scaler, as a halftone stretch would.
            const QImage src = (left == 0 && top == 0 && areaImage.width() == lWidth &&
                                areaImage.height() == lHeight)
                                   ? areaImage
                                   : areaImage.copy(left, top, lWidth, lHeight);
            QImage scaled = src.scaled(c.Width, c.Height, {}, Qt::SmoothTransformation);
            if (!IsDirect(scaled.format()))
                scaled = scaled.convertToFormat(QImage::Format_RGB32);
            if (scaled.isNull())
                return NoWorkPicture;
            stretched[i] = std::move(scaled);
        }
        m_comp = std::move(comps);
        m_stretched = std::move(stretched);
        m_source = std::move(source);
        m_picture = std::move(areaImage);
        m_pictureLeft = left;
        m_pictureTop = top;
    } catch (const std::bad_alloc &) {
        return NoWorkPicture;
    }
    m_sampled = true;
    return Done;
}

void cJpeg::SampleRows(size_t first, size_t last, int firstRow, int rows, int16_t *const *out) const
{
    float multT[2][64];
    for (int t = 0; t < 2; ++t)
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                multT[t][col * 8 + row] = m_qtable[t].M[kZigZag[row * 8 + col]];

    const bool grey = m_comp.size() == 1;
    const ColourRow *colourRows[3] = {&kLumaRow, &kCbRow, &kCrRow};
    const JpegComponent &c = m_comp[first];
    const JpegComponent &s = m_comp[m_source[first]];
    SampleJob job;
    if (!m_stretched[first].isNull()) {
        SetView(job.view, m_stretched[first]);
        job.view.width = c.Width;
        job.view.height = c.Height;
    } else {
        SetView(job.view, m_picture);
        job.view.left = m_pictureLeft;
        job.view.top = m_pictureTop;
        job.view.width = m_X;
        job.view.height = m_Y;
        if (s.Width != m_X || s.Height != m_Y) {
            job.rx = m_Hmax / s.H;
            job.ry = m_Vmax / s.V;
        }
    }
    job.width = c.Width;
    job.height = c.Height;
    job.blocksPerRow = c.BlocksPerRow;
    job.firstBlockRow = firstRow;
    job.blockRows = rows;
    job.count = int(last - first + 1);
    for (size_t i = first; i <= last; ++i) {
        const int j = int(i - first);
        job.rows[j] = grey ? &kLumaRow : colourRows[i];
        job.mult[j] = multT[m_comp[i].Tq];
        job.out[j] = out[j];
    }
    SampleBlocks(job);
}

void cJpeg::SampleBand(size_t first, size_t last, int mcuRow, Band &band) const
{
    const size_t n = last - first + 1;
    band.coefficients.resize(n);
    band.firstRow.resize(n);
    band.rows.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const JpegComponent &c = m_comp[first + k];
        band.firstRow[k] = mcuRow * c.V;
        band.rows[k] = std::clamp(c.BlockRows - mcuRow * c.V, 0, c.V);
        const size_t size = size_t(c.BlocksPerRow) * c.V * 64;
        if (band.coefficients[k].size() != size)
            band.coefficients[k].resize(size);
    }
    // Components that take their samples alike and have the same block rows
    // in the band read each block of samples once for all of them.
    size_t k = first;
    while (k <= last) {
        size_t end = k;
        while (end + 1 <= last && m_source[end + 1] == m_source[k] && m_comp[end + 1].V == m_comp[k].V)
            ++end;
        int16_t *out[3] = {};
        for (size_t i = k; i <= end; ++i)
            out[i - k] = band.coefficients[i - first].data();
        if (band.rows[k - first] > 0)
            SampleRows(k, end, band.firstRow[k - first], band.rows[k - first], out);
        k = end + 1;
    }
}

JpegCoefficients cJpeg::Coefficients(size_t component) const
{
    JpegCoefficients out;
    if (!m_sampled || component >= m_comp.size())
        return out;
    const JpegComponent &c = m_comp[component];
    out.resize(size_t(c.BlocksPerRow) * c.BlockRows * 64);
    int16_t *target[1] = {out.data()};
    SampleRows(component, component, 0, c.BlockRows, target);
    return out;
}

// ---------------------------------------------------------------- segments

void cJpeg::EnsureRoom(size_t bytes)
{
    if (m_pos + bytes <= m_out.size())
        return;
    size_t size = std::max<size_t>(m_out.size(), 1024);
    while (size < m_pos + bytes)
        size *= 2;
    m_out.resize(size);
}

void cJpeg::WriteByte(uint8_t b)
{
    EnsureRoom(1);
    m_out[m_pos++] = b;
}

void cJpeg::WriteWord(int w)
{
    WriteByte(uint8_t((w >> 8) & 0xFF));
    WriteByte(uint8_t(w & 0xFF));
}

void cJpeg::WriteMarker(uint8_t marker)
{
    WriteByte(0xFF);
    WriteByte(marker);
}

void cJpeg::WriteJfifHeader()
{
    static constexpr uint8_t app0[18] = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00,
                                         0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
    for (uint8_t b : app0)
        WriteByte(b);
}

void cJpeg::WriteCommentSegment()
{
    WriteMarker(0xFE);
    WriteWord(int(m_comment.size()) + 2);
    for (QChar ch : m_comment)
        WriteByte(ToCp1252(ch.unicode()));
}

void cJpeg::WriteQuantTable(int t)
{
    const JpegQuantTable &table = m_qtable[t];
    for (int16_t q : table.Q)
        if (q > 255)
            throw JpegError(1, "Illegal precission in Quantization Table");
    WriteMarker(0xDB);
    WriteWord(0x43);
    WriteByte(uint8_t(t));
    for (int16_t q : table.Q)
        WriteByte(uint8_t(q));
}

void cJpeg::WriteFrameHeader()
{
    WriteMarker(0xC0);
    WriteWord(8 + 3 * int(m_comp.size()));
    WriteByte(uint8_t(m_P));
    WriteWord(m_Y);
    WriteWord(m_X);
    WriteByte(uint8_t(m_comp.size()));
    for (const JpegComponent &c : m_comp) {
        WriteByte(uint8_t(c.C));
        WriteByte(uint8_t(c.H * 16 + c.V));
        WriteByte(uint8_t(c.Tq));
    }
}

void cJpeg::WriteHuffmanTable(int tableClass, int number, const JpegHuffmanTable &table)
{
    WriteMarker(0xC4);
    WriteWord(19 + int(table.HUFFVAL.size()));
    WriteByte(uint8_t(tableClass * 16 + number));
    for (uint8_t b : table.BITS)
        WriteByte(b);
    for (uint8_t v : table.HUFFVAL)
        WriteByte(v);
}

// The whole stream into out: tables fitted to the coefficients, segments,
// scans, end of image.
void cJpeg::Encode(JpegBytes &out)
{
    // The buffer is held only while coding, whatever way coding ends.
    struct Release
    {
        cJpeg &j;
        ~Release()
        {
            JpegBytes().swap(j.m_out);
            j.m_pos = 0;
            std::vector<PackedBlocks>().swap(j.m_packed);
        }
    } release{*this};

    const size_t n = m_comp.size();
    m_dcSel.assign(n, 1);
    m_acSel.assign(n, 1);
    m_dcSel[0] = 0;
    m_acSel[0] = 0;

    // Sized in advance from the statistics; it still grows if that is short.
    const int64_t estimate = OptimizeHuffmanTables();
    const double size = std::nearbyint(1.3 * double(estimate) + 1000.0 + double(m_comment.size())) + 1.0;
    m_out.resize(size_t(size));
    m_pos = 0;

    WriteMarker(0xD8);
    WriteJfifHeader();
    if (!m_comment.isEmpty())
        WriteCommentSegment();
    WriteQuantTable(0);
    if (n == 3)
        WriteQuantTable(1);
    WriteFrameHeader();
    WriteHuffmanTable(0, 0, m_dcTable[0]);
    WriteHuffmanTable(1, 0, m_acTable[0]);
    if (n == 3) {
        WriteHuffmanTable(0, 1, m_dcTable[1]);
        WriteHuffmanTable(1, 1, m_acTable[1]);
    }
    WriteScans();
    WriteMarker(0xD9);

    m_out.resize(m_pos);
    out.swap(m_out);
}

int cJpeg::SaveToMemory(QByteArray &Data)
{
    m_lastError.clear();
    if (!m_sampled)
        return NothingSampled;
    try {
        JpegBytes bytes;
        Encode(bytes);
        QByteArray result(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        Data.swap(result);
    } catch (const std::bad_alloc &) {
        m_lastError = QStringLiteral("Not enough memory to code the picture");
        return WriteFailed;
    }
    return Done;
}

int cJpeg::SaveFile(const QString &FileName)
{
    m_lastError.clear();
    if (FileName.isEmpty())
        return EmptyFileName;
    const QFileInfo info(FileName);
    if (info.exists() && !info.isDir())
        return FileExists;
    if (!m_sampled)
        return NothingSampled;

    JpegBytes bytes;
    try {
        Encode(bytes);
    } catch (const std::bad_alloc &) {
        m_lastError = QStringLiteral("Not enough memory to code the picture");
        return WriteFailed;
    }

    // Written whole or not at all.
    const QByteArray coded =
        QByteArray::fromRawData(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    if (!rf::WriteWholeFileTold(FileName, coded, &m_lastError))
        return WriteFailed;
    return Done;
}
