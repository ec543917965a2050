/*
 * Checks the shadow creator by building small source sections, running CreateShadow and reading
 * the resulting bytes. The usual order is to set the key colour, hand over the source, which is
 * then prepared with its background transparent, adjust the settings, and create the shadow. Some
 * tests compare hand-computed pixels through Screen, while one compares whole results with
 * Reference, a slow direct version of the same sums. The rest cover refused settings, clamping,
 * the lifetime of earlier results and copying the corner of a page.
 */
#include "graphics/shadow_creator.h"

#include "graphics/raster.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>

using namespace rf;

namespace {

using Bgra = std::array<uint8_t, 4>;

// Pixel at (x, y) counted from the top-left, as a device shows it.
Bgra Screen(const cAlphaDibSection &d, int x, int y)
{
    // Rows are stored bottom-up with four bytes per pixel and no padding, so screen row y is
    // stored row Height - 1 - y.
    const uint8_t *p = d.DIBSectionBitsPtr() + (size_t(d.Height() - 1 - y) * size_t(d.Width()) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A source section: a white picture with a solid block of `colour` (Qt
// colour) in `block`, or wholly that colour when `block` is empty.
std::shared_ptr<cAlphaDibSection> Source(int w, int h, QColor colour, QRect block = QRect())
{
    // A default QRect is null and means no block: the whole picture takes the colour, leaving no
    // white for the key to remove.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(block.isNull() ? colour : QColor(Qt::white));
    if (!block.isNull()) {
        QPainter p(&img);
        p.fillRect(block, colour);
    }
    auto d = std::make_shared<cAlphaDibSection>();
    d->CreateFromHBitmap(img);
    return d;
}

// The shadow exactly as the algorithm reads: every window summed pixel by
// pixel, columns in the outer loop, then the prepared source blended on top.
std::unique_ptr<cAlphaDibSection> Reference(const cAlphaDibSection &P, int m, int ox, int oy, int opacity,
                                            int32_t shadowColour, bool resize)
{
    // P is the prepared source, with transparent background. The enlarged result adds the offset's
    // size, m on each side for the blur and 2 more. A negative offset moves the source right or
    // down, which makes room for the shadow on the left or above.
    const int w = P.Width(), h = P.Height();
    int rw = w, rh = h, px = 0, py = 0;
    if (resize) {
        rw = w + std::abs(ox) + 2 * m + 2;
        rh = h + std::abs(oy) + 2 * m + 2;
        px = ox < 0 ? -ox : 0;
        py = oy < 0 ? -oy : 0;
    }
    auto r = std::make_unique<cAlphaDibSection>();
    EXPECT_TRUE(r->Create(rw, rh));
    int16_t Rs, Gs, Bs;
    SplitRGB(Rs, Gs, Bs, shadowColour);
    const uint8_t *pb = P.DIBSectionBitsPtr();
    uint8_t *rb = r->DIBSectionBitsPtr();
    for (int x = 0; x < rw; ++x) {
        for (int y = 0; y < rh; ++y) {
            // Maps a result pixel back to the centre of its window in the source. The y here
            // counts stored rows from the bottom, which is why the vertical offset enters with the
            // opposite treatment to the horizontal one.
            const int cx = x - std::max(ox, 0) - m;
            const int cy = y + std::min(oy, 0) - m;
            long S = 0;
            // The window is cut to the source, so pixels beyond its edge count as transparent.
            for (int i = std::max(cx - m, 0); i <= std::min(cx + m, w - 1); ++i)
                for (int j = std::max(cy - m, 0); j <= std::min(cy + m, h - 1); ++j)
                    S += pb[(j * w + i) * 4 + 3];
            // The divisor stays the full window area even where the window was cut, which makes
            // the shadow fade at its edges. Each division drops its remainder, so the order
            // matters: one opaque pixel with m = 3 gives 255 / 49 = 5, then 128 x 5 / 255 = 2.
            const long a = (opacity * (S / ((2 * m + 1) * (2 * m + 1)))) / 255;
            uint8_t *q = rb + (y * rw + x) * 4;
            // Colours are stored blue first and already multiplied by alpha, the form the blending
            // step below works on.
            q[0] = uint8_t(Bs * a / 255);
            q[1] = uint8_t(Gs * a / 255);
            q[2] = uint8_t(Rs * a / 255);
            q[3] = uint8_t(a);
        }
    }
    // The source goes on top of the finished shadow. Width and height are limited to what remains
    // of the result after the source's shift.
    P.AlphaPaintPicture(*r, px, py, std::min(w, rw - px), std::min(h, rh - py), 0, 0, 255);
    return r;
}

void ExpectSameBytes(const cAlphaDibSection &a, const cAlphaDibSection &b, const std::string &what)
{
    // The sizes must agree before the bytes are compared, because std::equal reads as many bytes
    // from b as a holds.
    ASSERT_EQ(a.Width(), b.Width()) << what;
    ASSERT_EQ(a.Height(), b.Height()) << what;
    const size_t n = size_t(a.Width()) * size_t(a.Height()) * 4;
    EXPECT_TRUE(std::equal(a.DIBSectionBitsPtr(), a.DIBSectionBitsPtr() + n, b.DIBSectionBitsPtr())) << what;
}

int ErrorNumber(const std::function<void()> &f)
{
    // Returns 0 when nothing was thrown. Only DibError is caught, so another kind of exception
    // still fails the test.
    try {
        f();
    } catch (const DibError &e) {
        return e.number();
    }
    return 0;
}

const Bgra kRed = {0, 0, 255, 255};

} // namespace

TEST(ShadowCreator, Defaults)
{
    cDIBShadowCreator s;
    EXPECT_EQ(s.ShadowColor(), 0x808080);
    EXPECT_EQ(s.TransparentColor(), 0xFFFFFF);
    EXPECT_EQ(s.SourceScale(), 1);
    EXPECT_EQ(s.offsetX(), 4);
    EXPECT_EQ(s.offsetY(), -4);
    EXPECT_EQ(s.MatrixSize(), 3);
    EXPECT_EQ(s.Opacity(), 128);
    EXPECT_TRUE(s.ResizeToHoldShadow());
    EXPECT_EQ(s.DibResult(), nullptr);
    EXPECT_EQ(s.ScaledSourceDib(), nullptr);
}

TEST(ShadowCreator, GeometryOfTheEnlargedResult)
{
    struct Case { int ox, oy; int rw, rh; QPoint src; QRect shadow; };
    // For offsets (4, -4) and blur 3, the width is 10 + 4 + 6 + 2 = 22 and the height 6 + 4 + 6 +
    // 2 = 18. The window touches the source for centres -3 to 12 across, which are result columns
    // 4 to 19, and the shadow is 10 + 6 = 16 wide.
    const Case cases[] = {
        {2, 2, 20, 16, {0, 0}, QRect(2, 4, 16, 12)},
        {4, -4, 22, 18, {0, 4}, QRect(4, 2, 16, 12)},
        {-5, 3, 23, 17, {5, 0}, QRect(0, 5, 16, 12)},
        {-1, -6, 19, 20, {1, 6}, QRect(0, 2, 16, 12)},
    };
    for (const Case &c : cases) {
        cDIBShadowCreator s;
        s.setTransparentColor(0xFFFFFF);
        s.setDibSource(Source(10, 6, Qt::red));
        s.setoffsetX(c.ox);
        s.setoffsetY(c.oy);
        s.CreateShadow();
        const auto r = s.DibResult();
        ASSERT_EQ(r->Width(), c.rw) << c.ox << "," << c.oy;
        ASSERT_EQ(r->Height(), c.rh) << c.ox << "," << c.oy;
        const QRect source(c.src, QSize(10, 6));
        for (int y = 0; y < c.rh; ++y)
            for (int x = 0; x < c.rw; ++x) {
                const Bgra p = Screen(*r, x, y);
                if (source.contains(x, y)) {
                    EXPECT_EQ(p, kRed) << x << "," << y;
                } else {
                    // Outside the source, alpha must be above zero exactly where the window meets
                    // a source pixel. The default opacity keeps even a corner with one such pixel
                    // visible, at alpha 2.
                    EXPECT_EQ(p[3] > 0, c.shadow.contains(x, y)) << x << "," << y << " offsets " << c.ox << "," << c.oy;
                }
            }
    }
}

TEST(ShadowCreator, ShadowValuesInsideAndAtTheOuterCorner)
{
    cDIBShadowCreator s;
    s.setTransparentColor(0xFFFFFF);
    s.setDibSource(Source(20, 20, Qt::red));
    s.CreateShadow();
    const auto r = s.DibResult();
    // 20 + 4 + 6 + 2 = 32 on both sides. Column 21 then looks at source columns 11 to 17, and
    // column 29 only at the last one, 19.
    ASSERT_EQ(r->Width(), 32);
    ASSERT_EQ(r->Height(), 32);
    // Right of the source, where the window lies wholly on it: 255 x 49 / 49
    // = 255; 128 x 255 / 255 = 128; 128 x 128 / 255 = 64.
    EXPECT_EQ(Screen(*r, 21, 10), (Bgra{64, 64, 64, 128}));
    // Outer top-right corner of the shadow: one source pixel in the window.
    EXPECT_EQ(Screen(*r, 29, 2), (Bgra{1, 1, 1, 2}));
    // One step further right or up, the window starts at source column or row 20, past the last
    // one, and the sum is 0.
    EXPECT_EQ(Screen(*r, 30, 2)[3], 0);
    EXPECT_EQ(Screen(*r, 29, 1)[3], 0);
}

TEST(ShadowCreator, MatrixSizeZeroGivesAHardShadow)
{
    cDIBShadowCreator s;
    // A window of one pixel copies the source's alpha without blur, so the shadow ends abruptly:
    // column 13 maps to source column 9, the last, and column 14 to none.
    s.setMatrixSize(0);
    s.setTransparentColor(0xFFFFFF);
    s.setDibSource(Source(10, 6, Qt::red));
    s.setShadowColor(RGBColor(0, 0, 255));   // blue
    s.CreateShadow();
    const auto r = s.DibResult();
    ASSERT_EQ(r->Width(), 16);
    ASSERT_EQ(r->Height(), 12);
    EXPECT_EQ(Screen(*r, 12, 3), (Bgra{128, 0, 0, 128}));   // blue x 128 / 255, alpha 128
    EXPECT_EQ(Screen(*r, 13, 7), (Bgra{128, 0, 0, 128}));
    EXPECT_EQ(Screen(*r, 14, 3)[3], 0);
    EXPECT_EQ(Screen(*r, 12, 8)[3], 0);
    EXPECT_EQ(Screen(*r, 3, 3)[3], 0);
}

TEST(ShadowCreator, AgreesWithTheWindowSummedPixelByPixel)
{
    // A source with a shaped, partly transparent area, shadowed under many
    // settings; the result must match the plain window sums byte for byte.
    QImage img(23, 17, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setBrush(QColor(30, 160, 90));
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 1, 18, 14);
        p.fillRect(15, 10, 8, 7, QColor(200, 20, 20));
    }
    auto src = std::make_shared<cAlphaDibSection>();
    src->CreateFromHBitmap(img);

    struct Case { int m, ox, oy, opacity; int32_t colour; bool resize; int scale; };
    // The cases mix offset signs, no blur, a system colour, reduced sources and the unenlarged
    // result. With blur 30 the window is 61 pixels wide, larger than the whole 23 x 17 picture, so
    // it is cut on both sides at once.
    const Case cases[] = {
        {3, 4, -4, 128, 0x808080, true, 1},   {0, 0, 0, 255, 0x000000, true, 1},
        {1, -7, 9, 200, 0x3366CC, true, 1},   {5, 12, -1, 77, 0xFFFFFF, true, 1},
        {2, 3, 3, 128, 0x808080, false, 1},   {4, -3, -5, 255, int32_t(0x80000010), false, 1},
        {2, 4, -4, 128, 0x808080, true, 2},   {1, 2, 2, 190, 0x102030, true, 3},
        {30, 1, 1, 255, 0x808080, true, 1},
    };
    for (const Case &c : cases) {
        cDIBShadowCreator s;
        s.setTransparentColor(0xFFFFFF);
        s.setSourceScale(c.scale);
        s.setDibSource(src);
        s.setMatrixSize(c.m);
        s.setoffsetX(c.ox);
        s.setoffsetY(c.oy);
        s.setOpacity(c.opacity);
        s.setShadowColor(c.colour);
        s.setResizeToHoldShadow(c.resize);
        s.CreateShadow();
        // The reference starts from the creator's own prepared source, so this test covers the
        // shadow and the blending, not the keying or the reduction.
        const auto ref = Reference(*s.ScaledSourceDib(), c.m, c.ox, c.oy, c.opacity, c.colour, c.resize);
        ExpectSameBytes(*s.DibResult(), *ref,
                        "m " + std::to_string(c.m) + " offsets " + std::to_string(c.ox) + "," +
                            std::to_string(c.oy) + " scale " + std::to_string(c.scale));
    }
}

TEST(ShadowCreator, WithoutResizeTheResultKeepsThePreparedSize)
{
    cDIBShadowCreator s;
    s.setResizeToHoldShadow(false);
    s.setTransparentColor(0xFFFFFF);
    // The block fills the lower left, leaving room above and to the right for a shadow with the
    // default offsets. At (9, 2) the window still covers the block's columns 0 to 5 and its two
    // lowest rows.
    s.setDibSource(Source(12, 8, Qt::red, QRect(0, 4, 6, 4)));
    s.CreateShadow();
    const auto r = s.DibResult();
    ASSERT_EQ(r->Width(), 12);
    ASSERT_EQ(r->Height(), 8);
    EXPECT_EQ(Screen(*r, 0, 4), kRed);
    EXPECT_GT(Screen(*r, 9, 2)[3], 0) << "shadow right of and above the block";
    EXPECT_EQ(Screen(*r, 11, 7)[3], 0) << "would need rows below the picture";
}

TEST(ShadowCreator, PreparedSourceMakesTheBackgroundTransparent)
{
    cDIBShadowCreator s;
    const auto src = Source(8, 4, QColor(10, 20, 30), QRect(2, 1, 3, 2));
    // No key was set, so it is taken from the picture when the source arrives. Key pixels become
    // zero in all four bytes, not merely in alpha.
    s.setDibSource(src);   // key: the top-left pixel, white
    EXPECT_EQ(s.TransparentColor(), 0xFFFFFF);
    const auto p = s.ScaledSourceDib();
    ASSERT_EQ(p->Width(), 8);
    ASSERT_EQ(p->Height(), 4);
    EXPECT_EQ(Screen(*p, 0, 0), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(Screen(*p, 3, 2), (Bgra{30, 20, 10, 255}));
    EXPECT_NE(p, src) << "the source itself is left alone";
    EXPECT_EQ(Screen(*src, 0, 0), (Bgra{255, 255, 255, 255}));

    // SourceScale reduces the prepared source.
    s.setSourceScale(2);
    EXPECT_EQ(s.ScaledSourceDib()->Width(), 4);
    EXPECT_EQ(s.ScaledSourceDib()->Height(), 2);
}

TEST(ShadowCreator, TransparentColorSetBeforeTheSourceIsUsedWhenItArrives)
{
    cDIBShadowCreator s;
    // A key set beforehand takes precedence over the top-left pixel, so the white surround stays
    // opaque here and the block disappears.
    s.setTransparentColor(RGBColor(10, 20, 30));
    EXPECT_EQ(s.ScaledSourceDib(), nullptr) << "nothing to prepare yet";
    EXPECT_EQ(s.TransparentColor(), RGBColor(10, 20, 30));
    s.setDibSource(Source(8, 4, QColor(10, 20, 30), QRect(2, 1, 3, 2)));
    const auto p = s.ScaledSourceDib();
    EXPECT_EQ(Screen(*p, 3, 2)[3], 0) << "the block is the key now";
    EXPECT_EQ(Screen(*p, 0, 0), (Bgra{255, 255, 255, 255}));
}

TEST(ShadowCreator, SourceScaleBelowOneIsRefusedUnchanged)
{
    cDIBShadowCreator s;
    s.setDibSource(Source(8, 4, Qt::red));
    const auto before = s.ScaledSourceDib();
    for (int bad : {0, -3}) {
        EXPECT_EQ(ErrorNumber([&] { s.setSourceScale(bad); }), 5);
        EXPECT_EQ(s.SourceScale(), 1);
        // Comparing the pointers shows that a refused scale does not even rebuild the prepared
        // source.
        EXPECT_EQ(s.ScaledSourceDib(), before);
    }
    try {
        s.setSourceScale(0);
    } catch (const DibError &e) {
        // The loop above has already shown that 0 is refused, so this block only needs to read the
        // message.
        EXPECT_EQ(e.description(), QStringLiteral("Scale must be greater than 0"));
    }
    // Wider than the source: the prepared width would be 0.
    EXPECT_EQ(ErrorNumber([&] { s.setSourceScale(9); }), 11);
    // 8 / 9 is 0 in whole pixels. The scale is positive but leaves no picture, which is reported
    // under a different number, and the earlier prepared source must survive.
    EXPECT_EQ(s.ScaledSourceDib(), before);
}

TEST(ShadowCreator, CreateShadowNeedsASource)
{
    cDIBShadowCreator s;
    // Without a source the call fails with 91 and leaves no half-made result behind.
    EXPECT_EQ(ErrorNumber([&] { s.CreateShadow(); }), 91);
    EXPECT_EQ(s.DibResult(), nullptr);
}

TEST(ShadowCreator, OpacityAndBlurAreClampedToUsableRanges)
{
    struct Case { int32_t in, opacity, matrix; };
    // Opacity is limited to 0..255 and blur to 0..64, without an error, so a caller reading the
    // setting back may get another value than it wrote.
    const Case cases[] = {{-5, 0, 0}, {0, 0, 0}, {64, 64, 64}, {255, 255, 64}, {1000, 255, 64},
                          {std::numeric_limits<int32_t>::max(), 255, 64}};
    for (const Case &c : cases) {
        cDIBShadowCreator s;
        s.setOpacity(c.in);
        s.setMatrixSize(c.in);
        EXPECT_EQ(s.Opacity(), c.opacity) << c.in;
        EXPECT_EQ(s.MatrixSize(), c.matrix) << c.in;
    }
    // A document's out-of-range opacity gives full strength, not an overflow.
    cDIBShadowCreator s;
    s.setTransparentColor(0xFFFFFF);
    s.setDibSource(Source(10, 6, Qt::red));
    s.setMatrixSize(0);
    s.setOpacity(700);
    s.setShadowColor(0);
    s.CreateShadow();
    // Opacity 700 counts as 255: 255 x 255 / 255 = 255, a fully opaque black shadow pixel.
    EXPECT_EQ(Screen(*s.DibResult(), 12, 3), (Bgra{0, 0, 0, 255}));
}

TEST(ShadowCreator, OversizedResultIsRefusedAndEarlierResultsStay)
{
    cDIBShadowCreator s;
    s.setTransparentColor(0xFFFFFF);
    s.setDibSource(Source(10, 6, Qt::red));
    s.CreateShadow();
    const auto first = s.DibResult();
    // The width 2000000018 still fits an int, but at 18 rows of four bytes a pixel the result
    // would need about 144 GB. It must be refused before the previous result is replaced.
    s.setoffsetX(2000000000);
    EXPECT_EQ(ErrorNumber([&] { s.CreateShadow(); }), 7);
    EXPECT_EQ(s.DibResult(), first);
    s.setoffsetX(4);
    s.setOpacity(255);
    s.CreateShadow();
    // A successful call makes a new section instead of redrawing the old one, so callers may keep
    // a result while settings change.
    EXPECT_NE(s.DibResult(), first);
    EXPECT_EQ(first->Width(), 22) << "a result read earlier stays valid";
    EXPECT_EQ(Screen(*first, 21, 10)[3], 0);
}

TEST(ShadowCreator, CopyDCToBitmapTakesTheTopLeftPixels)
{
    QImage page(6, 4, QImage::Format_ARGB32_Premultiplied);
    page.fill(qRgb(9, 8, 7));
    page.setPixel(1, 2, qRgb(200, 100, 50));
    const QImage b = CopyDCToBitmap(page, 3, 5);
    ASSERT_EQ(b.size(), QSize(3, 5));
    EXPECT_EQ(b.format(), QImage::Format_RGB32);
    EXPECT_EQ(b.pixel(1, 2), qRgb(200, 100, 50));
    EXPECT_EQ(b.pixel(0, 0), qRgb(9, 8, 7));
    // The request is 3 x 5 but the page has only four rows; the missing row is black.
    EXPECT_EQ(b.pixel(2, 4), qRgb(0, 0, 0)) << "below the source";
    // An empty size gives a null image, as does a null device below, so callers need to test
    // isNull before using the copy.
    EXPECT_TRUE(CopyDCToBitmap(page, 0, 3).isNull());
    const QPaintDevice *dev = &page;
    EXPECT_EQ(CopyDCToBitmap(dev, 3, 5), b);
    EXPECT_TRUE(CopyDCToBitmap(static_cast<const QPaintDevice *>(nullptr), 3, 3).isNull());
}
