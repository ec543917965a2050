/*
 * Exercises cAlphaDibSection, a 32-bit picture buffer stored as blue, green, red, alpha with the
 * bottom row first, by running an operation on a small section and comparing exact bytes. The
 * helpers in the unnamed namespace address memory rows directly, while GetPixel, Qt images and
 * painting calls count rows from the top, so a test that mixes the two has to flip y. Expected
 * bytes are worked out by hand and pin the rounding as well as the result. Bad sizes show up as
 * false from Create, other refusals as a DibError with a number. The saving tests share a
 * temporary folder through a fixture and read the files back as raw bytes, through Qt and through
 * ImageMagick.
 */
#include "graphics/alpha_dib.h"

#include "graphics/raster.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <vector>

using namespace rf;

namespace {

using Bgra = std::array<uint8_t, 4>;   // blue, green, red, alpha as stored

// Pixel at column x, memory row y (row 0 is the bottom row).
Bgra At(const cAlphaDibSection &d, int x, int y)
{
    // Nothing checks x and y here: they must lie inside a created section, since an empty one has
    // a null bits pointer.
    const uint8_t *p = d.DIBSectionBitsPtr() + size_t(y) * size_t(d.BytesPerScanline()) + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Stores the four bytes exactly as given, without premultiplying, so a test can plant colours that
// are larger than their alpha.
void Put(cAlphaDibSection &d, int x, int y, Bgra v)
{
    uint8_t *p = d.DIBSectionBitsPtr() + size_t(y) * size_t(d.BytesPerScanline()) + size_t(x) * 4;
    std::memcpy(p, v.data(), 4);
}

void Fill(cAlphaDibSection &d, Bgra v)
{
    // On an empty section both sizes are 0, so the loops do nothing and the null bits pointer is
    // not touched.
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x) Put(d, x, y, v);
}

// The check is EXPECT_TRUE because the ASSERT macros return without a value and cannot be used in
// a function that returns one. If Create fails, the failure is reported and the caller goes on
// with the section as Create left it.
std::unique_ptr<cAlphaDibSection> Make(int w, int h, Bgra v)
{
    auto d = std::make_unique<cAlphaDibSection>();
    EXPECT_TRUE(d->Create(w, h));
    Fill(*d, v);
    return d;
}

} // namespace

TEST(AlphaDibLayout, CreateGivesBlankBottomUpSection)
{
    cAlphaDibSection d;
    EXPECT_EQ(d.Width(), 0);
    EXPECT_EQ(d.DIBSectionBitsPtr(), nullptr);
    ASSERT_TRUE(d.Create(3, 2));
    EXPECT_EQ(d.Width(), 3);
    EXPECT_EQ(d.Height(), 2);
    // 3 pixels x 4 bytes = 12. Rows of 32-bit pixels end on a 4-byte boundary by themselves, so
    // there is no padding to count.
    EXPECT_EQ(d.BytesPerScanline(), 12);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(At(d, x, y), (Bgra{0, 0, 0, 0}));

    // Memory row 0 is the bottom row: what Qt sees at its top is the last row.
    Put(d, 0, 1, {1, 2, 3, 255});   // top-left on screen
    Put(d, 2, 0, {4, 5, 6, 128});   // bottom-right on screen
    // GetPixel takes screen coordinates: y 0 in a section 2 high is memory row 2 - 1 - 0 = 1. The
    // stored bytes 1, 2, 3 are blue, green, red, so the colour reads back as red 3, green 2, blue
    // 1, without the alpha.
    EXPECT_EQ(d.GetPixel(0, 0), RGBColor(3, 2, 1));
    EXPECT_EQ(d.GetPixel(2, 1), RGBColor(6, 5, 4));
    // Column 3 is one past the last. The answer -1 cannot be mistaken for a colour, because
    // RGBColor values built from three bytes are not negative.
    EXPECT_EQ(d.GetPixel(3, 0), -1);
    const QImage img = d.ToQImage();
    EXPECT_EQ(img.format(), QImage::Format_ARGB32);
    EXPECT_EQ(img.pixel(0, 0), qRgba(3, 2, 1, 255));
    EXPECT_EQ(img.pixel(2, 1), qRgba(6, 5, 4, 128));

    // The way back from Qt has to flip the rows again and keep alpha 128 with its colour unscaled,
    // or these bytes would not return to the memory rows they came from.
    cAlphaDibSection back;
    ASSERT_TRUE(back.FromQImage(img));
    EXPECT_EQ(At(back, 0, 1), (Bgra{1, 2, 3, 255}));
    EXPECT_EQ(At(back, 2, 0), (Bgra{4, 5, 6, 128}));
}

TEST(AlphaDibLayout, FailedCreateAndClearUpLeaveAnEmptyObject)
{
    cAlphaDibSection d;
    // Unusable sizes are answered with false, not with a DibError. The last one would need 100000
    // x 100000 x 4 = 40,000,000,000 bytes.
    EXPECT_FALSE(d.Create(0, 5));
    EXPECT_FALSE(d.Create(5, -1));
    EXPECT_FALSE(d.Create(100000, 100000));   // beyond the size limit
    EXPECT_EQ(d.Width(), 0);
    EXPECT_EQ(d.DIBSectionBitsPtr(), nullptr);
    ASSERT_TRUE(d.Create(4, 4));
    d.ClearUp();
    EXPECT_EQ(d.Width(), 0);
    EXPECT_EQ(d.Height(), 0);
    // Pixel members on an empty object do nothing and raise nothing.
    d.SetColourTransparent(0xFFFFFF, 255, true);
    // An alpha of 300 does not fit in a byte, but with no pixels there is none that would have to
    // receive it, so no error is due.
    d.SetColourTransparent(0xFFFFFF, 300, true);
    d.PreMultiplyAlpha();
    d.SetAlpha(9);
    d.RandomiseBits(true);
    // True for want of a counterexample: no pixel has a non-zero alpha because there are no
    // pixels. Code that takes this answer as a sign of a picture without alpha must check the size
    // as well.
    EXPECT_TRUE(d.AreAllAlphaBytesZero());
    // Clone of an empty section still returns an object, itself empty, so the result can be used
    // without a null check.
    EXPECT_EQ(d.Clone()->Width(), 0);
    EXPECT_TRUE(d.ExtractHBmp().isNull());
}

TEST(AlphaDibFromBitmap, DevicePictureIsCopiedOpaque)
{
    QImage bmp(3, 2, QImage::Format_ARGB32);
    bmp.fill(qRgba(10, 20, 30, 255));
    bmp.setPixel(1, 0, qRgba(200, 100, 50, 255));
    cAlphaDibSection d;
    d.CreateFromHBitmap(bmp);
    ASSERT_EQ(d.Width(), 3);
    // Screen pixel (1, 0) lands in memory row 2 - 1 - 0 = 1, with red 200, green 100, blue 50
    // stored in reverse order.
    EXPECT_EQ(At(d, 1, 1), (Bgra{50, 100, 200, 255}));   // top row is the last memory row
    EXPECT_EQ(At(d, 0, 0), (Bgra{30, 20, 10, 255}));
    const QImage back = d.ExtractHBmp();
    // The extracted picture is RGB32 and so carries no alpha, unlike ToQImage, which gives ARGB32.
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    EXPECT_EQ(back.pixel(1, 0), qRgb(200, 100, 50));

    // The section still holds the 3 x 2 picture here, so a null picture has to empty it rather
    // than leave the old contents in place.
    d.CreateFromPicture(QImage());
    EXPECT_EQ(d.Width(), 0);
}

TEST(AlphaDibPixels, PreMultiplyAlphaTruncates)
{
    auto d = Make(2, 1, {255, 2, 77, 128});
    Put(*d, 1, 0, {2, 255, 0, 200});
    d->PreMultiplyAlpha();
    // Each colour becomes colour x alpha / 255 with the fraction dropped: 2 x 128 / 255 = 1.004
    // gives 1, and 77 x 128 / 255 = 38.65 gives 38 where rounding would give 39.
    EXPECT_EQ(At(*d, 0, 0), (Bgra{128, 1, 38, 128}));
    // 2 x 200 / 255 = 1.57 gives 1. SetColourTransparent rounds the same product to 2, so the two
    // methods are not interchangeable to the byte.
    EXPECT_EQ(At(*d, 1, 0), (Bgra{1, 200, 0, 200}));
}

TEST(AlphaDibPixels, SetColourTransparentVariants)
{
    // Key colour red (0x0000FF with red in the low byte); stored as B, G, R.
    const int32_t red = RGBColor(255, 0, 0);
    // The key pixel carries alpha 77 although the key colour has no alpha part, which shows that
    // matching looks at the three colour bytes alone.
    const Bgra key = {0, 0, 255, 77};
    const Bgra other = {2, 100, 50, 200};
    struct Case { int32_t alpha; bool premult; Bgra keyOut, otherOut; };
    // Alpha -1 and 0 change just the key pixels; a positive alpha is also written to the others.
    // With premult the key pixel is cleared to four zeros, without it the red stays and its alpha
    // alone drops to 0.
    const Case cases[] = {
        {-1, false, {0, 0, 255, 0}, other},              // others untouched
        {0, true, {0, 0, 0, 0}, other},                  // others untouched
        {255, true, {0, 0, 0, 0}, {2, 100, 50, 255}},   // colour x 255 / 255 unchanged
        {255, false, {0, 0, 255, 0}, {2, 100, 50, 255}},
        {128, true, {0, 0, 0, 0}, {1, 50, 25, 128}},     // 1.004 -> 1, 50.2 -> 50, 25.1 -> 25
        {200, true, {0, 0, 0, 0}, {2, 78, 39, 200}},     // 1.57 -> 2 (rounds), 78.4, 39.2
    };
    for (const Case &c : cases) {
        // The call changes the pixels in place, so each case starts from a fresh section.
        auto d = Make(2, 1, key);
        Put(*d, 1, 0, other);
        d->SetColourTransparent(red, c.alpha, c.premult);
        EXPECT_EQ(At(*d, 0, 0), c.keyOut) << c.alpha << " " << c.premult;
        EXPECT_EQ(At(*d, 1, 0), c.otherOut) << c.alpha << " " << c.premult;
    }
}

TEST(AlphaDibPixels, KeyingWithAlphaAboveAByteIsRefusedUntouched)
{
    // The key pixel comes first in memory and the one that needs the alpha second, so a loop that
    // writes as it goes would have altered the first before reaching the refusal.
    auto d = Make(2, 1, {0, 0, 255, 7});
    Put(*d, 1, 0, {1, 1, 1, 9});
    try {
        d->SetColourTransparent(RGBColor(255, 0, 0), 256, true);
        // FAIL returns from the test at once, so the bytes further down are compared only after
        // the error has been caught.
        FAIL() << "no error";
    } catch (const DibError &e) {
        EXPECT_EQ(e.number(), 6);
    }
    // Alpha 7 is still there: a refused call leaves even the matching pixel as it was.
    EXPECT_EQ(At(*d, 0, 0), (Bgra{0, 0, 255, 7}));
    EXPECT_EQ(At(*d, 1, 0), (Bgra{1, 1, 1, 9}));
    // Every pixel the key: no pixel needs the alpha, nothing to refuse.
    auto k = Make(2, 1, {0, 0, 255, 7});
    EXPECT_NO_THROW(k->SetColourTransparent(RGBColor(255, 0, 0), 256, true));
    EXPECT_EQ(At(*k, 1, 0), (Bgra{0, 0, 0, 0}));
}

TEST(AlphaDibPixels, ToleranceKeysANeighbourhoodInclusive)
{
    // With tolerance 5 around 100 each channel may run from 95 to 105, both ends included; 94 and
    // 106 fall outside. The channels are judged one by one: 95, 105, 100 is keyed although its
    // differences add up to 10.
    const int32_t key = RGBColor(100, 100, 100);
    struct Case { Bgra px; bool keyed; };
    const Case cases[] = {
        {{100, 100, 100, 255}, true}, {{95, 105, 100, 255}, true}, {{94, 100, 100, 255}, false},
        {{100, 100, 106, 255}, false}, {{105, 95, 95, 255}, true},
    };
    for (const Case &c : cases) {
        auto d = Make(1, 1, c.px);
        // Alpha 255 without premultiplying leaves unmatched pixels at 255, so the fourth byte
        // alone tells whether the pixel was keyed.
        d->SetColourTransparentTolerance(key, 5, 255, false);
        EXPECT_EQ(At(*d, 0, 0)[3], c.keyed ? 0 : 255) << int(c.px[0]) << "," << int(c.px[1]) << "," << int(c.px[2]);
    }
    // A colour number that does not translate keys nothing.
    auto d = Make(1, 1, {0, 0, 0, 255});
    // With alpha -1 unmatched pixels keep their bytes. The pixel is black, so a failed translation
    // that fell back to colour 0 would key it and show up as alpha 0.
    d->SetColourTransparent(int32_t(0x80000063), -1);
    EXPECT_EQ(At(*d, 0, 0)[3], 255);
}

TEST(AlphaDibPixels, SetAlphaAndAlphaScan)
{
    auto d = Make(2, 2, {255, 128, 3, 0});
    EXPECT_TRUE(d->AreAllAlphaBytesZero());
    // An alpha of 1 in the last pixel in memory is the hardest one to find: the scan has to reach
    // the end and must not treat small values as zero.
    Put(*d, 1, 1, {255, 128, 3, 1});
    EXPECT_FALSE(d->AreAllAlphaBytesZero());
    d->SetAlpha(100);
    // SetAlpha replaces the old alpha of 0 and scales the colours to the new one: 255 becomes 100,
    // 128 x 100 / 255 = 50.2 becomes 50, and 3 x 100 / 255 = 1.18 becomes 1.
    EXPECT_EQ(At(*d, 0, 0), (Bgra{100, 50, 1, 100}));
}

TEST(AlphaDibPixels, RandomiseBitsIsPremultiplied)
{
    // No exact bytes are expected, just relations that must hold whatever values come out: no
    // colour above its alpha, and equal channels when gray is asked for.
    for (bool gray : {false, true}) {
        auto d = Make(32, 32, {0, 0, 0, 0});
        d->RandomiseBits(gray);
        EXPECT_FALSE(d->AreAllAlphaBytesZero());
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const Bgra p = At(*d, x, y);
                EXPECT_LE(p[0], p[3]);
                EXPECT_LE(p[1], p[3]);
                EXPECT_LE(p[2], p[3]);
                if (gray) {
                    EXPECT_EQ(p[0], p[1]);
                    EXPECT_EQ(p[1], p[2]);
                }
            }
    }
}

TEST(AlphaDibClone, CopiesBytesIntoAnIndependentSection)
{
    auto d = Make(3, 2, {1, 2, 3, 4});
    Put(*d, 2, 1, {9, 8, 7, 6});
    // The switch is turned on in the source so that the false found in the clone means something:
    // Clone carries over the pixels but not the drawing switch.
    d->setUseDrawDib(true);
    auto c = d->Clone();
    ASSERT_EQ(c->Width(), 3);
    ASSERT_EQ(c->Height(), 2);
    // 3 x 2 pixels x 4 bytes = 24 bytes, the whole of the section.
    EXPECT_EQ(std::memcmp(c->DIBSectionBitsPtr(), d->DIBSectionBitsPtr(), 24), 0);
    EXPECT_FALSE(c->UseDrawDib());
    // Writing to the clone must not reach the source, which it would if both shared one block of
    // memory.
    Put(*c, 0, 0, {0, 0, 0, 0});
    EXPECT_EQ(At(*d, 0, 0), (Bgra{1, 2, 3, 4}));
}

TEST(AlphaDibResample, WholeBlockPath)
{
    // 2 x 2 opaque (blue 200, green 100, red 50) to width 1.
    auto d = Make(2, 2, {200, 100, 50, 255});
    auto r = d->AlphaResample(1);
    ASSERT_EQ(r->Width(), 1);
    ASSERT_EQ(r->Height(), 1);
    EXPECT_EQ(At(*r, 0, 0), (Bgra{200, 100, 50, 255}));

    // One column opaque white, the other fully transparent.
    auto h = Make(2, 2, {255, 255, 255, 255});
    Put(*h, 1, 0, {0, 0, 0, 0});
    Put(*h, 1, 1, {0, 0, 0, 0});
    r = h->AlphaResample(1);
    // The colour is averaged over the two visible pixels and stays 255, while the alpha is
    // averaged over all four: 510 / 4 = 127.5, cut to 127. The colour bytes may therefore exceed
    // the alpha in a result of this path.
    EXPECT_EQ(At(*r, 0, 0), (Bgra{255, 255, 255, 127}));

    // Same width: alpha kept, colour premultiplied, transparent colour 0.
    auto s = Make(2, 1, {255, 100, 2, 128});
    Put(*s, 1, 0, {90, 90, 90, 0});
    r = s->AlphaResample(2);
    ASSERT_EQ(r->Width(), 2);
    ASSERT_EQ(r->Height(), 1);
    // No pixels are merged at equal width, yet the colours are still scaled by alpha and cut: 100
    // x 128 / 255 = 50.2 gives 50. Calling this with the present width is not a plain copy.
    EXPECT_EQ(At(*r, 0, 0), (Bgra{128, 50, 1, 128}));
    EXPECT_EQ(At(*r, 1, 0), (Bgra{0, 0, 0, 0}));

    // The colour is averaged over the visible pixels only.
    auto m = Make(2, 2, {0, 0, 0, 0});
    Put(*m, 0, 0, {255, 0, 0, 255});
    // Red 255 at alpha 51 counts as 51 because each pixel is premultiplied before the averaging.
    // Half of 51 is 25.5, cut to 25.
    Put(*m, 1, 1, {0, 0, 255, 51});
    r = m->AlphaResample(1);
    EXPECT_EQ(At(*r, 0, 0), (Bgra{127, 0, 25, 76}));   // (255 + 0) / 2, (0 + 51) / 2, 306 / 4
}

TEST(AlphaDibResample, HeightFollowsTheWidthRoundedUp)
{
    // w and h are the old size, n the new width and m the expected height, h x n / w rounded up: 3
    // x 4 / 10 = 1.2 gives 2, 5 x 3 / 7 = 2.14 gives 3, while 10 x 5 / 10 is exactly 5. Rounding
    // up keeps a flat picture from ending with height 0.
    struct Case { int w, h, n, m; };
    const Case cases[] = {{10, 3, 4, 2}, {10, 10, 5, 5}, {3, 1, 2, 1}, {7, 5, 3, 3}, {4, 4, 8, 8}};
    for (const Case &c : cases) {
        auto d = Make(c.w, c.h, {255, 255, 255, 255});
        auto r = d->AlphaResample(c.n);
        EXPECT_EQ(r->Width(), c.n);
        EXPECT_EQ(r->Height(), c.m) << c.w << "x" << c.h << " to " << c.n;
    }
}

TEST(AlphaDibResample, FractionalPathWorkedExample)
{
    auto d = Make(3, 1, {255, 255, 255, 255});
    auto r = d->AlphaResample(2);
    ASSERT_EQ(r->Width(), 2);
    ASSERT_EQ(r->Height(), 1);
    // White comes out near 170 = 255 x 2 / 3 rather than 255, which fits a new pixel that spans
    // 1.5 source rows where one exists. The two pixels differ by one step, so the expected bytes
    // are not symmetrical.
    EXPECT_EQ(At(*r, 0, 0), (Bgra{169, 169, 169, 169}));
    EXPECT_EQ(At(*r, 1, 0), (Bgra{170, 170, 170, 170}));
    // The source is not changed.
    EXPECT_EQ(At(*d, 2, 0), (Bgra{255, 255, 255, 255}));
}

TEST(AlphaDibResample, FractionalPathStaysWithinBytesOnLargeReductions)
{
    // Each of the four result pixels gathers about 2500 x 2500 opaque white
    // pixels: accumulator x new width passes the 32-bit range, which raised
    // an overflow; the average must come out white.
    auto d = Make(5001, 5001, {255, 255, 255, 255});
    // One result pixel gathers about 2500.5 x 2500.5 x 255 = 1,594,387,563, which still fits in a
    // signed 32-bit integer. Multiplied by the new width 2 it is about 3,188,775,000, past the
    // limit of 2,147,483,647.
    auto r = d->AlphaResample(2);
    ASSERT_EQ(r->Width(), 2);
    ASSERT_EQ(r->Height(), 2);
    // The innermost loop covers the alpha byte as well as the colours, and accepts 254 so that a
    // fraction cut off does not fail the test.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (uint8_t b : At(*r, x, y)) EXPECT_GE(b, 254) << x << "," << y;
}

TEST(AlphaDibResample, ZeroWidthsAreDivisionByZero)
{
    cAlphaDibSection empty;
    auto d = Make(4, 4, {1, 1, 1, 1});
    struct Case { const cAlphaDibSection *src; int32_t n; const char *what; };
    // An empty source, a new width of 0 and a negative width all end in the same DibError 11, so a
    // caller cannot tell them apart by number.
    const Case cases[] = {{&empty, 2, "empty source"}, {d.get(), 0, "new width 0"}, {d.get(), -3, "negative width"}};
    for (const Case &c : cases) {
        try {
            (void)c.src->AlphaResample(c.n);
            // ADD_FAILURE records the failure without leaving the function, so the remaining cases
            // still run.
            ADD_FAILURE() << "no error: " << c.what;
        } catch (const DibError &e) {
            EXPECT_EQ(e.number(), 11) << c.what;
        }
    }
}

TEST(AlphaDibPaint, AlphaPaintPictureBlendsPremultipliedSourceOver)
{
    // Source 2 x 1: half-transparent premultiplied red, then opaque green.
    auto src = Make(2, 1, {0, 0, 128, 128});
    // Opaque green replaces whatever lies under it, since the page's share is 1 - 255/255 = 0.
    Put(*src, 1, 0, {0, 255, 0, 255});
    QImage page(4, 3, QImage::Format_RGB32);
    page.fill(qRgb(0, 0, 200));   // blue page
    src->AlphaPaintPicture(page, 1, 1);
    // 128 + (1 - 128/255) x 0 for red; blue 200 x 127/255 = 99.6 -> 100.
    EXPECT_EQ(page.pixel(1, 1), qRgb(128, 0, 100));
    EXPECT_EQ(page.pixel(2, 1), qRgb(0, 255, 0));
    // The pixels to the left and above show that nothing is painted outside the 2 x 1 target.
    EXPECT_EQ(page.pixel(0, 1), qRgb(0, 0, 200));
    EXPECT_EQ(page.pixel(1, 0), qRgb(0, 0, 200));

    // Constant alpha 51 (k = 0.2): opaque green becomes 51 over 80 % blue.
    QImage faded(2, 1, QImage::Format_RGB32);
    faded.fill(qRgb(0, 0, 200));
    // The two -1 values take the section's own width and height. The last argument scales the
    // source's colour and alpha together, so 255 x 51/255 = 51 of green lies over 200 x 0.8 = 160
    // of blue.
    src->AlphaPaintPicture(faded, 0, 0, -1, -1, 0, 0, 51);
    EXPECT_EQ(faded.pixel(1, 0), qRgb(0, 51, 160));

    // Through a painter on the page image: the same arithmetic.
    QImage viaPainter(4, 3, QImage::Format_RGB32);
    viaPainter.fill(qRgb(0, 0, 200));
    {
        // The inner block ends the painter before the image is compared, so that its drawing is
        // complete by then.
        QPainter p(&viaPainter);
        src->AlphaPaintPicture(p, 1, 1);
    }
    EXPECT_EQ(viaPainter, page);

    // Where Qt composes (a clipped painter here, a printer in use) the result
    // lands within a step of rounding.
    viaPainter.fill(qRgb(0, 0, 200));
    {
        QPainter p(&viaPainter);
        // The clip covers the whole page, so it cuts nothing off: it changes how the picture is
        // composed, not which pixels are painted.
        p.setClipRect(0, 0, 4, 3);
        src->AlphaPaintPicture(p, 1, 1);
    }
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) {
            const QRgb a = page.pixel(x, y), b = viaPainter.pixel(x, y);
            EXPECT_NEAR(qRed(a), qRed(b), 1);
            EXPECT_NEAR(qGreen(a), qGreen(b), 1);
            EXPECT_NEAR(qBlue(a), qBlue(b), 1);
        }
}

// Guards the page's shadows blended in bands of rows on threads side by
// side: whatever the bands, the page comes out as blending the sections one
// after another, overlapping each other, the bands' edges and the page's.
TEST(AlphaDibPaint, BlendingInBandsOfRowsIsTheWholeBlend)
{
    std::vector<std::unique_ptr<cAlphaDibSection>> sections;
    // The second place hangs over the page's top left corner, the third over its right side and
    // the last over its bottom right: 15 x 15 pixels at (28, 24) on a page of 31 x 29.
    const QPoint places[] = {{3, 2}, {-5, -4}, {20, 15}, {9, 6}, {28, 24}};
    for (int i = 0; i < 5; ++i) {
        sections.push_back(Make(11 + i, 7 + 2 * i, {0, 0, 0, 0}));
        sections.back()->RandomiseBits(i % 2 == 1);
        // A see-through middle, as a shadow's keyed-out box.
        for (int y = 2; y < 5; ++y)
            for (int x = 2; x < 8; ++x)
                Put(*sections.back(), x, y, {0, 0, 0, 0});
    }
    // Each list holds band edges, and a band runs from one edge up to but not including the next.
    // A list has to start at 0 and end at the page height 29, or rows would stay unblended; {0, 1,
    // 2, 29} includes two bands of a single row.
    const std::vector<std::vector<int>> bandings = {{0, 29}, {0, 1, 2, 29}, {0, 6, 7, 13, 19, 29}, {0, 14, 29}};
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage page(31, 29, format);
        // The colours change from pixel to pixel, so a row that is skipped, blended twice or taken
        // from the wrong place shows in the comparison.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                page.setPixel(x, y, qRgba(x * 8, y * 8, 200 - x - y, format == QImage::Format_RGB32 ? 255 : 255 - x));
        QImage whole = page.copy();
        for (size_t i = 0; i < sections.size(); ++i)
            sections[i]->AlphaPaintPicture(whole, places[i].x(), places[i].y());
        for (const std::vector<int> &edges : bandings) {
            QImage banded = page.copy();
            // Bands are the outer loop and sections the inner one, so each row receives the
            // sections in the same order as in the whole blend. Blending one over another depends
            // on order, so changing it would alter the overlapped pixels.
            for (size_t b = 0; b + 1 < edges.size(); ++b)
                for (size_t i = 0; i < sections.size(); ++i)
                    sections[i]->AlphaBlendRows(banded.bits(), banded.width(), banded.height(),
                                                banded.bytesPerLine(), format == QImage::Format_RGB32,
                                                places[i].x(), places[i].y(), edges[b], edges[b + 1]);
            EXPECT_EQ(banded, whole) << format << " " << edges.size() - 1 << " bands";
        }
    }
}

TEST(AlphaDibPaint, SourceRectangleOutsideTheSectionDrawsNothing)
{
    auto src = Make(2, 2, {0, 0, 255, 255});
    QImage page(4, 4, QImage::Format_RGB32);
    page.fill(Qt::white);
    // QImage shares its pixels between copies until one is written to, so this keeps the white
    // page even after painting on the other.
    const QImage before = page;
    // A source rectangle that is not wholly inside the section is refused altogether, not trimmed:
    // here 3 columns are asked of a section 2 wide.
    src->AlphaPaintPicture(page, 0, 0, 3, 2, 0, 0);   // wider than the section
    src->AlphaPaintPicture(page, 0, 0, 2, 2, 1, 0);   // starts inside, ends outside
    src->AlphaPaintPicture(page, 0, 0, 1, 1, -1, 0);
    EXPECT_EQ(page, before);
    cAlphaDibSection empty;
    empty.AlphaPaintPicture(page, 0, 0);
    EXPECT_EQ(page, before);
    // Off the page's edge: cut to the page.
    src->AlphaPaintPicture(page, 3, 3);
    // The target is treated differently from the source: of the 2 x 2 pixels painted at (3, 3) on
    // a 4 x 4 page, the one that fits is drawn.
    EXPECT_EQ(page.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(2, 2), qRgb(255, 255, 255));
}

TEST(AlphaDibPaint, AlphaPaintOntoASectionBlendsAlphaToo)
{
    auto dst = Make(2, 2, {0, 0, 100, 100});
    // Both sections hold premultiplied colours, so the blue 50 is added as it stands and is not
    // scaled by its alpha again.
    auto src = Make(1, 1, {50, 0, 0, 50});
    src->AlphaPaintPicture(*dst, 1, 0);   // top-right on screen = memory row 1
    EXPECT_EQ(At(*dst, 1, 1), (Bgra{50, 0, 80, 130}));   // 100 x 205/255 = 80.4; 50 + 80.4
    EXPECT_EQ(At(*dst, 1, 0), (Bgra{0, 0, 100, 100}));
}

TEST(AlphaDibPaint, PlainPaintingAndTheDrawingSwitch)
{
    cAlphaDibSection d;
    d.setUseDrawDib(true);
    ASSERT_TRUE(d.Create(2, 1));
    EXPECT_TRUE(d.UseDrawDib()) << "the switch survives Create";
    // Both pixels have alpha 0 and still arrive with their full colours below: plain painting
    // takes no notice of alpha.
    Put(d, 0, 0, {0x0F, 0x0F, 0x0F, 0});
    Put(d, 1, 0, {0xF0, 0xF0, 0xF0, 0});

    QImage a(2, 1, QImage::Format_RGB32);
    a.fill(qRgb(0xFF, 0xFF, 0xFF));
    d.PaintPicture(a, 0, 0, -1, -1, 0, 0, kSrcInvert);   // drawing service: a plain copy
    EXPECT_EQ(a.pixel(0, 0), qRgb(0x0F, 0x0F, 0x0F));

    d.setUseDrawDib(false);
    EXPECT_FALSE(d.UseDrawDib());
    // The raster operation combines the source with what is already on the page, so the page is
    // made white again first. White inverted by 0x0F gives 0xF0, and by 0xF0 gives 0x0F.
    a.fill(qRgb(0xFF, 0xFF, 0xFF));
    d.PaintPicture(a, 0, 0, -1, -1, 0, 0, kSrcInvert);   // the raster operation applies
    EXPECT_EQ(a.pixel(0, 0), qRgb(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(a.pixel(1, 0), qRgb(0x0F, 0x0F, 0x0F));
    d.PaintPicture(a, 1, 0, 1, 1, 0, 0, kSrcCopy);
    EXPECT_EQ(a.pixel(1, 0), qRgb(0x0F, 0x0F, 0x0F));

    QImage b(2, 1, QImage::Format_RGB32);
    b.fill(qRgb(0xFF, 0xFF, 0xFF));
    {
        // Painting through a painter has to honour the raster operation just as painting straight
        // on the image does, hence the same two expected values.
        QPainter p(&b);
        d.PaintPicture(p, 0, 0, -1, -1, 0, 0, kSrcInvert);
    }
    EXPECT_EQ(b.pixel(0, 0), qRgb(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(b.pixel(1, 0), qRgb(0x0F, 0x0F, 0x0F));
}

TEST(AlphaDibPaint, LoadPictureBltCopiesIntoTheTopLeft)
{
    QImage src(4, 4, QImage::Format_RGB32);
    src.fill(qRgb(0, 0, 0));
    src.setPixel(2, 1, qRgb(10, 20, 30));
    cAlphaDibSection d;
    ASSERT_TRUE(d.Create(2, 2));
    d.LoadPictureBlt(src, 2, 1);   // section's top-left takes source (2, 1)
    EXPECT_EQ(d.GetPixel(0, 0), RGBColor(10, 20, 30));
    // Section pixel (1, 1) takes source pixel (3, 2), which is black. The one coloured source
    // pixel must appear in the corner alone.
    EXPECT_EQ(d.GetPixel(1, 1), 0);
    // kNotSrcCopy inverts each channel: 255 - 10 = 245, 255 - 20 = 235, 255 - 30 = 225. An
    // inverted black would be white, so the 0 next to it shows that the width of 1 was kept.
    d.LoadPictureBlt(src, 2, 1, 1, 1, kNotSrcCopy);
    EXPECT_EQ(d.GetPixel(0, 0), RGBColor(245, 235, 225));
    EXPECT_EQ(d.GetPixel(1, 0), 0) << "outside the given width";
}

// GoogleTest builds a new fixture object for each test, so each has its own temporary folder,
// which QTemporaryDir removes with its contents at the end.
class AlphaDibSave : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(AlphaDibSave, TwoByOneFileHasTheDocumentedHeader)
{
    auto d = Make(2, 1, {0, 0, 255, 255});   // red
    Put(*d, 1, 0, {255, 0, 0, 255});         // blue
    const QString path = Path("tiny.bmp");
    ASSERT_TRUE(d->SavePicture(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // 14 bytes of file header, 40 of picture header, 4 for one colour entry and 2 x 4 of pixels
    // make 66.
    ASSERT_EQ(b.size(), 66);
    const auto le32 = [&b](int o) {
        // The cast to uint8_t comes first because a plain char of 0x80 or more may be negative and
        // would spread its sign into the upper bytes.
        return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16
               | uint32_t(uint8_t(b[o + 3])) << 24;
    };
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(le32(2), 66u);
    EXPECT_EQ(le32(6), 0u);
    // The pixels start at 14 + 40 + 4 = 58, after the colour entry, which 32-bit pictures do not
    // need but which is written here.
    EXPECT_EQ(le32(10), 58u);
    EXPECT_EQ(le32(14), 40u);
    EXPECT_EQ(le32(18), 2u);
    // A positive height marks a BMP as stored bottom row first, the same order as the section's
    // memory.
    EXPECT_EQ(le32(22), 1u);
    EXPECT_EQ(le32(26), 1u | (32u << 16));   // planes, bits per pixel
    EXPECT_EQ(le32(30), 0u);
    EXPECT_EQ(le32(34), 8u);
    EXPECT_EQ(le32(54), 0u);                 // the colour entry
    // The length 8 is given explicitly because the text contains zero bytes, at the first of which
    // a plain C string would end.
    EXPECT_EQ(b.mid(58, 8), QByteArray("\x00\x00\xff\xff\xff\x00\x00\xff", 8));
}

TEST_F(AlphaDibSave, QtReadsWhatWasWritten)
{
    auto d = Make(5, 3, {0, 0, 0, 255});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) Put(*d, x, y, {uint8_t(x * 50), uint8_t(y * 100), 77, 255});
    const QString path = Path("grid.bmp");
    ASSERT_TRUE(d->SavePicture(path));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("bmp"));
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(img.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // Qt counts rows from the top while the pattern was laid by memory row, so with 3 rows
            // y becomes 2 - y.
            const int memRow = 2 - y;
            // The mask drops the top byte, so the test does not depend on whether the reader keeps
            // or fills in the alpha.
            EXPECT_EQ(img.pixel(x, y) & 0xFFFFFF, qRgb(77, memRow * 100, x * 50) & 0xFFFFFF) << x << "," << y;
        }
}

TEST_F(AlphaDibSave, ImageMagickReadsWhatWasWritten)
{
    // ImageMagick as the distribution installs it.
    const auto tool = [](const char *name) {
        const QString n = QString::fromLatin1(name);
        // The system folder is tried first and the search path second, so another build earlier in
        // the path is not picked up by accident.
        const QString sys = QStandardPaths::findExecutable(n, {QStringLiteral("/usr/bin")});
        return sys.isEmpty() ? QStandardPaths::findExecutable(n) : sys;
    };
    const QString identify = tool("identify");
    const QString convert = tool("convert");
    if (identify.isEmpty() || convert.isEmpty()) GTEST_SKIP() << "ImageMagick not installed";
    auto d = Make(3, 2, {0, 0, 0, 255});
    Put(*d, 0, 1, {0, 0, 255, 255});   // top-left red
    Put(*d, 2, 0, {255, 0, 0, 255});   // bottom-right blue
    const QString path = Path("im.bmp");
    ASSERT_TRUE(d->SavePicture(path));

    QProcess id;
    id.start(identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h"), path});
    ASSERT_TRUE(id.waitForFinished(60000));
    EXPECT_EQ(id.exitCode(), 0) << id.readAllStandardError().toStdString();
    const QString info = QString::fromLatin1(id.readAllStandardOutput()).trimmed();
    EXPECT_TRUE(info == QStringLiteral("BMP 3 2") || info == QStringLiteral("BMP3 3 2")) << info.toStdString();

    QProcess cv;
    // The raw rgb output has no header and runs from the top row down, 3 bytes a pixel: 3 x 2 x 3
    // = 18 bytes, with the bottom right pixel at offset 15.
    cv.start(convert, {path, QStringLiteral("-alpha"), QStringLiteral("off"), QStringLiteral("-depth"),
                       QStringLiteral("8"), QStringLiteral("rgb:-")});
    ASSERT_TRUE(cv.waitForFinished(60000));
    ASSERT_EQ(cv.exitCode(), 0) << cv.readAllStandardError().toStdString();
    const QByteArray rgb = cv.readAllStandardOutput();
    ASSERT_EQ(rgb.size(), 18);
    EXPECT_EQ(rgb.mid(0, 3), QByteArray("\xff\x00\x00", 3)) << "top-left red";
    EXPECT_EQ(rgb.mid(15, 3), QByteArray("\x00\x00\xff", 3)) << "bottom-right blue";
    EXPECT_EQ(rgb.mid(3, 3), QByteArray("\x00\x00\x00", 3));
}

TEST_F(AlphaDibSave, UncreatableFileRaisesError17AndKeepsOldFile)
{
    auto d = Make(1, 1, {1, 2, 3, 4});
    try {
        d->SavePicture(Path("no/such/folder/x.bmp"));
        FAIL() << "no error";
    } catch (const DibError &e) {
        EXPECT_EQ(e.number(), 17);
        // The error source names cDIBSection, not the class under test, so code that filters
        // errors by source has to look for that ending.
        EXPECT_TRUE(e.source().endsWith(QStringLiteral(".cDIBSection")));
        EXPECT_FALSE(e.description().isEmpty());
    }
    // Saving over an existing picture replaces it whole.
    const QString path = Path("again.bmp");
    // The old file has 58 + 64 = 122 bytes and the new one 58 + 4 = 62. A save that wrote over the
    // start without shortening the file would leave the size at 122.
    ASSERT_TRUE(Make(4, 4, {9, 9, 9, 9})->SavePicture(path));
    ASSERT_TRUE(d->SavePicture(path));
    EXPECT_EQ(QFile(path).size(), 62);
}

// A FIFO in the picture's place was replaced by a regular file.
TEST_F(AlphaDibSave, AFifoIsNoFileToReplace)
{
    const QString fifo = Path("tuberia.bmp");
    // Opening a FIFO for writing normally waits until someone reads from it, and nobody does here,
    // so a save that opened it like an ordinary file could hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    try {
        Make(1, 1, {1, 2, 3, 4})->SavePicture(fifo);
        FAIL() << "no error";
    } catch (const DibError &e) {
        EXPECT_EQ(e.number(), 17);
        EXPECT_FALSE(e.description().isEmpty());
    }
    struct stat st {};
    // lstat looks at the directory entry itself and does not follow a link, so a link put in the
    // FIFO's place would be noticed too.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
