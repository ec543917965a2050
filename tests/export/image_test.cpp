// cImage: row sizes and grey ramps, bottom-up memory, pictures in and out,
// colour tables taken from a source, painting with raster operations, and
// the derived grey, resampled, mirrored and rotated copies (checked against
// Qt's own transformations).
#include "export/image.h"

#include <QTransform>
#include <gtest/gtest.h>

#include <random>

using rf::cImage;

namespace {

// std::mt19937 yields the same sequence on every platform, so a seed names one fixed picture and a
// failing comparison can be repeated.
QImage Noise(int w, int h, uint32_t seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
    return img;
}

// QImage's equality also compares the pixel format, so an indexed copy would differ from its RGB32
// source even with the same colours. Both sides go through here first.
QImage Rgb32(const QImage &img) { return img.convertToFormat(QImage::Format_RGB32); }

} // namespace

TEST(Image, CreateMakesPaddedRowsAndGreyRamps)
{
    cImage img;
    ASSERT_TRUE(img.Create(10, 10, 1));
    // Rows are padded to a multiple of 4 bytes: 10 pixels at 1 bit need 2 bytes, which become 4.
    // At 4 bits 5 become 8, at 8 bits 10 become 12, at 24 bits 30 become 32.
    EXPECT_EQ(img.BytesPerScanline(), 4);
    // A table entry takes four bytes in the order blue, green, red and one more, so entry 1
    // (white) occupies bytes 4 to 6.
    ASSERT_EQ(img.ColorTable().size(), 8u);
    EXPECT_EQ(img.ColorTable()[0], 0);
    EXPECT_EQ(img.ColorTable()[4], 255);
    EXPECT_EQ(img.ColorTable()[6], 255);

    ASSERT_TRUE(img.Create(10, 10, 4));
    EXPECT_EQ(img.BytesPerScanline(), 8);
    ASSERT_EQ(img.ColorTable().size(), 64u);
    // Sixteen greys span 0 to 255 in steps of 17, as 15 * 17 = 255.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(img.ColorTable()[size_t(i) * 4 + 1], 17 * i);

    ASSERT_TRUE(img.Create(10, 10, 8));
    EXPECT_EQ(img.BytesPerScanline(), 12);
    EXPECT_EQ(img.ColorTable()[4 * 128], 128);
    ASSERT_TRUE(img.Create(10, 10, 24));
    EXPECT_EQ(img.BytesPerScanline(), 32);
    EXPECT_TRUE(img.ColorTable().empty());
    ASSERT_TRUE(img.Create(1, 1, 1));
    EXPECT_EQ(img.BytesPerScanline(), 4);

    // A refused depth also drops the 1 x 1 picture made just before: the pointer is null and the
    // width 0 afterwards.
    EXPECT_FALSE(img.Create(10, 10, 16));
    EXPECT_EQ(img.DIBitsPtr(), nullptr);
    EXPECT_EQ(img.Width(), 0);
    EXPECT_FALSE(img.Create(10, 10, 32));
    EXPECT_FALSE(img.Create(0, 10, 8));
}

TEST(Image, MemoryRunsBottomUp)
{
    QImage src(3, 2, QImage::Format_RGB32);
    src.fill(qRgb(0, 0, 0));
    src.setPixel(0, 1, qRgb(10, 20, 30)); // bottom row
    cImage img;
    int32_t bits = 24;
    ASSERT_TRUE(img.CopyStdPicture(src, bits));
    // The first bytes in memory belong to the bottom row, stored blue, green, red, so the pixel
    // (10, 20, 30) reads 30, 20, 10.
    const uint8_t *p = img.DIBitsPtr();
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);
    // The hdc() picture is upright, so the same pixel is found at y = 1.
    EXPECT_EQ(img.hdc().pixel(0, 1), qRgb(10, 20, 30));
}

TEST(Image, PicturesComeInAtTheirDepth)
{
    const QImage photo = Noise(9, 5, 1);
    cImage img;
    // The depth goes in and out: 0 leaves the choice to the image, which writes back the depth it
    // took. It must be set again before each call, or the last result would count as a fixed
    // depth.
    int32_t bits = 0;
    ASSERT_TRUE(img.CopyStdPicture(photo, bits));
    // Deviation: a 32-bit picture with the depth left to the image is taken at
    // 24 bits (a 32-bit image cannot be made, so the copy would always fail).
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(Rgb32(img.hdc()), photo);
    bits = 0;
    ASSERT_TRUE(img.CopyStdPicture(photo.convertToFormat(QImage::Format_RGB16), bits));
    EXPECT_EQ(bits, 24);

    QImage indexed(6, 4, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, 255 - i, (i * 3) & 255));
    indexed.setColorTable(table);
    // The largest index is 5 * 40 + 3 = 203, within the 256 entries.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            indexed.setPixel(x, y, uint(x * 40 + y));
    bits = 0;
    ASSERT_TRUE(img.CopyStdPicture(indexed, bits));
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(img.hdc().pixelIndex(5, 3), 203);
    EXPECT_EQ(Rgb32(img.hdc()), Rgb32(indexed));

    // A fixed depth keeps the grey ramp and matches colours to it.
    bits = 8;
    ASSERT_TRUE(img.CopyStdPicture(indexed, bits));
    EXPECT_EQ(img.ColorTable()[4 * 7 + 2], 7);
    // This fails if the source's table is taken over, since its entry 0 is the green (0, 255, 0).
    EXPECT_TRUE(img.hdc().allGray());
}

TEST(Image, CopyHdcChoosesTheDepthFromTheSourcesTable)
{
    QImage indexed(8, 8, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, i / 2, 255 - i));
    indexed.setColorTable(table);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            indexed.setPixel(x, y, uint(x * 31 + y));
    cImage img;
    // The last two arguments are the source corner, so pixel (0, 0) comes from (2, 1) and pixel
    // (3, 2) from (5, 3).
    ASSERT_TRUE(img.CopyHDC(indexed, 4, 3, 0, 2, 1));
    EXPECT_EQ(img.BitCount(), 8);
    EXPECT_EQ(img.ColorTable()[4 * 200 + 1], 100);
    EXPECT_EQ(img.hdc().pixelIndex(0, 0), 2 * 31 + 1);
    EXPECT_EQ(img.hdc().pixelIndex(3, 2), 5 * 31 + 3);

    QImage sixteen = indexed;
    // The copy detaches here, so the 256-entry table of the first picture stays intact for the
    // table checks below. The fill then keeps every index below 16.
    sixteen.setColorCount(16);
    sixteen.fill(3);
    ASSERT_TRUE(img.CopyHDC(sixteen, 5, 5));
    EXPECT_EQ(img.BitCount(), 4);
    ASSERT_TRUE(img.CopyHDC(Noise(4, 4, 2).convertToFormat(QImage::Format_Mono), 4, 4));
    EXPECT_EQ(img.BitCount(), 1);
    const QImage photo = Noise(6, 6, 3);
    ASSERT_TRUE(img.CopyHDC(photo, 6, 6));
    EXPECT_EQ(img.BitCount(), 24);
    EXPECT_EQ(Rgb32(img.hdc()), photo);

    // Taking a table: up to 2^BitCount entries; none from a picture without one.
    cImage four;
    ASSERT_TRUE(four.Create(2, 2, 4));
    EXPECT_TRUE(four.CopyPalletHDC(indexed));
    // The grey ramp would hold 255 here (15 * 17), so 15 shows that the source's entry replaced
    // it.
    EXPECT_EQ(four.ColorTable()[4 * 15 + 2], 15);
    EXPECT_FALSE(four.CopyPalletHDC(photo));
    cImage deep;
    ASSERT_TRUE(deep.Create(2, 2, 24));
    EXPECT_FALSE(deep.CopyPalletHDC(indexed));
}

TEST(Image, PaintAppliesTheRasterOperation)
{
    const QImage photo = Noise(4, 3, 4);
    cImage img;
    int32_t bits = 24;
    ASSERT_TRUE(img.CopyStdPicture(photo, bits));
    QImage target(6, 6, QImage::Format_RGB32);
    target.fill(qRgb(0xF0, 0x0F, 0x55));
    img.PaintHDC(target, 1, 2);
    EXPECT_EQ(target.copy(1, 2, 4, 3), photo);
    EXPECT_EQ(target.pixel(0, 0), qRgb(0xF0, 0x0F, 0x55));
    // The target already holds the picture at this place, and a value XORed with itself is 0.
    img.PaintHDC(target, 1, 2, 0x00660046); // source invert: XOR
    EXPECT_EQ(target.pixel(1, 2), qRgb(0, 0, 0));
    // The 4 x 3 picture runs past the 6 x 6 target here and is clipped. Pixel (5, 5) was outside
    // the earlier paints, so it still has the fill colour to invert.
    img.PaintHDC(target, 4, 4, 0x00550009); // destination invert
    EXPECT_EQ(target.pixel(5, 5), qRgb(0x0F, 0xF0, 0xAA));
}

TEST(Image, GreyCopyTakesTheNearestGrey)
{
    QImage src(3, 1, QImage::Format_RGB32);
    // A plain mean is expected, not a luminance weighting, which would give about 18 here. The
    // 8-bit ramp makes the index equal to the grey level.
    src.setPixel(0, 0, qRgb(10, 20, 31));   // mean 20.33
    src.setPixel(1, 0, qRgb(10, 20, 32));   // mean 20.67
    src.setPixel(2, 0, qRgb(255, 255, 255));
    cImage img;
    int32_t bits = 24;
    ASSERT_TRUE(img.CopyStdPicture(src, bits));
    const auto grey = img.Greyscale();
    ASSERT_EQ(grey->BitCount(), 8);
    EXPECT_EQ(grey->hdc().pixelIndex(0, 0), 20);
    EXPECT_EQ(grey->hdc().pixelIndex(1, 0), 21);
    EXPECT_EQ(grey->hdc().pixelIndex(2, 0), 255);
}

TEST(Image, ResampleKeepsDepthAndTable)
{
    const QImage photo = Noise(20, 10, 5);
    cImage img;
    int32_t bits = 24;
    ASSERT_TRUE(img.CopyStdPicture(photo, bits));
    // Resampling to the same size must change no pixel.
    EXPECT_EQ(Rgb32(img.Resample(20, 10)->hdc()), photo);
    const auto half = img.Resample(10, 5);
    EXPECT_EQ(half->Width(), 10);
    EXPECT_EQ(half->BitCount(), 24);
    // Averaging: a 2 x 2 block of black and white gives a middle grey.
    QImage checker(2, 2, QImage::Format_RGB32);
    checker.setPixel(0, 0, qRgb(0, 0, 0));
    checker.setPixel(1, 1, qRgb(0, 0, 0));
    checker.setPixel(1, 0, qRgb(255, 255, 255));
    checker.setPixel(0, 1, qRgb(255, 255, 255));
    bits = 8;
    ASSERT_TRUE(img.CopyStdPicture(checker, bits));
    const auto one = img.Resample(1, 1);
    ASSERT_EQ(one->BitCount(), 8);
    // The mean of 0 and 255 is 127.5, and the tolerance leaves room for rounding in either
    // direction.
    EXPECT_NEAR(one->hdc().pixelIndex(0, 0), 128, 2);
}

TEST(Image, MirrorAndRotateMoveEveryPixel)
{
    // Unequal sides reveal swapped dimensions, and a width of 5 leaves unused bits in each row at
    // 1 and 4 bits per pixel.
    const QImage photo = Noise(5, 3, 6);
    for (int32_t bits : {1, 4, 8, 24}) {
        cImage img;
        int32_t b = bits;
        ASSERT_TRUE(img.CopyStdPicture(photo, b));
        // The lower depths lose colours, so the expected result is built from what the image
        // stored, not from the photo.
        const QImage base = Rgb32(img.hdc());
        EXPECT_EQ(Rgb32(img.Mirror(true)->hdc()), base.mirrored(false, true)) << bits;
        EXPECT_EQ(Rgb32(img.Mirror(false)->hdc()), base.mirrored(true, false)) << bits;
        // Qt turns clockwise for positive angles; 90 here is counter-clockwise.
        EXPECT_EQ(Rgb32(img.Rotate(90)->hdc()), base.transformed(QTransform().rotate(-90))) << bits;
        EXPECT_EQ(Rgb32(img.Rotate(180)->hdc()), base.transformed(QTransform().rotate(180))) << bits;
        EXPECT_EQ(Rgb32(img.Rotate(270)->hdc()), base.transformed(QTransform().rotate(90))) << bits;
        EXPECT_EQ(img.Rotate(90)->BitCount(), bits);
        EXPECT_EQ(img.Rotate(90)->ColorTable(), img.ColorTable());
    }
    cImage img;
    int32_t b = 24;
    ASSERT_TRUE(img.CopyStdPicture(photo, b));
    // Angles are taken modulo 360: -90 equals 270, while 450 and -270 equal 90.
    EXPECT_EQ(img.Rotate(-90)->hdc(), img.Rotate(270)->hdc());
    EXPECT_EQ(img.Rotate(450)->hdc(), img.Rotate(90)->hdc());
    EXPECT_EQ(img.Rotate(-270)->hdc(), img.Rotate(90)->hdc());
    EXPECT_EQ(img.Rotate(90)->Width(), 3);
    // Angles other than quarter turns give a null pointer, and so does 0, which yields no plain
    // copy. Callers must check before using the result.
    EXPECT_EQ(img.Rotate(45), nullptr);
    EXPECT_EQ(img.Rotate(0), nullptr);
}
