// mDither8bpp: the tables, the six pixel loops against a plain reference
// written from the rules (whole work copy, rounding at each step, no
// tables), the palette from the 150 x 150 copy against the literal steps
// (picture, 32-bit copy, best fit, resize), and the edge cases of the modes.
#include "export/dib.h"
#include "export/dither8bpp.h"
#include "export/pal8bpp.h"
#include "tests/support/scoped_global.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using rf::cDib;
using rf::cPal8bpp;
namespace dz = rf::mDither8bpp;

namespace {

constexpr int kT16[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};
constexpr int kT51[4][4] = {{3, 29, 10, 35}, {41, 16, 48, 22}, {13, 38, 6, 32}, {51, 26, 45, 19}};

// A page-like picture: flat areas, a gradient and noise.
QImage Page(int w, int h, uint32_t seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            QRgb c;
            if (x < w / 3)
                c = qRgb(250, 245, 230);
            else if (y < h / 2)
                c = qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 128);
            else
                c = qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256));
            img.setPixel(x, y, c);
        }
    return img;
}

cDib Dib32(const QImage &img)
{
    cDib d;
    d.CreateFromStdPicture(img, true);
    return d;
}

int Nearest(const cPal8bpp &p, int r, int g, int b)
{
    int best = 0, bestD = 1 << 30;
    for (int i = 0; i < p.Entries(); ++i) {
        const int dr = p.rgbR(uint8_t(i)) - r, dg = p.rgbG(uint8_t(i)) - g, db = p.rgbB(uint8_t(i)) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// The reduction as the rules state it, on a work copy of the whole picture.
std::vector<uint8_t> Reference(const QImage &img, const cPal8bpp &pal, int paletteMode, int ditherMode)
{
    const int w = img.width(), h = img.height();
    std::vector<int> work(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            int *p = &work[(size_t(y) * size_t(w) + size_t(x)) * 3];
            p[0] = qRed(c);
            p[1] = qGreen(c);
            p[2] = qBlue(c);
        }
    auto lvl6 = [](double j) { return std::clamp(int(std::nearbyint(j / 51.0)), 0, 5); };
    auto lvl16 = [](double j) { return std::clamp(int(std::nearbyint(j / 17.0)), 0, 15); };
    std::vector<uint8_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int *p = &work[(size_t(y) * size_t(w) + size_t(x)) * 3];
            int off = 0;
            if (ditherMode == 1)
                off = paletteMode == 0 ? 26 - kT51[y % 4][x % 4] : 8 - kT16[y % 4][x % 4];
            int index;
            if (paletteMode == 0) {
                index = lvl6(p[0] + off) + 6 * lvl6(p[1] + off) + 36 * lvl6(p[2] + off);
            } else {
                const int r4 = lvl16(p[0] + off), g4 = lvl16(p[1] + off), b4 = lvl16(p[2] + off);
                index = Nearest(pal, 17 * r4, 17 * g4, 17 * b4);
            }
            out[size_t(y) * size_t(w) + size_t(x)] = uint8_t(index);
            if (ditherMode != 2)
                continue;
            const int e[3] = {p[0] - pal.rgbR(uint8_t(index)), p[1] - pal.rgbG(uint8_t(index)),
                              p[2] - pal.rgbB(uint8_t(index))};
            if (std::abs(e[0]) + std::abs(e[1]) + std::abs(e[2]) <= 3)
                continue;
            auto add = [&](int nx, int ny, int k) {
                if (nx < 0 || nx >= w || ny >= h)
                    return;
                int *q = &work[(size_t(ny) * size_t(w) + size_t(nx)) * 3];
                for (int c = 0; c < 3; ++c)
                    q[c] = std::clamp(q[c] + int(std::nearbyint(k * e[c] / 16.0)), 0, 255);
            };
            add(x + 1, y, 7);
            add(x, y + 1, 5);
            add(x + 1, y + 1, 1);
            add(x - 1, y + 1, 3);
        }
    return out;
}

std::vector<uint8_t> Indices(const cDib &d)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < d.Height(); ++y)
        out.insert(out.end(), d.lpBits() + size_t(y) * size_t(d.BytesPerScanline()),
                   d.lpBits() + size_t(y) * size_t(d.BytesPerScanline()) + d.Width());
    return out;
}

std::vector<uint8_t> Reduce(const cDib &src, cPal8bpp &pal, int paletteMode, int ditherMode)
{
    dz::InitDitherTables();
    const auto palette = rf::test::ScopedSet(dz::PaletteMode, dz::SetPaletteMode, paletteMode);
    const auto dither = rf::test::ScopedSet(dz::DitherMode, dz::SetDitherMode, ditherMode);
    cDib target;
    dz::ReduceTo8bpp(src, target, pal);
    EXPECT_EQ(target.bpp(), 8);
    EXPECT_EQ(target.Width(), src.Width());
    EXPECT_EQ(target.Height(), src.Height());
    return Indices(target);
}

} // namespace

TEST(Dither8bpp, TablesRoundHalvesToEven)
{
    dz::InitDitherTables();
    EXPECT_EQ(dz::Level6(-51), 0);
    EXPECT_EQ(dz::Level6(25), 0);   // 0.49
    EXPECT_EQ(dz::Level6(26), 1);   // 0.51
    EXPECT_EQ(dz::Level6(128), 3);  // 2.51
    EXPECT_EQ(dz::Level6(280), 5);
    EXPECT_EQ(dz::Level16(-8), 0);
    EXPECT_EQ(dz::Level16(8), 0);   // 0.47
    EXPECT_EQ(dz::Level16(9), 1);
    EXPECT_EQ(dz::Level16(262), 15);
    EXPECT_EQ(dz::Diffusion(7, 8), 4);    // 3.5 -> 4
    EXPECT_EQ(dz::Diffusion(7, 24), 10);  // 10.5 -> 10
    EXPECT_EQ(dz::Diffusion(1, 8), 0);    // 0.5 -> 0
    EXPECT_EQ(dz::Diffusion(1, -24), -2); // -1.5 -> -2
    EXPECT_EQ(dz::Diffusion(5, 255), 80);
    EXPECT_EQ(dz::Diffusion(3, -255), -48);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(dz::T16(x, y), kT16[y][x]);
            EXPECT_EQ(dz::T51(x, y), kT51[y][x]);
            EXPECT_EQ(dz::T51(x, y), int(std::nearbyint(kT16[y][x] * 51.0 / 16.0)));
        }
}

TEST(Dither8bpp, SixLoopsMatchTheRules)
{
    const QImage pictures[] = {Page(37, 23, 1), Page(1, 17, 2), Page(16, 1, 3), Page(2, 2, 4)};
    for (const QImage &img : pictures) {
        const cDib src = Dib32(img);
        for (int pm = 0; pm <= 1; ++pm)
            for (int dm = 0; dm <= 2; ++dm) {
                cPal8bpp pal;
                const std::vector<uint8_t> got = Reduce(src, pal, pm, dm);
                ASSERT_EQ(pal.Entries(), pm == 0 ? 216 : pal.Entries());
                EXPECT_EQ(got, Reference(img, pal, pm, dm))
                    << img.width() << "x" << img.height() << " palette " << pm << " dither " << dm;
                if (pm == 1) {
                    // The inverse map is the nearest entry to each cell centre.
                    const uint8_t *map = dz::InverseColorMap();
                    for (int i = 0; i < 4096; i += 37)
                        ASSERT_EQ(map[i], Nearest(pal, 17 * (i % 16), 17 * (i / 16 % 16), 17 * (i / 256)));
                }
            }
    }
}

TEST(Dither8bpp, OptimalPaletteComesFromACopyFittedInto150)
{
    for (const QImage &img : {Page(600, 300, 5), Page(97, 40, 6), Page(151, 700, 7)}) {
        const cDib src = Dib32(img);
        cPal8bpp pal;
        const std::vector<uint8_t> got = Reduce(src, pal, 1, 0);

        // The literal steps: a 32-bit copy of the picture, fitted and resized
        // with stretching, quantised to 256 colours with 8 levels.
        cDib temp;
        ASSERT_EQ(temp.CreateFromStdPicture(src.Image(), true), 32);
        int bfx = 0, bfy = 0, bfW = 0, bfH = 0;
        temp.GetBestFitInfo(150, 150, bfx, bfy, bfW, bfH, false);
        temp.Resize(bfW, bfH, true);
        EXPECT_LE(std::max(temp.Width(), temp.Height()), 150);
        cPal8bpp literal;
        literal.CreateOptimal(temp, 256, 8, 1.0f, 1.0f, 1.0f);
        ASSERT_EQ(pal.Entries(), literal.Entries()) << img.width();
        EXPECT_EQ(std::memcmp(pal.lpPalette(), literal.lpPalette(), 1024), 0) << img.width();
    }
}

TEST(Dither8bpp, TargetCarriesThePalettesRecords)
{
    const cDib src = Dib32(Page(20, 10, 8));
    cPal8bpp pal;
    const auto palette = rf::test::ScopedSet(dz::PaletteMode, dz::SetPaletteMode, 1);
    const auto dither = rf::test::ScopedSet(dz::DitherMode, dz::SetDitherMode, 1);
    cDib target;
    dz::ReduceTo8bpp(src, target, pal);
    std::vector<uint8_t> table;
    target.GetPalette(table);
    ASSERT_EQ(table.size(), 1024u);
    EXPECT_EQ(std::memcmp(table.data(), pal.lpPalette(), 1024), 0);
    // Entry 0 is the top-left pixel's cluster: the page background here.
    EXPECT_EQ(pal.rgbR(0), 250);
    EXPECT_EQ(pal.rgbG(0), 245);
    EXPECT_EQ(pal.rgbB(0), 230);
    EXPECT_EQ(target.lpBits()[0], 0);
}

TEST(Dither8bpp, HalftoneSolidTakesTheNearestCubeLevels)
{
    QImage img(1, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 128, 0));
    cPal8bpp pal;
    EXPECT_EQ(Reduce(Dib32(img), pal, 0, 0), std::vector<uint8_t>{23}); // 5 + 6 x 3 + 0
}

TEST(Dither8bpp, OptimalSolidGivesOneIndexPerLevelCell)
{
    // Every value of 9..25 rounds to level 1 of sixteen.
    QImage img(17, 17, QImage::Format_RGB32);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x)
            img.setPixel(x, y, qRgb(9 + x, 9 + y, 25 - x));
    cPal8bpp pal;
    const std::vector<uint8_t> got = Reduce(Dib32(img), pal, 1, 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), got[0]), long(got.size()));
}

TEST(Dither8bpp, OrderedKeepsFlatAreasOnALevel)
{
    for (int v : {0, 51, 102, 153, 204, 255}) {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(qRgb(v, 255 - v, v));
        cPal8bpp pal;
        const std::vector<uint8_t> got = Reduce(Dib32(img), pal, 0, 1);
        const int want = v / 51 + 6 * ((255 - v) / 51) + 36 * (v / 51);
        EXPECT_EQ(std::count(got.begin(), got.end(), uint8_t(want)), 64) << v;
    }
    // Between two levels: a fixed 4 x 4 mixture of both.
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(qRgb(25, 25, 25));
    cPal8bpp pal;
    const std::vector<uint8_t> got = Reduce(Dib32(img), pal, 0, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(got[size_t(y * 8 + x)], got[size_t((y % 4) * 8 + x % 4)]);
    EXPECT_GT(std::count(got.begin(), got.end(), uint8_t(0)), 0);
    EXPECT_GT(std::count(got.begin(), got.end(), uint8_t(43)), 0); // level 1 in all three channels
}

TEST(Dither8bpp, DiffusionOfCubeColoursChangesNothingAndLeavesTheSourceAlone)
{
    QImage img(19, 7, QImage::Format_RGB32);
    std::mt19937 rng(9);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 19; ++x)
            img.setPixel(x, y, qRgb(51 * int(rng() % 6), 51 * int(rng() % 6), 51 * int(rng() % 6)));
    const cDib src = Dib32(img);
    cPal8bpp pal;
    EXPECT_EQ(Reduce(src, pal, 0, 2), Reduce(src, pal, 0, 0));
    const QImage noisy = Page(30, 20, 10);
    const cDib src2 = Dib32(noisy);
    Reduce(src2, pal, 1, 2);
    Reduce(src2, pal, 0, 2);
    EXPECT_EQ(src2.Image(), noisy);
}

TEST(Dither8bpp, OtherModesAndSourcesAreHandled)
{
    const QImage img = Page(12, 9, 11);
    // Deviation: a source of another depth is read through a 32-bit copy
    // (the loops address 4 bytes a pixel and would read past its memory).
    cDib eight;
    eight.CreateFromStdPicture(img.convertToFormat(QImage::Format_Indexed8), false);
    ASSERT_EQ(eight.bpp(), 8);
    cPal8bpp a, b;
    EXPECT_EQ(Reduce(eight, a, 1, 2), Reduce(Dib32(eight.Image()), b, 1, 2));

    // Deviation: a picture so thin that its 150 x 150 copy would round a side
    // to 0 pixels keeps one pixel there, so it still gets a palette.
    for (const QSize s : {QSize(1, 1000), QSize(1000, 3)}) {
        cPal8bpp thin;
        const std::vector<uint8_t> got = Reduce(Dib32(Page(s.width(), s.height(), 12)), thin, 1, 0);
        EXPECT_GT(thin.Entries(), 0) << s.width();
        EXPECT_EQ(got.size(), size_t(s.width()) * size_t(s.height()));
    }

    // A palette mode other than 0 and 1: no palette built, no pixels written.
    cPal8bpp pal;
    pal.CreateEGA();
    const std::vector<uint8_t> none = Reduce(Dib32(img), pal, 2, 0);
    EXPECT_EQ(std::count(none.begin(), none.end(), uint8_t(0)), long(none.size()));
    EXPECT_EQ(pal.Entries(), 16);
    const auto palette = rf::test::ScopedSet(dz::PaletteMode, dz::SetPaletteMode, 0);
    const auto dither = rf::test::ScopedSet(dz::DitherMode, dz::SetDitherMode, 7);
    cDib target;
    dz::ReduceTo8bpp(Dib32(img), target, pal);
    EXPECT_EQ(target.bpp(), 8);
    EXPECT_EQ(pal.Entries(), 216);

    // Deviation: an empty source leaves the target empty and builds no palette
    // (instead of failing in the palette queries).
    cDib empty;
    ASSERT_TRUE(target.Create(3, 3, 8));
    dz::ReduceTo8bpp(empty, target, pal);
    EXPECT_EQ(target.hDIB(), 0u);
    EXPECT_EQ(dz::PaletteMode(), 0);
    EXPECT_EQ(dz::DitherMode(), 7);
}

TEST(Dither8bpp, AViewOfThePictureGivesTheIndicesAndPaletteOfItsCopy)
{
    // The page is reduced where it lies, without a 32-bit copy: in every
    // mode the palette and indices are those of the copy, whatever the
    // fourth byte of its pixels holds (255 in the page, anything in a
    // picture with alpha).
    QImage rgb = Page(173, 61, 21);
    QImage argb = rgb.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | uint32_t((x * 7 + y) & 0xFF) << 24;
    }
    for (QImage *img : {&rgb, &argb}) {
        const cDib copy = Dib32(*img);
        for (int paletteMode : {0, 1}) {
            for (int ditherMode : {0, 1, 2}) {
                dz::InitDitherTables();
                const auto palette = rf::test::ScopedSet(dz::PaletteMode, dz::SetPaletteMode, paletteMode);
                const auto dither = rf::test::ScopedSet(dz::DitherMode, dz::SetDitherMode, ditherMode);
                cPal8bpp fromCopy, fromView;
                cDib a, b;
                dz::ReduceTo8bpp(copy, a, fromCopy);
                QImage holder;
                dz::ReduceTo8bpp(rf::dibpx::ViewOfImage(*img, holder), b, fromView);
                EXPECT_TRUE(holder.isNull());  // read in place
                ASSERT_EQ(b.bpp(), 8);
                EXPECT_EQ(Indices(a), Indices(b)) << paletteMode << ditherMode;
                std::vector<uint8_t> pa, pb;
                a.GetPalette(pa);
                b.GetPalette(pb);
                EXPECT_EQ(pa, pb) << paletteMode << ditherMode;
                EXPECT_EQ(std::memcmp(fromCopy.lpPalette(), fromView.lpPalette(), 1024), 0);
            }
        }
    }
    // A view that is empty or not of 32 bits leaves the target empty.
    cDib target;
    cPal8bpp pal;
    ASSERT_TRUE(target.Create(3, 3, 8));
    dz::ReduceTo8bpp(rf::dibpx::View{}, target, pal);
    EXPECT_EQ(target.hDIB(), 0u);
    const QImage gray = rgb.convertToFormat(QImage::Format_Grayscale8);
    QImage holder;
    ASSERT_TRUE(target.Create(3, 3, 8));
    dz::ReduceTo8bpp(rf::dibpx::ViewOfImage(gray, holder), target, pal);
    EXPECT_EQ(target.hDIB(), 0u);
}

TEST(Dither8bpp, RowsOnRequestAreTheRowsOfTheTarget)
{
    // Rows given one at a time are the target's rows: in any order for
    // solid and ordered dithering, in order (and again from row 0, starting
    // over) for the error diffusion.
    const QImage img = Page(57, 23, 31);
    for (int paletteMode : {0, 1}) {
        for (int ditherMode : {0, 1, 2}) {
            dz::InitDitherTables();
            const auto palette = rf::test::ScopedSet(dz::PaletteMode, dz::SetPaletteMode, paletteMode);
            const auto dither = rf::test::ScopedSet(dz::DitherMode, dz::SetDitherMode, ditherMode);
            cPal8bpp whole, byRows;
            cDib target;
            QImage holder;
            const rf::dibpx::View view = rf::dibpx::ViewOfImage(img, holder);
            dz::ReduceTo8bpp(view, target, whole);
            const std::vector<uint8_t> want = Indices(target);
            dz::RowReducer rows(view, byRows);
            EXPECT_EQ(rows.AnyOrder(), ditherMode != 2);
            EXPECT_EQ(std::memcmp(whole.lpPalette(), byRows.lpPalette(), 1024), 0);
            for (int pass = 0; pass < 2; ++pass) {
                std::vector<uint8_t> got(want.size());
                for (int i = 0; i < img.height(); ++i) {
                    // The second pass asks bottom-up where the mode allows it.
                    const int y = pass == 1 && rows.AnyOrder() ? img.height() - 1 - i : i;
                    rows.Row(y, got.data() + size_t(y) * size_t(img.width()));
                }
                EXPECT_EQ(got, want) << paletteMode << ditherMode << pass;
            }
        }
    }
}
