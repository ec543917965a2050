#include "graphics/alpha_dib.h"

#include "graphics/raster.h"
#include "platform/rounding.h"
#include "model/write_failure_text.h"
#include "platform/whole_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QTime>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <random>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define RF_BLEND_AVX2 1
#endif

namespace rf {

// Pixels are handled as 32-bit words 0xAARRGGBB whose bytes lie in memory
// as blue, green, red, alpha: the section's byte order and Qt's 32-bit
// image formats agree only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "little-endian byte order expected");

DibError::DibError(int number, const QString &source, const QString &description)
    : std::runtime_error((source + QStringLiteral(" - ") + description).toStdString()),
      m_number(number), m_source(source), m_description(description)
{
}

// One channel of the blend: s x k + (1 - sa / 255 x k) x d with k = ca / 255,
// rounded to the nearest integer and capped at 255. Worked exactly over the
// common denominator 65025; being odd, it never leaves a half to round, so
// this is the halves-to-even rounding of the exact value.
static inline uint32_t BlendChannel(uint32_t s, uint32_t d, uint32_t ca, uint32_t inv)
{
    const uint32_t n = s * ca * 255 + inv * d;
    return std::min<uint32_t>((2 * n + 65025) / 130050, 255);
}

uint32_t BlendPixelExact(uint32_t sp, uint32_t dp, uint8_t constantAlpha, bool forceOpaque)
{
    const uint32_t ca = constantAlpha;
    if (sp == 0) return dp;   // adds nothing and takes nothing away
    const uint32_t sa = sp >> 24;
    if (sa == 255 && ca == 255) return sp;
    const uint32_t d = forceOpaque ? (dp | 0xFF000000u) : dp;
    const uint32_t inv = 65025 - sa * ca;
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8)
        out |= BlendChannel((sp >> sh) & 0xFF, (d >> sh) & 0xFF, ca, inv) << sh;
    if (forceOpaque) out |= 0xFF000000u;
    return out;
}

namespace {

// round(n / 65025) for every n the blend can make (below 2^25): n + 32512
// (no exact halves, 65025 being odd) times 33818121 / 2^41 is exactly
// floor((n + 32512) / 65025) over that range. A multiply and a shift
// instead of a division, and no branch, so the row loop vectorises.
inline uint32_t Round65025(uint32_t n)
{
    return uint32_t((uint64_t(n + 32512) * 33818121u) >> 41);
}

template <bool ForceOpaque>
void BlendRowT(const uint32_t *s, uint32_t *d, int32_t n, uint32_t ca)
{
    const uint32_t ca255 = ca * 255;
    for (int32_t x = 0; x < n; ++x) {
        const uint32_t sp = s[x];
        const uint32_t dp0 = d[x];
        const uint32_t dp = ForceOpaque ? (dp0 | 0xFF000000u) : dp0;
        const uint32_t inv = 65025 - (sp >> 24) * ca;
        const uint32_t b = std::min<uint32_t>(Round65025((sp & 0xFF) * ca255 + inv * (dp & 0xFF)), 255);
        const uint32_t g =
            std::min<uint32_t>(Round65025(((sp >> 8) & 0xFF) * ca255 + inv * ((dp >> 8) & 0xFF)), 255);
        const uint32_t r =
            std::min<uint32_t>(Round65025(((sp >> 16) & 0xFF) * ca255 + inv * ((dp >> 16) & 0xFF)), 255);
        uint32_t out = b | (g << 8) | (r << 16);
        if (ForceOpaque)
            out |= 0xFF000000u;
        else
            out |= std::min<uint32_t>(Round65025((sp >> 24) * ca255 + inv * (dp >> 24)), 255) << 24;
        // A fully transparent source pixel leaves the destination as it was
        // (its alpha byte included). An opaque one at full constant alpha
        // comes out as itself from the arithmetic above.
        d[x] = sp == 0 ? dp0 : out;
    }
}

}  // namespace

#if defined(__SSE2__)
// Full constant alpha (shadows and pictures): the blend of a channel is then
// s + round((255 - sa) x d / 255), since 65025 = 255 x 255 divides out, and
// (255 - sa) x d fits in 16 bits. round(x / 255) = floor((x + 127) / 255),
// and for y up to 65 407 floor(y / 255) = (y + 1 + (y >> 8)) >> 8. The
// sum is capped at 255 by the saturating pack. Four pixels at a time, two
// per register of 16-bit lanes; the rest go through the general loop.
template <bool ForceOpaque>
int32_t BlendRowFullAlphaSse2(const uint32_t *s, uint32_t *d, int32_t n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    int32_t x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x));
        // Four see-through source pixels leave the destination as it is:
        // not even read (a shadow is mostly such pixels).
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sp, zero)) == 0xFFFF)
            continue;
        const __m128i dp0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + x));
        const __m128i dp = ForceOpaque ? _mm_or_si128(dp0, alpha) : dp0;
        auto half = [&](__m128i s16, __m128i d16) {
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
            const __m128i prod = _mm_mullo_epi16(_mm_sub_epi16(c255, a), d16);
            const __m128i y = _mm_add_epi16(prod, c128);  // x + 127, + 1
            const __m128i q = _mm_srli_epi16(_mm_add_epi16(y, _mm_srli_epi16(_mm_sub_epi16(y, _mm_set1_epi16(1)), 8)), 8);
            return _mm_add_epi16(s16, q);
        };
        const __m128i lo = half(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero));
        __m128i out = _mm_packus_epi16(lo, hi);
        if (ForceOpaque)
            out = _mm_or_si128(out, alpha);
        const __m128i none = _mm_cmpeq_epi32(sp, zero);
        out = _mm_or_si128(_mm_and_si128(none, dp0), _mm_andnot_si128(none, out));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x), out);
    }
    return x;
}
#endif

#if defined(RF_BLEND_AVX2)
// The same as the SSE2 blend, eight pixels at a time (the 16-bit lanes and
// the pack work within each 128-bit half, so the pixels keep their order).
__attribute__((target("avx2"))) static inline __m256i BlendHalfAvx2(__m256i s16, __m256i d16)
{
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
    const __m256i prod = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_set1_epi16(255), a), d16);
    const __m256i y = _mm256_add_epi16(prod, _mm256_set1_epi16(128));
    const __m256i q =
        _mm256_srli_epi16(_mm256_add_epi16(y, _mm256_srli_epi16(_mm256_sub_epi16(y, _mm256_set1_epi16(1)), 8)), 8);
    return _mm256_add_epi16(s16, q);
}

template <bool ForceOpaque>
__attribute__((target("avx2"))) int32_t BlendRowFullAlphaAvx2(const uint32_t *s, uint32_t *d, int32_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + x));
        const __m256i none = _mm256_cmpeq_epi32(sp, zero);
        if (_mm256_movemask_epi8(none) == -1)
            continue;
        const __m256i dp0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + x));
        const __m256i dp = ForceOpaque ? _mm256_or_si256(dp0, alpha) : dp0;
        const __m256i lo = BlendHalfAvx2(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero));
        const __m256i hi = BlendHalfAvx2(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero));
        __m256i out = _mm256_packus_epi16(lo, hi);
        if (ForceOpaque)
            out = _mm256_or_si256(out, alpha);
        out = _mm256_or_si256(_mm256_and_si256(none, dp0), _mm256_andnot_si256(none, out));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x), out);
    }
    return x;
}
#endif

void BlendRow(const uint32_t *s, uint32_t *d, int32_t n, uint8_t constantAlpha, bool forceOpaque)
{
#if defined(__SSE2__)
    // (A row blended onto an overlapping part of itself keeps the pixel
    // by pixel order.)
    if (constantAlpha == 255 && (s == d || s + n <= d || d + n <= s)) {
#if defined(RF_BLEND_AVX2)
        static const bool avx2 = __builtin_cpu_supports("avx2");
        if (avx2) {
            const int32_t done =
                forceOpaque ? BlendRowFullAlphaAvx2<true>(s, d, n) : BlendRowFullAlphaAvx2<false>(s, d, n);
            s += done;
            d += done;
            n -= done;
        }
#endif
        const int32_t done =
            forceOpaque ? BlendRowFullAlphaSse2<true>(s, d, n) : BlendRowFullAlphaSse2<false>(s, d, n);
        s += done;
        d += done;
        n -= done;
    }
#endif
    if (forceOpaque)
        BlendRowT<true>(s, d, n, constantAlpha);
    else
        BlendRowT<false>(s, d, n, constantAlpha);
}

namespace {

constexpr uint32_t kWhitePattern = 0xFFFFFFFFu;   // the default brush of a fresh context

// A 32-bit pixel grid seen through top-down row numbers, whatever its
// memory order.
struct Grid
{
    uint8_t *base = nullptr;
    int32_t w = 0;
    int32_t h = 0;
    ptrdiff_t stride = 0;
    bool bottomUp = false;

    uint32_t *row(int32_t y) const
    {
        const ptrdiff_t r = bottomUp ? ptrdiff_t(h - 1 - y) : ptrdiff_t(y);
        return reinterpret_cast<uint32_t *>(base + r * stride);
    }
};

Grid SectionGrid(const uint8_t *bits, int32_t w, int32_t h)
{
    return Grid{const_cast<uint8_t *>(bits), w, h, ptrdiff_t(w) * 4, true};
}

Grid ImageGrid(QImage &img)
{
    return Grid{img.bits(), img.width(), img.height(), ptrdiff_t(img.bytesPerLine()), false};
}

bool Is32Bit(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32
           || f == QImage::Format_ARGB32_Premultiplied;
}

// Runs `fn` on a 32-bit form of `img` (the image itself when it has one),
// putting the result back in the image's own format.
template <typename Fn> void On32Bit(QImage &img, QImage::Format wanted, Fn fn)
{
    const QImage::Format original = img.format();
    if (Is32Bit(original) && (original == wanted || wanted == QImage::Format_Invalid)) {
        fn(img);
        return;
    }
    img.convertTo(wanted == QImage::Format_Invalid ? QImage::Format_ARGB32_Premultiplied : wanted);
    fn(img);
    img.convertTo(original);
}

// The ternary raster operation `code` (bits 16 to 23 of a ROP value) on
// pattern, source and destination words.
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    uint32_t r = 0;
    for (int k = 0; k < 8; ++k) {
        if (!((code >> k) & 1)) continue;
        r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    }
    return r;
}

// A copy rectangle cut to both grids: source and destination origins, size.
struct Cut
{
    int64_t sx = 0, sy = 0, dx = 0, dy = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

Cut CutCopy(int64_t dx, int64_t dy, int64_t w, int64_t h, int64_t sx, int64_t sy, int64_t srcW,
            int64_t srcH, int64_t dstW, int64_t dstH)
{
    Cut c;
    if (w <= 0 || h <= 0) return c;
    const int64_t x0 = std::max({int64_t(0), -sx, -dx});
    const int64_t y0 = std::max({int64_t(0), -sy, -dy});
    const int64_t x1 = std::min({w, srcW - sx, dstW - dx});
    const int64_t y1 = std::min({h, srcH - sy, dstH - dy});
    if (x1 <= x0 || y1 <= y0) return c;
    c.sx = sx + x0;
    c.sy = sy + y0;
    c.dx = dx + x0;
    c.dy = dy + y0;
    c.w = x1 - x0;
    c.h = y1 - y0;
    return c;
}

// Plain copy with a raster operation between grids (top-down coordinates).
void RopCopy(const Grid &src, const Grid &dst, const Cut &c, uint32_t eRop, bool forceOpaque)
{
    const uint8_t code = uint8_t((eRop >> 16) & 0xFF);
    for (int32_t y = 0; y < int32_t(c.h); ++y) {
        const uint32_t *s = src.row(int32_t(c.sy) + y) + c.sx;
        uint32_t *d = dst.row(int32_t(c.dy) + y) + c.dx;
        for (int32_t x = 0; x < int32_t(c.w); ++x) {
            uint32_t v = code == 0xCC ? s[x] : Rop3(code, kWhitePattern, s[x], d[x]);
            if (forceOpaque) v |= 0xFF000000u;
            d[x] = v;
        }
    }
}

// Source-over with premultiplied source colour, per-pixel and constant alpha.
void BlendCopy(const Grid &src, const Grid &dst, const Cut &c, uint8_t constantAlpha, bool forceOpaque)
{
    for (int32_t y = 0; y < int32_t(c.h); ++y) {
        const uint32_t *s = src.row(int32_t(c.sy) + y) + c.sx;
        uint32_t *d = dst.row(int32_t(c.dy) + y) + c.dx;
        BlendRow(s, d, int32_t(c.w), constantAlpha, forceOpaque);
    }
}

QPainter::CompositionMode RopMode(uint8_t code, bool &known)
{
    known = true;
    switch (code) {
    case 0xCC: return QPainter::CompositionMode_Source;
    case 0xEE: return QPainter::RasterOp_SourceOrDestination;
    case 0x88: return QPainter::RasterOp_SourceAndDestination;
    case 0x66: return QPainter::RasterOp_SourceXorDestination;
    case 0x33: return QPainter::RasterOp_NotSource;
    case 0x11: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 0x44: return QPainter::RasterOp_SourceAndNotDestination;
    case 0x55: return QPainter::RasterOp_NotDestination;
    case 0x00: return QPainter::RasterOp_ClearDestination;
    case 0xFF: return QPainter::RasterOp_SetDestination;
    default: known = false; return QPainter::CompositionMode_SourceOver;
    }
}

void PutLE32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void PutLE16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

uint8_t CByte(double v)
{
    return uint8_t(std::clamp(RoundHalfEven(v), 0.0, 255.0));
}

} // namespace

cAlphaDibSection::cAlphaDibSection() = default;

cAlphaDibSection::~cAlphaDibSection() { ClearUp(); }

bool cAlphaDibSection::CreateDIB(int32_t lWidth, int32_t lHeight)
{
    m_width = lWidth;
    m_height = lHeight;
    if (lWidth < 1 || lHeight < 1) return false;
    const int64_t bytes = int64_t(lWidth) * int64_t(lHeight) * 4;
    if (bytes > kMaxDibBytes) return false;
    try {
        m_bits.assign(size_t(bytes), 0);
    } catch (const std::bad_alloc &) {
        m_bits.clear();
        return false;
    }
    return true;
}

bool cAlphaDibSection::Create(int32_t lWidth, int32_t lHeight)
{
    ClearUp();
    if (!CreateDIB(lWidth, lHeight)) {
        m_bits.clear();
        m_bits.shrink_to_fit();
        return false;
    }
    return true;
}

void cAlphaDibSection::ClearUp()
{
    m_bits.clear();
    m_bits.shrink_to_fit();
}

QImage cAlphaDibSection::ExtractHBmp() const
{
    if (m_bits.empty()) return QImage();
    QImage out(Width(), Height(), QImage::Format_RGB32);
    out.fill(0xFF000000u);
    Grid dst = ImageGrid(out);
    const Grid src = SectionGrid(m_bits.data(), Width(), Height());
    RopCopy(src, dst, CutCopy(0, 0, Width(), Height(), 0, 0, Width(), Height(), Width(), Height()),
            kSrcCopy, true);
    return out;
}

void cAlphaDibSection::CreateFromPicture(const QImage &picThis) { CreateFromHBitmap(picThis); }

void cAlphaDibSection::CreateFromHBitmap(const QImage &hBMP)
{
    if (hBMP.isNull()) {
        ClearUp();
        return;
    }
    if (!Create(hBMP.width(), hBMP.height())) return;
    LoadPictureBlt(hBMP.convertToFormat(QImage::Format_RGB32), 0, 0, -1, -1, kSrcCopy);
}

void cAlphaDibSection::LoadPictureBlt(const QImage &src, int32_t lSrcLeft, int32_t lSrcTop,
                                      int32_t lSrcWidth, int32_t lSrcHeight, uint32_t eRop)
{
    if (m_bits.empty() || src.isNull()) return;
    if (lSrcWidth < 0) lSrcWidth = Width();
    if (lSrcHeight < 0) lSrcHeight = Height();
    QImage s = src.format() == QImage::Format_ARGB32 || src.format() == QImage::Format_RGB32
                   ? src
                   : src.convertToFormat(QImage::Format_ARGB32);
    const Grid sg = ImageGrid(s);
    const Grid dg = SectionGrid(m_bits.data(), Width(), Height());
    RopCopy(sg, dg, CutCopy(0, 0, lSrcWidth, lSrcHeight, lSrcLeft, lSrcTop, s.width(), s.height(), Width(), Height()),
            eRop, false);
}

QString cAlphaDibSection::ErrorSource()
{
    QString exe = QStringLiteral("ramifloxia");
    if (QCoreApplication::instance()) {
        const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!base.isEmpty()) exe = base;
    }
    return exe + QStringLiteral(".cDIBSection");
}

bool cAlphaDibSection::SavePicture(const QString &sFileName) const
{
    return WriteBitmapFile(DIBSectionBitsPtr(), sFileName);
}

bool cAlphaDibSection::WriteBitmapFile(const uint8_t *bits, const QString &fileName) const
{
    // Written to a temporary file beside the target and put in its place
    // only when every byte is out, so a failed save never leaves a damaged
    // or half-written picture where an old one stood.
    // Only a regular file or a new name: a device or FIFO is left alone.
    if (rf::CheckWriteTarget(fileName) == rf::WriteTarget::NotRegular)
        throw DibError(17, ErrorSource(), rf::RefusedTargetText(fileName));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        const QString reason = file.errorString();
        throw DibError(17, ErrorSource(), reason);
    }
    const uint32_t w = uint32_t(Width());
    const uint32_t h = uint32_t(Height());
    const uint32_t imageSize = 4 * w * h;

    uint8_t fileHeader[14] = {};
    fileHeader[0] = 'B';
    fileHeader[1] = 'M';
    PutLE32(fileHeader + 2, imageSize + 58);
    PutLE32(fileHeader + 10, 58);

    uint8_t info[44] = {};   // 40-byte info header and the zero colour entry
    PutLE32(info + 0, 40);
    PutLE32(info + 4, w);
    PutLE32(info + 8, h);
    PutLE16(info + 12, 1);
    PutLE16(info + 14, 32);
    PutLE32(info + 16, 0);
    PutLE32(info + 20, imageSize);

    const auto writeFailed = [&file](const void *data, qint64 size) {
        return file.write(static_cast<const char *>(data), size) != size;
    };
    if (writeFailed(fileHeader, sizeof fileHeader) || writeFailed(info, sizeof info)
        || (imageSize > 0 && (bits == nullptr || writeFailed(bits, imageSize)))) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void cAlphaDibSection::PaintPicture(QImage &target, int32_t lDestLeft, int32_t lDestTop,
                                    int32_t lDestWidth, int32_t lDestHeight, int32_t lSrcLeft,
                                    int32_t lSrcTop, uint32_t eRop) const
{
    if (m_bits.empty() || target.isNull()) return;
    if (lDestWidth < 0) lDestWidth = Width();
    if (lDestHeight < 0) lDestHeight = Height();
    const Grid src = SectionGrid(m_bits.data(), Width(), Height());
    On32Bit(target, QImage::Format_Invalid, [&](QImage &img) {
        const Cut c = CutCopy(lDestLeft, lDestTop, lDestWidth, lDestHeight, lSrcLeft, lSrcTop, Width(),
                              Height(), img.width(), img.height());
        if (c.empty()) return;
        const bool opaque = img.format() == QImage::Format_RGB32;
        if (m_useDrawDib)
            RopCopy(src, ImageGrid(img), c, kSrcCopy, true);
        else
            RopCopy(src, ImageGrid(img), c, eRop, opaque);
    });
}

void cAlphaDibSection::PaintPicture(QPainter &target, int32_t lDestLeft, int32_t lDestTop,
                                    int32_t lDestWidth, int32_t lDestHeight, int32_t lSrcLeft,
                                    int32_t lSrcTop, uint32_t eRop) const
{
    if (m_bits.empty() || !target.isActive()) return;
    if (lDestWidth < 0) lDestWidth = Width();
    if (lDestHeight < 0) lDestHeight = Height();
    bool known = true;
    const QPainter::CompositionMode mode =
        m_useDrawDib ? QPainter::CompositionMode_Source : RopMode(uint8_t((eRop >> 16) & 0xFF), known);
    if (!known) return;
    const int64_t big = int64_t(1) << 40;   // the device's extent is not known here
    const Cut c = CutCopy(int64_t(lDestLeft) + big, int64_t(lDestTop) + big, lDestWidth, lDestHeight, lSrcLeft,
                          lSrcTop, Width(), Height(), 2 * big, 2 * big);
    if (c.empty()) return;
    const QImage part = ExtractHBmp().copy(int(c.sx), int(c.sy), int(c.w), int(c.h));
    target.save();
    target.setCompositionMode(mode);
    target.setOpacity(1.0);
    target.drawImage(QPoint(int(c.dx - big), int(c.dy - big)), part);
    target.restore();
}

namespace {

// Fills in a negative width or height and checks that the source rectangle
// lies inside the section, as the platform's blend demands.
bool BlendSource(int32_t secW, int32_t secH, int32_t &w, int32_t &h, int32_t sl, int32_t st)
{
    if (secW <= 0 || secH <= 0) return false;
    if (w < 0) w = secW;
    if (h < 0) h = secH;
    if (w == 0 || h == 0) return false;
    if (sl < 0 || st < 0) return false;
    return int64_t(sl) + w <= secW && int64_t(st) + h <= secH;
}

} // namespace

void cAlphaDibSection::AlphaPaintPicture(QImage &target, int32_t lDestLeft, int32_t lDestTop,
                                         int32_t lDestWidth, int32_t lDestHeight, int32_t lSrcLeft,
                                         int32_t lSrcTop, uint8_t lConstantAlpha) const
{
    if (target.isNull()) return;
    if (!BlendSource(Width(), Height(), lDestWidth, lDestHeight, lSrcLeft, lSrcTop)) return;
    const Grid src = SectionGrid(m_bits.data(), Width(), Height());
    const QImage::Format f = target.format();
    const QImage::Format work =
        f == QImage::Format_RGB32 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    On32Bit(target, work, [&](QImage &img) {
        const Cut c = CutCopy(lDestLeft, lDestTop, lDestWidth, lDestHeight, lSrcLeft, lSrcTop, Width(),
                              Height(), img.width(), img.height());
        if (c.empty()) return;
        BlendCopy(src, ImageGrid(img), c, lConstantAlpha, img.format() == QImage::Format_RGB32);
    });
}

void cAlphaDibSection::AlphaBlendRows(uint8_t *bits, int32_t width, int32_t height, ptrdiff_t stride, bool opaque,
                                      int32_t x, int32_t y, int32_t rowFirst, int32_t rowLast) const
{
    if (m_bits.empty() || !bits)
        return;
    Cut c = CutCopy(x, y, Width(), Height(), 0, 0, Width(), Height(), width, height);
    const int64_t top = std::max<int64_t>(c.dy, rowFirst);
    const int64_t bottom = std::min<int64_t>(c.dy + c.h, rowLast);
    if (c.empty() || bottom <= top)
        return;
    c.sy += top - c.dy;
    c.dy = top;
    c.h = bottom - top;
    const Grid src = SectionGrid(m_bits.data(), Width(), Height());
    BlendCopy(src, Grid{bits, width, height, stride, false}, c, 255, opaque);
}

void cAlphaDibSection::AlphaPaintPicture(cAlphaDibSection &target, int32_t lDestLeft, int32_t lDestTop,
                                         int32_t lDestWidth, int32_t lDestHeight, int32_t lSrcLeft,
                                         int32_t lSrcTop, uint8_t lConstantAlpha) const
{
    if (target.m_bits.empty()) return;
    if (!BlendSource(Width(), Height(), lDestWidth, lDestHeight, lSrcLeft, lSrcTop)) return;
    const Grid src = SectionGrid(m_bits.data(), Width(), Height());
    const Grid dst = SectionGrid(target.m_bits.data(), target.Width(), target.Height());
    const Cut c = CutCopy(lDestLeft, lDestTop, lDestWidth, lDestHeight, lSrcLeft, lSrcTop, Width(), Height(),
                          target.Width(), target.Height());
    if (c.empty()) return;
    BlendCopy(src, dst, c, lConstantAlpha, false);
}

void cAlphaDibSection::AlphaPaintPicture(QPainter &target, int32_t lDestLeft, int32_t lDestTop,
                                         int32_t lDestWidth, int32_t lDestHeight, int32_t lSrcLeft,
                                         int32_t lSrcTop, uint8_t lConstantAlpha) const
{
    PaintOnPainter(target, lDestLeft, lDestTop, lDestWidth, lDestHeight, lSrcLeft, lSrcTop, lConstantAlpha,
                   nullptr);
}

void cAlphaDibSection::AlphaPaintPictureReusing(QPainter &target, int32_t lDestLeft, int32_t lDestTop,
                                                QImage &composed) const
{
    PaintOnPainter(target, lDestLeft, lDestTop, -1, -1, 0, 0, 255, &composed);
}

void cAlphaDibSection::PaintOnPainter(QPainter &target, int32_t lDestLeft, int32_t lDestTop, int32_t lDestWidth,
                                      int32_t lDestHeight, int32_t lSrcLeft, int32_t lSrcTop,
                                      uint8_t lConstantAlpha, QImage *composed) const
{
    if (!target.isActive()) return;
    if (!BlendSource(Width(), Height(), lDestWidth, lDestHeight, lSrcLeft, lSrcTop)) return;
    // A painter drawing straight onto an image (the page) gets our own exact
    // arithmetic, so the page looks the same whichever way it is reached.
    if (target.device() && target.device()->devType() == QInternal::Image && target.transform().isIdentity()
        && !target.hasClipping()) {
        auto *img = dynamic_cast<QImage *>(target.device());
        // Only formats the blend works on in place: the image must not be
        // converted while the painter holds it.
        if (img && (img->format() == QImage::Format_RGB32
                    || img->format() == QImage::Format_ARGB32_Premultiplied)) {
            AlphaPaintPicture(*img, lDestLeft, lDestTop, lDestWidth, lDestHeight, lSrcLeft, lSrcTop,
                              lConstantAlpha);
            return;
        }
    }
    QImage part;
    if (composed && composed->size() == QSize(lDestWidth, lDestHeight)) {
        part = *composed;
    } else {
        part = QImage(lDestWidth, lDestHeight, QImage::Format_ARGB32_Premultiplied);
        const Grid src = SectionGrid(m_bits.data(), Width(), Height());
        for (int32_t y = 0; y < lDestHeight; ++y) {
            const uint32_t *s = src.row(lSrcTop + y) + lSrcLeft;
            uint32_t *d = reinterpret_cast<uint32_t *>(part.scanLine(y));
            for (int32_t x = 0; x < lDestWidth; ++x) {
                // Qt needs colour within alpha; larger colour bytes are cut.
                const uint32_t a = s[x] >> 24;
                const uint32_t r = std::min((s[x] >> 16) & 0xFF, a);
                const uint32_t g = std::min((s[x] >> 8) & 0xFF, a);
                const uint32_t b = std::min(s[x] & 0xFF, a);
                d[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        if (composed)
            *composed = part;
    }
    target.save();
    target.setCompositionMode(QPainter::CompositionMode_SourceOver);
    target.setOpacity(double(lConstantAlpha) / 255.0);
    target.drawImage(QPoint(lDestLeft, lDestTop), part);
    target.restore();
}

int32_t cAlphaDibSection::GetPixel(int32_t x, int32_t y) const
{
    if (m_bits.empty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return -1;
    const uint32_t p = SectionGrid(m_bits.data(), Width(), Height()).row(y)[x];
    return RGBColor(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
}

void cAlphaDibSection::RandomiseBits(bool bGray)
{
    if (m_bits.empty()) return;
    std::mt19937 gen(uint32_t(QTime::currentTime().msecsSinceStartOfDay() / 1000));
    std::uniform_real_distribution<double> rnd(0.0, 1.0);
    const size_t pixels = size_t(Width()) * size_t(Height());
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t *p = m_bits.data() + 4 * i;
        if (bGray) {
            const double level = RoundHalfEven(rnd(gen) * 255.0);
            const uint8_t alpha = CByte(rnd(gen) * 255.0);
            const uint8_t v = CByte(double(alpha) * level / 255.0);
            p[0] = p[1] = p[2] = v;
            p[3] = alpha;
        } else {
            const uint8_t alpha = CByte(rnd(gen) * 255.0);
            for (int c = 0; c < 3; ++c) p[c] = CByte(rnd(gen) * 255.0 * double(alpha) / 255.0);
            p[3] = alpha;
        }
    }
}

void cAlphaDibSection::PreMultiplyAlpha()
{
    const size_t pixels = size_t(Width()) * size_t(Height());
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t *p = m_bits.data() + 4 * i;
        const uint32_t a = p[3];
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(uint32_t(p[c]) * a / 255);
    }
}

bool cAlphaDibSection::AreAllAlphaBytesZero() const
{
    const size_t pixels = size_t(Width()) * size_t(Height());
    for (size_t i = 0; i < pixels; ++i)
        if (m_bits[4 * i + 3] != 0) return false;
    return true;
}

void cAlphaDibSection::SetColourTransparent(int32_t oColor, int32_t lOtherColorAlpha, bool bPreMult)
{
    Key(oColor, 0, lOtherColorAlpha, bPreMult);
}

void cAlphaDibSection::SetColourTransparentTolerance(int32_t oColor, int32_t lTolerance,
                                                     int32_t lOtherColorAlpha, bool bPreMult)
{
    Key(oColor, lTolerance, lOtherColorAlpha, bPreMult);
}

void cAlphaDibSection::Key(int32_t oColor, int32_t lTolerance, int32_t lOtherColorAlpha, bool bPreMult)
{
    const size_t pixels = size_t(Width()) * size_t(Height());
    if (pixels == 0) return;
    uint32_t rgb = 0;
    const bool translated = TranslateColor(oColor, rgb);
    // The key as the low three bytes of a stored pixel word (blue low).
    const uint32_t key24 = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    const int64_t key[3] = {int64_t(key24 & 0xFF), int64_t((key24 >> 8) & 0xFF), int64_t(key24 >> 16)};
    uint32_t *px = reinterpret_cast<uint32_t *>(m_bits.data());
    const auto isKey = [&](uint32_t v) {
        if (!translated) return false;
        if (lTolerance == 0) return (v & 0x00FFFFFFu) == key24;
        for (int c = 0; c < 3; ++c) {
            const int64_t b = (v >> (8 * c)) & 0xFF;
            if (b < key[c] - lTolerance || b > key[c] + lTolerance) return false;
        }
        return true;
    };

    if (lOtherColorAlpha > 255) {
        // An alpha that does not fit a byte: refused before anything changes
        // when some pixel would need it.
        for (size_t i = 0; i < pixels; ++i)
            if (!isKey(px[i])) throw DibError(6, ErrorSource(), QStringLiteral("Overflow"));
    }

    const uint32_t a = lOtherColorAlpha > 0 ? uint32_t(lOtherColorAlpha) : 0;
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t v = px[i];
        if (isKey(v)) {
            v = bPreMult ? 0u : (v & 0x00FFFFFFu);
        } else if (a > 0) {
            if (bPreMult && a != 255) {
                // byte x alpha / 255 rounded to the nearest integer (255 is odd:
                // no halves arise).
                uint32_t out = 0;
                for (int sh = 0; sh < 24; sh += 8) out |= ((((v >> sh) & 0xFF) * a * 2 + 255) / 510) << sh;
                v = out;
            }
            v = (v & 0x00FFFFFFu) | (a << 24);
        } else {
            continue;
        }
        px[i] = v;
    }
}

void cAlphaDibSection::SetAlpha(uint8_t bAlphaSet)
{
    const size_t pixels = size_t(Width()) * size_t(Height());
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t *p = m_bits.data() + 4 * i;
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(uint32_t(p[c]) * bAlphaSet / 255);
        p[3] = bAlphaSet;
    }
}

std::unique_ptr<cAlphaDibSection> cAlphaDibSection::Clone() const
{
    auto out = std::make_unique<cAlphaDibSection>();
    if (!m_bits.empty() && out->Create(Width(), Height()))
        std::memcpy(out->m_bits.data(), m_bits.data(), m_bits.size());
    return out;
}

namespace {

// Blocks of one pixel (the same width): the colour premultiplied, 0 where
// the pixel is transparent; alpha kept.
void PremultiplyPixels(const uint8_t *src, uint8_t *dst, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t *p = src + 4 * i;
        uint8_t *q = dst + 4 * i;
        const uint32_t a = p[3];
        for (int c = 0; c < 3; ++c) q[c] = uint8_t(uint32_t(p[c]) * a / 255);
        q[3] = uint8_t(a);
    }
}

// Whole blocks of bx by by pixels of the W pixels wide `src`, one to each
// pixel of the N by M `dst`: colour premultiplied per pixel and averaged
// over the non-transparent pixels, alpha averaged over the block.
void AverageBlocks(const uint8_t *src, int64_t W, uint8_t *dst, int64_t N, int64_t M, int64_t bx, int64_t by)
{
    for (int64_t v = 0; v < M; ++v) {
        for (int64_t u = 0; u < N; ++u) {
            int64_t sumA = 0, sum[3] = {0, 0, 0}, count = 0;
            for (int64_t y = v * by; y < v * by + by; ++y) {
                for (int64_t x = u * bx; x < u * bx + bx; ++x) {
                    const uint8_t *p = src + (y * W + x) * 4;
                    const int64_t a = p[3];
                    sumA += a;
                    if (a > 0) {
                        for (int c = 0; c < 3; ++c) sum[c] += (int64_t(p[c]) * a) / 255;
                        ++count;
                    }
                }
            }
            uint8_t *q = dst + (v * N + u) * 4;
            if (count > 0)
                for (int c = 0; c < 3; ++c) q[c] = uint8_t(std::min<int64_t>(sum[c] / count, 255));
            q[3] = uint8_t(std::min<int64_t>(sumA / (bx * by), 255));
        }
    }
}

// The area-weighted sums of the W by H `src` scaled to N by M: each source
// pixel spreads over at most two result columns and two result rows by the
// share it covers. `acc` holds four sums a result pixel, in rows of accW.
void SpreadOverArea(const uint8_t *src, int64_t W, int64_t H, int64_t N, int64_t M, int64_t *acc, int64_t accW)
{
    const float s = float(double(N) / double(W));
    const auto add = [&](int64_t col, int64_t row, double weight, const uint8_t *p) {
        int64_t *a = acc + (row * accW + col) * 4;
        for (int c = 0; c < 4; ++c) a[c] = int64_t(RoundHalfEven(weight * double(p[c]) + double(a[c])));
    };

    for (int64_t x = 0; x < W; ++x) {
        const float X = float(double(x * N) / double(W));
        const int64_t b = std::min<int64_t>(int64_t(std::floor(X)), N - 1);
        const bool splitX = double(X) + double(s) > double(b + 1);
        const float wx = splitX ? float(1.0 - (double(X) + double(s) - double(b + 1)) / double(s)) : 1.0f;
        for (int64_t y = 0; y < H; ++y) {
            const uint8_t *p = src + (y * W + x) * 4;
            if (p[3] == 0) continue;
            const float Y = float(double(y * N) / double(W));
            const int64_t c = std::min<int64_t>(int64_t(std::floor(Y)), M - 1);
            const bool splitY = double(Y) + double(s) > double(c + 1);
            if (!splitX && !splitY) {
                int64_t *a = acc + (c * accW + b) * 4;
                for (int ch = 0; ch < 4; ++ch) a[ch] += p[ch];
            } else if (splitX && !splitY) {
                add(b, c, double(wx), p);
                add(b + 1, c, double(float(1.0 - double(wx))), p);
            } else {
                const float wy = float(1.0 - (double(Y) + double(s) - double(c + 1)) / double(s));
                if (!splitX) {
                    add(b, c, double(wy), p);
                    add(b, c + 1, double(float(1.0 - double(wy))), p);
                } else {
                    add(b, c, double(float(double(wx) * double(wy))), p);
                    add(b + 1, c, double(float((1.0 - double(wx)) * double(wy))), p);
                    add(b, c + 1, double(float(double(wx) * (1.0 - double(wy)))), p);
                    add(b + 1, c + 1, double(float((1.0 - double(wx)) * (1.0 - double(wy)))), p);
                }
            }
        }
    }
}

// The N by M result of the sums: each scaled by the share of a source
// pixel's area that a result pixel covers, twice (N / W across and down).
void ScaleSums(const int64_t *acc, int64_t accW, int64_t W, uint8_t *dst, int64_t N, int64_t M)
{
    for (int64_t v = 0; v < M; ++v) {
        for (int64_t u = 0; u < N; ++u) {
            const int64_t *a = acc + (v * accW + u) * 4;
            uint8_t *q = dst + (v * N + u) * 4;
            for (int ch = 0; ch < 4; ++ch) {
                const int64_t val = ((a[ch] * N) / W * N) / W;
                q[ch] = uint8_t(std::clamp<int64_t>(val, 0, 255));
            }
        }
    }
}

} // namespace

std::unique_ptr<cAlphaDibSection> cAlphaDibSection::AlphaResample(int32_t lNewWidth) const
{
    const int64_t W = Width();
    const int64_t H = Height();
    const int64_t N = lNewWidth;
    if (W < 1 || N < 1) throw DibError(11, ErrorSource(), QStringLiteral("Division by zero"));

    const int64_t M = (H * N) / W + (((H * N) % W) != 0 ? 1 : 0);
    auto out = std::make_unique<cAlphaDibSection>();
    if (M > INT32_MAX || !out->Create(int32_t(N), int32_t(M)))
        throw DibError(7, ErrorSource(), QStringLiteral("Out of memory"));

    const uint8_t *src = m_bits.data();
    uint8_t *dst = out->m_bits.data();

    if (H % M == 0 && W % N == 0) {
        const int64_t bx = W / N;
        const int64_t by = H / M;
        if (bx == 1 && by == 1)
            PremultiplyPixels(src, dst, size_t(W) * size_t(H));
        else
            AverageBlocks(src, W, dst, N, M, bx, by);
        return out;
    }

    const int64_t accW = N + 1;
    std::vector<int64_t> acc;
    if (4 * accW * (M + 1) * int64_t(sizeof(int64_t)) > 2 * kMaxDibBytes)
        throw DibError(7, ErrorSource(), QStringLiteral("Out of memory"));
    try {
        acc.assign(size_t(4 * accW * (M + 1)), 0);
    } catch (const std::bad_alloc &) {
        throw DibError(7, ErrorSource(), QStringLiteral("Out of memory"));
    }
    SpreadOverArea(src, W, H, N, M, acc.data(), accW);
    ScaleSums(acc.data(), accW, W, dst, N, M);
    return out;
}

bool cAlphaDibSection::FromQImage(const QImage &image, bool premultiplied)
{
    if (image.isNull()) {
        ClearUp();
        return false;
    }
    if (!Create(image.width(), image.height())) return false;
    QImage s = image.convertToFormat(premultiplied ? QImage::Format_ARGB32_Premultiplied
                                                   : QImage::Format_ARGB32);
    const Grid dst = SectionGrid(m_bits.data(), Width(), Height());
    for (int32_t y = 0; y < Height(); ++y)
        std::memcpy(dst.row(y), s.constScanLine(y), size_t(Width()) * 4);
    return true;
}

QImage cAlphaDibSection::ToQImage(bool premultiplied) const
{
    if (m_bits.empty()) return QImage();
    QImage out(Width(), Height(),
               premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    const Grid src = SectionGrid(m_bits.data(), Width(), Height());
    for (int32_t y = 0; y < Height(); ++y)
        std::memcpy(out.scanLine(y), src.row(y), size_t(Width()) * 4);
    return out;
}

} // namespace rf
