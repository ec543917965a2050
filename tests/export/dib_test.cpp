// cDib: row layout and sizes, pictures in and out as QImage (all depths),
// the colour table, scaling colour on colour, Resize, GetBestFitInfo, the
// block copies with raster operations, and the BMP loader.
#include "export/dib.h"
#include "graphics/alpha_dib.h"
#include "graphics/raster.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

using rf::cDib;

namespace {

// The generator's sequence is fixed by the C++ standard, so a seed gives the same picture on every
// platform. The top byte is 0xFF, as Format_RGB32 requires.
QImage Noise(int w, int h, uint32_t seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
    return img;
}

// Gives a pixel as 0xRRGGBB, with y counted from the top row. It is valid for 32-bit pictures
// only, as it steps four bytes a pixel, and it masks off the reserved fourth byte.
uint32_t Pixel32(const cDib &d, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, d.lpBits() + size_t(y) * size_t(d.BytesPerScanline()) + size_t(x) * 4, 4);
    return v & 0xFFFFFFu;
}

} // namespace

TEST(Dib, RowsArePaddedToFourBytesAndRunTopDown)
{
    // A row takes its bits rounded up to whole groups of 32: 9 pixels of 4 bits are 36 bits, so 8
    // bytes, and three such rows make 24.
    const struct { int w, h, bpp, bps, size; } cases[] = {
        {3, 2, 8, 4, 8}, {3, 2, 32, 12, 24}, {5, 1, 1, 4, 4}, {9, 3, 4, 8, 24},
        {7, 2, 24, 24, 48}, {3, 1, 16, 8, 8}, {33, 1, 1, 8, 8},
    };
    for (const auto &c : cases) {
        cDib d;
        ASSERT_TRUE(d.Create(c.w, c.h, c.bpp)) << c.w << "x" << c.h << "x" << c.bpp;
        EXPECT_EQ(d.BytesPerScanline(), c.bps) << c.w << "x" << c.bpp;
        EXPECT_EQ(d.Size(), c.size) << c.w << "x" << c.bpp;
        EXPECT_NE(d.hDIB(), 0u);
        // New memory must be zero throughout, padding included.
        for (int i = 0; i < c.size; ++i)
            ASSERT_EQ(d.lpBits()[i], 0);
        std::vector<uint8_t> table;
        d.GetPalette(table);
        // A table has four bytes for each of its 2^bpp entries: 1024 at 8 bits, 64 at 4 bits, 8 at
        // 1 bit. Deeper pictures have none, and the vector stays empty.
        EXPECT_EQ(table.size(), c.bpp <= 8 ? size_t(4) << c.bpp : 0u);
    }
    cDib d;
    for (int bpp : {0, 2, 15, 33})
        EXPECT_FALSE(d.Create(4, 4, bpp)) << bpp;
    // Deviation: a side below 1 makes no picture (a negative height would
    // otherwise turn the rows bottom-up).
    EXPECT_FALSE(d.Create(0, 4, 32));
    EXPECT_FALSE(d.Create(4, -1, 32));
    // One row would be 800,000 bytes and the whole picture 160 GB, far beyond a 32-bit size.
    EXPECT_FALSE(d.Create(200000, 200000, 32)); // too large for memory
    EXPECT_EQ(d.hDIB(), 0u);
    EXPECT_EQ(d.Width(), 0);
    EXPECT_EQ(d.Size(), 0);

    // The top row of the picture is at lpBits.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::black);
    img.setPixel(1, 0, qRgb(10, 20, 30));
    ASSERT_EQ(d.CreateFromStdPicture(img, true), 32);
    // Pixel 1 starts at byte 4 and is stored blue, green, red. The fourth byte must be 0 even
    // though the QImage holds 255 there.
    EXPECT_EQ(d.lpBits()[4], 30);
    EXPECT_EQ(d.lpBits()[5], 20);
    EXPECT_EQ(d.lpBits()[6], 10);
    EXPECT_EQ(d.lpBits()[7], 0); // reserved
}

TEST(Dib, PicturesGoInAndComeBackUnchanged)
{
    const QImage photo = Noise(37, 11, 1);
    cDib d;
    ASSERT_EQ(d.CreateFromStdPicture(photo, false), 32);
    EXPECT_EQ(d.Image(), photo);

    // 8-bit picture forced to 32 bits: the colours of its table, result 8.
    QImage indexed(5, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50), qRgb(9, 9, 9)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            indexed.setPixel(x, y, uint((x + y) % 3));
    // The result is the depth of the source, not of the stored picture: 8 here, while bpp() says
    // 32. A caller that needs the stored depth has to ask bpp().
    ASSERT_EQ(d.CreateFromStdPicture(indexed, true), 8);
    EXPECT_EQ(d.bpp(), 32);
    EXPECT_EQ(Pixel32(d, 1, 0), 0xC86432u);
    EXPECT_EQ(d.Image(), indexed.convertToFormat(QImage::Format_RGB32));

    // Not forced: 8 bits, the same indices and the table.
    ASSERT_EQ(d.CreateFromStdPicture(indexed, false), 8);
    EXPECT_EQ(d.bpp(), 8);
    // Second row, second pixel: (1 + 1) % 3 = 2, so the index itself was kept.
    EXPECT_EQ(d.lpBits()[d.BytesPerScanline() + 1], 2);
    std::vector<uint8_t> table;
    d.GetPalette(table);
    // The source has three colours, yet the table always has the full 256 entries at 8 bits. Entry
    // 1 starts at byte 4, blue first, so (200, 100, 50) reads 50, 100, 200.
    ASSERT_EQ(table.size(), 1024u);
    EXPECT_EQ(table[4], 50);
    EXPECT_EQ(table[5], 100);
    EXPECT_EQ(table[6], 200);
    EXPECT_EQ(d.Image(), indexed.convertToFormat(QImage::Format_RGB32));
    const QImage view = d.hDIBDC();
    EXPECT_EQ(view.format(), QImage::Format_Indexed8);
    EXPECT_EQ(view.pixel(1, 0), qRgb(200, 100, 50));

    // 1 bit, 24 bits and 16 bits keep their depth.
    const QImage mono = photo.convertToFormat(QImage::Format_Mono);
    ASSERT_EQ(d.CreateFromStdPicture(mono, false), 1);
    // 37 pixels of one bit need 5 bytes, padded to 8.
    EXPECT_EQ(d.BytesPerScanline(), 8);
    EXPECT_EQ(d.Image(), mono.convertToFormat(QImage::Format_RGB32));
    const QImage rgb888 = photo.convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(d.CreateFromStdPicture(rgb888, false), 24);
    EXPECT_EQ(d.Image(), photo);
    const QImage rgb555 = photo.convertToFormat(QImage::Format_RGB555);
    ASSERT_EQ(d.CreateFromStdPicture(rgb555, false), 16);
    // 16 bits keep five bits a channel, so the comparison is with the reduced picture; at 24 bits
    // nothing is lost and the original photo serves.
    EXPECT_EQ(d.Image(), rgb555.convertToFormat(QImage::Format_RGB32));

    EXPECT_EQ(d.CreateFromStdPicture(QImage(), true), 0);
}

TEST(Dib, DrawingThroughTheQImageViewReachesThePixels)
{
    cDib d;
    ASSERT_TRUE(d.Create(6, 4, 32));
    // The view lies over the picture's own memory: what is drawn on it is in the pixels at once,
    // with no step to copy it back.
    QImage view = d.hDIBDC();
    ASSERT_FALSE(view.isNull());
    view.setPixel(2, 3, qRgb(7, 8, 9));
    EXPECT_EQ(Pixel32(d, 2, 3), 0x070809u);
    ASSERT_TRUE(d.Create(6, 4, 4));
    EXPECT_TRUE(d.hDIBDC().isNull()); // no 4-bit image format
}

TEST(Dib, ColourTableIsSetAndReadInWhole)
{
    cDib d;
    ASSERT_TRUE(d.Create(4, 4, 8));
    std::vector<uint8_t> pal(1024);
    // The pattern fills the fourth byte of each entry too, so the round trip shows that this byte
    // is kept as given.
    for (size_t i = 0; i < pal.size(); ++i)
        pal[i] = uint8_t(i * 7);
    d.SetPalette(pal);
    std::vector<uint8_t> back;
    d.GetPalette(back);
    EXPECT_EQ(back, pal);
    // A short array sets its entries only; a long one is cut to the table.
    d.SetPalette({1, 2, 3, 0, 4, 5, 6});
    d.GetPalette(back);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[4], pal[4]);
    ASSERT_TRUE(d.Create(4, 4, 1));
    d.SetPalette(pal);
    d.GetPalette(back);
    // At 1 bit the table has two entries, so just the first 8 of the 1024 bytes are used.
    EXPECT_EQ(back, std::vector<uint8_t>(pal.begin(), pal.begin() + 8));
    // 32 bits: no table, nothing happens.
    ASSERT_TRUE(d.Create(4, 4, 32));
    // The 9 is a marker: without a table GetPalette must leave the caller's vector as it was, not
    // clear it.
    back = {9};
    d.SetPalette(pal);
    d.GetPalette(back);
    EXPECT_EQ(back, std::vector<uint8_t>{9});
}

TEST(Dib, BestFitKeepsProportions)
{
    // Each row gives the picture, the box, the stretch flag and the expected position and size.
    // The smaller of the two side ratios is the factor, and without stretch it does not exceed 1.
    // For 100 x 120 stretched, 150 / 120 = 1.25 gives 125 x 150, and the left margin 25 / 2 is cut
    // to 12. A very thin picture can get a side of 0, as the last row shows.
    const struct { int w, h, dw, dh; bool stretch; int x, y, bw, bh; } cases[] = {
        {600, 300, 150, 150, false, 0, 37, 150, 75},
        {100, 120, 150, 150, false, 25, 15, 100, 120},
        {100, 120, 150, 150, true, 12, 0, 125, 150},
        {300, 600, 150, 150, false, 37, 0, 75, 150},
        {150, 150, 150, 150, false, 0, 0, 150, 150},
        // The factor 150 / 4000 in single precision is a hair above 0.0375:
        // 3000 times it is 112.500004, which rounds up.
        {4000, 3000, 150, 150, false, 0, 18, 150, 113},
        {1, 1000, 150, 150, false, 75, 0, 0, 150},
    };
    for (const auto &c : cases) {
        cDib d;
        ASSERT_TRUE(d.Create(c.w, c.h, 8));
        // Starts from -1, a value no case expects, so an output that is never set is noticed.
        int x = -1, y = -1, bw = -1, bh = -1;
        d.GetBestFitInfo(c.dw, c.dh, x, y, bw, bh, c.stretch);
        EXPECT_EQ(bw, c.bw) << c.w << "x" << c.h;
        EXPECT_EQ(bh, c.bh) << c.w << "x" << c.h;
        EXPECT_EQ(x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(y, c.y) << c.w << "x" << c.h;
    }
    cDib empty;
    int x = -1, y = -1, bw = -1, bh = -1;
    empty.GetBestFitInfo(150, 150, x, y, bw, bh, false);
    // An empty picture leaves the outputs untouched, so callers must give them values beforehand.
    EXPECT_EQ(bw, -1);
}

TEST(Dib, ResizeScalesColourOnColourOrKeepsThePictureAtTheTopLeft)
{
    const QImage photo = Noise(8, 6, 2);
    cDib d;
    d.CreateFromStdPicture(photo, true);
    d.Resize(12, 9, false);
    ASSERT_EQ(d.Width(), 12);
    ASSERT_EQ(d.Height(), 9);
    const QImage grown = d.Image();
    // Without scaling the old pixels stay where they were and the added area is black.
    EXPECT_EQ(grown.copy(0, 0, 8, 6), photo);
    EXPECT_EQ(grown.pixel(10, 7), qRgb(0, 0, 0));
    EXPECT_EQ(grown.pixel(8, 0), qRgb(0, 0, 0));

    // Halving takes the pixel under each new pixel's centre: odd columns and rows.
    d.CreateFromStdPicture(photo, true);
    d.Resize(4, 3, true);
    const QImage half = d.Image();
    // The centre of new column x lies at (x + 0.5) * 8 / 4 = 2x + 1 in the old picture.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(half.pixel(x, y), photo.pixel(2 * x + 1, 2 * y + 1)) << x << "," << y;
    // Doubling repeats every pixel twice.
    d.CreateFromStdPicture(photo, true);
    d.Resize(16, 12, true);
    const QImage twice = d.Image();
    // The same centre rule when growing: column 3 lies at 3.5 * 8 / 16 = 1.75, which is old column
    // 1.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(twice.pixel(x, y), photo.pixel(x / 2, y / 2)) << x << "," << y;

    // 8 bits keep their table and indices.
    QImage indexed(4, 2, QImage::Format_Indexed8);
    // Entries 1 and 2 are the same red on purpose. Scaling by way of colours could turn index 2
    // into 1 with no visible difference; only a copy of the indices keeps it.
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0)});
    indexed.fill(2);
    d.CreateFromStdPicture(indexed, false);
    d.Resize(8, 4, true);
    EXPECT_EQ(d.bpp(), 8);
    EXPECT_EQ(d.lpBits()[3 * d.BytesPerScanline() + 7], 2); // the duplicate entry survives
}

TEST(Dib, CloneIsAnExactCopy)
{
    cDib a, b;
    ASSERT_TRUE(a.Create(5, 3, 8));
    std::vector<uint8_t> pal(1024, 0);
    pal[4 * 200 + 1] = 99;
    a.SetPalette(pal);
    // Runs over Size(), so the three padding bytes of each 8-byte row are filled as well and the
    // memcmp below covers them.
    for (int i = 0; i < a.Size(); ++i)
        a.lpBits()[i] = uint8_t(i * 13);
    a.CloneTo(b);
    ASSERT_EQ(b.Size(), a.Size());
    EXPECT_EQ(std::memcmp(a.lpBits(), b.lpBits(), size_t(a.Size())), 0);
    // The copy must own separate memory, or drawing on one would change the other.
    EXPECT_NE(a.lpBits(), b.lpBits());
    std::vector<uint8_t> pb;
    b.GetPalette(pb);
    EXPECT_EQ(pb, pal);
    cDib empty;
    empty.CloneTo(b);
    // Cloning an empty picture empties the target, which held a picture until now.
    EXPECT_EQ(b.hDIB(), 0u);
}

TEST(Dib, ClsFillsWithThePlainColour)
{
    cDib d;
    ASSERT_TRUE(d.Create(3, 2, 32));
    d.Cls(0x00332211); // red 0x11 in the low byte
    // Cls takes the colour with red lowest, while the stored pixel read as a number has blue
    // lowest, so the bytes appear reversed.
    EXPECT_EQ(Pixel32(d, 2, 1), 0x112233u);
    ASSERT_TRUE(d.Create(3, 2, 8));
    std::vector<uint8_t> pal(1024, 0);
    pal[4 * 5 + 2] = 250; // entry 5: red 250
    d.SetPalette(pal);
    // Red 240 is not in the table; entry 5 with red 250 is far closer than the black entries, so
    // its index fills the picture.
    d.Cls(0x000000F0);
    EXPECT_EQ(d.lpBits()[d.BytesPerScanline() + 2], 5);
    d.Cls(0x05000000); // not a colour: nothing
    EXPECT_EQ(d.lpBits()[0], 5);
    // A system colour number is translated first.
    ASSERT_TRUE(d.Create(3, 2, 32));
    uint32_t bgr = 0;
    ASSERT_TRUE(rf::TranslateColor(int32_t(0x80000005), bgr));
    d.Cls(int32_t(0x80000005));
    // Swaps red and blue of the translated colour. The expected value is derived from
    // TranslateColor, so the test does not depend on a particular system colour.
    EXPECT_EQ(Pixel32(d, 1, 1), (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF));
}

TEST(Dib, BlockCopiesClipAndApplyRasterOperations)
{
    const QImage photo = Noise(10, 8, 3);
    cDib d;
    ASSERT_TRUE(d.Create(10, 8, 32));
    EXPECT_TRUE(d.LoadBlt(photo, 2, 3, 4, 2));
    QImage got = d.Image();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            // The rectangle is the same in source and target: columns 2 to 5 and rows 3 to 4 keep
            // their position, and everything outside stays black.
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
            EXPECT_EQ(got.pixel(x, y), inside ? photo.pixel(x, y) : qRgb(0, 0, 0)) << x << "," << y;
        }
    // 0 means the whole picture.
    EXPECT_TRUE(d.LoadBlt(photo));
    EXPECT_EQ(d.Image(), photo);

    // Onto a QImage, partly outside it, with source invert (XOR).
    QImage target(6, 6, QImage::Format_RGB32);
    target.fill(qRgb(0x0F, 0xF0, 0xFF));
    // A 5 x 5 block placed at (3, 3) of a 6 x 6 target: only its first 3 x 3 pixels fit, and the
    // rest must be cut off without shifting the source.
    EXPECT_TRUE(d.Stretch(target, 3, 3, 5, 5, 0, 0, 5, 5, 0x00660046));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const QRgb want = (x >= 3 && y >= 3) ? (0xFF000000u | ((photo.pixel(x - 3, y - 3) ^ 0x0FF0FFu) & 0xFFFFFFu))
                                                 : qRgb(0x0F, 0xF0, 0xFF);
            EXPECT_EQ(target.pixel(x, y), want) << x << "," << y;
        }
    // A picture onto itself goes through a copy.
    EXPECT_TRUE(d.Stretch(d, 0, 0, 5, 4, 0, 0, 10, 8));
    // Halved by the centre rule: (4.5 * 2, 3.5 * 2) is old pixel (9, 7).
    EXPECT_EQ(d.Image().pixel(4, 3), photo.pixel(9, 7));

    cDib empty;
    EXPECT_FALSE(empty.LoadBlt(photo));
    EXPECT_FALSE(empty.Stretch(target, 0, 0, 1, 1));
    EXPECT_TRUE(empty.Image().isNull());
}

TEST(Dib, BitmapFilesLoadAtTheirOwnDepth)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.bmp");
    // A 4-bit BMP, 3 x 2, bottom-up rows.
    QByteArray bmp;
    // The file is built byte by byte, lowest byte first, so the loader is tested against the
    // format itself and not against a writer of this program.
    auto le16 = [&](int v) { bmp.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto le32 = [&](int v) { le16(v & 0xFFFF); le16((v >> 16) & 0xFFFF); };
    // Three 4-bit pixels fill two bytes, padded to 4. The pixels start after both headers and the
    // 64-byte table, at 14 + 40 + 64 = 118.
    const int tableBytes = 16 * 4, rowBytes = 4, offset = 14 + 40 + tableBytes;
    bmp.append("BM");
    le32(offset + 2 * rowBytes);
    le32(0);
    le32(offset);
    le32(40); le32(3); le32(2); le16(1); le16(4); le32(0); le32(2 * rowBytes); le32(0); le32(0); le32(16); le32(0);
    // Entry i is blue i, green 2i, red 3i, so each index can be told from its colour.
    for (int i = 0; i < 16; ++i) { bmp.append(char(i)); bmp.append(char(i * 2)); bmp.append(char(i * 3)); bmp.append('\0'); }
    // Bottom row: indices 1 2 3; top row: 4 5 6.
    bmp.append(char(0x12)).append(char(0x30)).append('\0').append('\0');
    // Two pixels share a byte with the left one in the high half: 0x45 0x60 holds 4, 5, 6 and an
    // unused half.
    bmp.append(char(0x45)).append(char(0x60)).append('\0').append('\0');
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bmp);
    f.close();

    cDib d;
    ASSERT_EQ(d.CreateFromBitmapFile(path), 4);
    EXPECT_EQ(d.bpp(), 4);
    EXPECT_EQ(d.Width(), 3);
    // Deviation: a loaded file's rows run top-down like every other picture.
    EXPECT_EQ(d.lpBits()[0], 0x45);
    EXPECT_EQ(d.lpBits()[1] >> 4, 6);
    // The file's first row comes second in memory, at byte 4, after the rows have been turned
    // over.
    EXPECT_EQ(d.lpBits()[4], 0x12);
    // The third pixel of the top row has index 6, hence red 18, green 12, blue 6.
    EXPECT_EQ(d.Image().pixel(2, 0), qRgb(18, 12, 6));

    QFile e(dir.filePath("empty.bmp"));
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    EXPECT_EQ(d.CreateFromBitmapFile(dir.filePath("empty.bmp")), 0);
    QFile junk(dir.filePath("junk.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a bitmap at all, just some text");
    junk.close();
    EXPECT_EQ(d.CreateFromBitmapFile(dir.filePath("junk.bmp")), 0);
    // A failed load also drops the picture loaded before, so the old one cannot be relied on after
    // a result of 0.
    EXPECT_EQ(d.hDIB(), 0u);
    try {
        // A missing file is reported differently from an unreadable one: by an exception, not by
        // 0. Callers have to handle both.
        d.CreateFromBitmapFile(dir.filePath("missing.bmp"));
        FAIL() << "no error for a missing file";
    } catch (const rf::DibError &e) {
        EXPECT_EQ(e.number(), 53);
    }
}
