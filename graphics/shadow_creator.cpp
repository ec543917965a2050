/*
 * Turns a source picture into a shadowed one in two stages joined by m_scaled. Writing the source,
 * its key colour or its scale runs PrepareSource at once, which works on a clone and leaves a
 * keyed, resampled, premultiplied copy in m_scaled. CreateShadow then blurs that copy's alpha with
 * the offsets, radius, colour and opacity in force at that moment, lays the copy on top and stores
 * the section in m_result, so a change to those settings shows only after another call. The
 * CopyDCToBitmap functions stand apart and use none of this state.
 */
#include "graphics/shadow_creator.h"

#include "graphics/raster.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace rf {

namespace {

QString CreatorSource(const char *member)
{
    return QStringLiteral("cDIBShadowCreator::%1()").arg(QLatin1String(member));
}

} // namespace

cDIBShadowCreator::cDIBShadowCreator() = default;

int32_t cDIBShadowCreator::TransparentColor() const
{
    // -1 is a marker, not a colour; PrepareSource resolves it by the same top-left pixel rule.
    if (m_transparentColor != -1) return m_transparentColor;
    if (!m_source) return 0xFFFFFF;
    return m_source->GetPixel(0, 0);
}

void cDIBShadowCreator::setTransparentColor(int32_t Value)
{
    m_transparentColor = Value;
    PrepareSource();
}

void cDIBShadowCreator::setMatrixSize(int32_t Value)
{
    m_matrixSize = std::clamp(Value, 0, kMaxMatrixSize);
}

void cDIBShadowCreator::setOpacity(int32_t Value) { m_opacity = std::clamp(Value, 0, 255); }

void cDIBShadowCreator::setDibSource(std::shared_ptr<cAlphaDibSection> cDib)
{
    m_source = std::move(cDib);
    PrepareSource();
}

void cDIBShadowCreator::setSourceScale(int32_t lScale)
{
    // Tested before the store, because PrepareSource divides by m_sourceScale.
    if (lScale <= 0)
        throw DibError(5, CreatorSource("SourceScale"), QStringLiteral("Scale must be greater than 0"));
    m_sourceScale = lScale;
    PrepareSource();
}

void cDIBShadowCreator::PrepareSource()
{
    // Key colour and scale may be written before there is a source; setDibSource applies them
    // later.
    if (!m_source) return;
    const int32_t key = m_transparentColor == -1 ? m_source->GetPixel(0, 0) : m_transparentColor;
    std::unique_ptr<cAlphaDibSection> clone = m_source->Clone();
    clone->SetColourTransparent(key, 255, true);
    // The new width is a whole-number division: 100 pixels at scale 3 give 33. m_scaled is
    // replaced only after the resampling returns, so an exception there leaves the earlier copy in
    // place.
    std::shared_ptr<cAlphaDibSection> scaled = clone->AlphaResample(m_source->Width() / m_sourceScale);
    clone.reset();
    m_scaled = std::move(scaled);
    m_scaled->PreMultiplyAlpha();
}

void cDIBShadowCreator::CreateShadow()
{
    if (!m_scaled)
        throw DibError(91, CreatorSource("CreateShadow"),
                       QStringLiteral("Object variable or With block variable not set"));
    const cAlphaDibSection &P = *m_scaled;
    const int64_t w = P.Width();
    const int64_t h = P.Height();
    const int64_t m = m_matrixSize;
    const int64_t ox = m_offsetX;
    const int64_t oy = m_offsetY;

    int64_t rw = w, rh = h, px = 0, py = 0;
    if (m_resizeToHoldShadow) {
        // With offset 4 and radius 3, a source 100 pixels wide gives 100 + 4 + 6 + 2 = 112. The
        // sums are 64-bit so that they cannot wrap before the INT32_MAX test below.
        rw = w + std::llabs(ox) + 2 * m + 2;
        rh = h + std::llabs(oy) + 2 * m + 2;
        px = ox < 0 ? -ox : 0;
        py = oy < 0 ? -oy : 0;
    }
    auto result = std::make_shared<cAlphaDibSection>();
    if (rw > INT32_MAX || rh > INT32_MAX || !result->Create(int32_t(rw), int32_t(rh)))
        throw DibError(7, CreatorSource("CreateShadow"), QStringLiteral("Out of memory"));

    uint32_t rgb = 0;
    if (!TranslateColor(m_shadowColor, rgb)) rgb = 0;
    const uint32_t Rs = rgb & 0xFF, Gs = (rgb >> 8) & 0xFF, Bs = (rgb >> 16) & 0xFF;

    // Each window's sum S is the exact integer sum of its alpha bytes, but
    // found without visiting the window pixel by pixel: colSum holds, per
    // column of P, the alpha summed over the rows of the current window (the
    // window slides down one row per result row), and pref its running sum
    // along the row, so S is one difference. The cost no longer grows with
    // the blur radius, and memory stays one row of P.
    const uint8_t *pb = P.DIBSectionBitsPtr();
    std::vector<uint32_t> colSum(static_cast<size_t>(w), 0);
    std::vector<uint64_t> pref(size_t(w) + 1, 0);
    // An empty range at first. y0 and y1 never decrease from one result row to the next, so a row
    // of P is added once at most and taken out once at most.
    int64_t curLo = 0, curHi = -1;   // rows of P now in colSum

    // The window of result column x covers P's columns colLo[x]..colHi[x]
    // (none when colLo > colHi).
    std::vector<int64_t> colLo(static_cast<size_t>(rw)), colHi(static_cast<size_t>(rw));
    for (int64_t x = 0; x < rw; ++x) {
        // With offset 4 and radius 3, result column 7 is centred on column 0 of P, and its window
        // -3..3 is cut to 0..3.
        const int64_t cx = x - std::max<int64_t>(ox, 0) - m;
        colLo[size_t(x)] = std::max<int64_t>(cx - m, 0);
        colHi[size_t(x)] = std::min<int64_t>(cx + m, w - 1);
    }

    // The full window size, used even where the window is cut at the edges of P: the part outside
    // counts as transparent, which makes the shadow fade out there.
    const uint64_t cells = uint64_t((2 * m + 1) * (2 * m + 1));
    const uint64_t opacity = uint64_t(m_opacity);
    uint32_t *rb = reinterpret_cast<uint32_t *>(result->DIBSectionBitsPtr());
    for (int64_t y = 0; y < rh; ++y) {
        const int64_t cy = y + std::min<int64_t>(oy, 0) - m;
        const int64_t y0 = std::max<int64_t>(cy - m, 0);
        const int64_t y1 = std::min<int64_t>(cy + m, h - 1);
        if (y0 > y1) continue;   // the window holds no row of P: the pixels stay 0
        while (curHi < y1) {
            ++curHi;
            const uint8_t *r = pb + curHi * w * 4;
            for (int64_t i = 0; i < w; ++i) colSum[size_t(i)] += r[i * 4 + 3];
        }
        while (curLo < y0) {
            const uint8_t *r = pb + curLo * w * 4;
            for (int64_t i = 0; i < w; ++i) colSum[size_t(i)] -= r[i * 4 + 3];
            ++curLo;
        }
        for (int64_t i = 0; i < w; ++i) pref[size_t(i) + 1] = pref[size_t(i)] + colSum[size_t(i)];

        uint32_t *row = rb + y * rw;
        for (int64_t x = 0; x < rw; ++x) {
            const int64_t x0 = colLo[size_t(x)], x1 = colHi[size_t(x)];
            if (x0 > x1) continue;
            const uint64_t S = pref[size_t(x1) + 1] - pref[size_t(x0)];
            // Inside a solid area with radius 3, opacity 128 and a channel of 128: S / cells is
            // 12495 / 49 = 255, a is 128, and the stored channel is 128 * 128 / 255 = 64,
            // premultiplied by a.
            const uint32_t a = uint32_t((opacity * (S / cells)) / 255);
            row[x] = (a << 24) | ((Rs * a / 255) << 16) | ((Gs * a / 255) << 8) | (Bs * a / 255);
        }
    }

    // The source over its shadow.
    const int64_t pw = std::min(w, rw - px);
    const int64_t ph = std::min(h, rh - py);
    if (pw > 0 && ph > 0)
        P.AlphaPaintPicture(*result, int32_t(px), int32_t(py), int32_t(pw), int32_t(ph), 0, 0, 255);
    m_result = std::move(result);
}

QImage CopyDCToBitmap(const QImage &source, int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return QImage();
    // Multiplied in 64 bits, since two large sides would overflow int32_t before the limit is
    // tested.
    if (int64_t(width) * int64_t(height) * 4 > kMaxDibBytes) return QImage();
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull()) return QImage();
    out.fill(0xFF000000u);
    if (!source.isNull()) {
        // The inner block ends the painter before the image is returned.
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect part = QRect(0, 0, width, height).intersected(source.rect());
        p.drawImage(QPoint(0, 0), source.copy(part).convertToFormat(QImage::Format_RGB32));
    }
    return out;
}

QImage CopyDCToBitmap(const QPaintDevice *source, int32_t width, int32_t height)
{
    // A null pointer fails both casts and so ends at the null image.
    if (const auto *img = dynamic_cast<const QImage *>(source)) return CopyDCToBitmap(*img, width, height);
    if (const auto *pix = dynamic_cast<const QPixmap *>(source))
        return CopyDCToBitmap(pix->toImage(), width, height);
    return QImage();
}

} // namespace rf
