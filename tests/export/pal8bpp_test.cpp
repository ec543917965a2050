// cPal8bpp: the fixed tables in their exact layouts, the handle and the
// nearest-colour rule, and the octree: its clusters against a plain
// reference (a pointer tree with last-in-first-out reducible lists), the
// order of its entries (pool order, entry 0 the top-left pixel's cluster),
// the pool growth and the limits of small colour counts.
#include "export/dib.h"
#include "export/pal8bpp.h"
#include "graphics/alpha_dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

using rf::cDib;
using rf::cPal8bpp;

namespace {

using Rgb = std::tuple<int, int, int>;

Rgb Entry(const cPal8bpp &p, int i)
{
    return {p.rgbR(uint8_t(i)), p.rgbG(uint8_t(i)), p.rgbB(uint8_t(i))};
}

// A 32-bit picture from a list of colours, row by row.
cDib Picture(const std::vector<Rgb> &pixels, int width)
{
    cDib d;
    const int height = int((pixels.size() + size_t(width) - 1) / size_t(width));
    EXPECT_TRUE(d.Create(width, height, 32));
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint8_t *p = d.lpBits() + (i / size_t(width)) * size_t(d.BytesPerScanline()) + (i % size_t(width)) * 4;
        p[0] = uint8_t(std::get<2>(pixels[i]));
        p[1] = uint8_t(std::get<1>(pixels[i]));
        p[2] = uint8_t(std::get<0>(pixels[i]));
    }
    return d;
}

// ---- reference octree: nodes as objects, lists as vectors (last = newest)

struct RefNode
{
    bool leaf = false;
    int64_t r = 0, g = 0, b = 0, n = 0;
    std::array<std::unique_ptr<RefNode>, 8> kids;
};

struct RefTree
{
    RefNode root;
    int levels = 8;
    int leaves = 0;
    std::array<std::vector<RefNode *>, 9> lists;

    void Add(int R, int G, int B)
    {
        int lo[3] = {0, 0, 0}, hi[3] = {255, 255, 255};
        const int v[3] = {R, G, B};
        RefNode *node = &root;
        for (int depth = 1;; ++depth) {
            int k = 0;
            for (int c = 0; c < 3; ++c) {
                const int mid = int(std::nearbyint(lo[c] / 2.0 + hi[c] / 2.0));
                if (v[c] > mid) {
                    k += 1 << c;
                    lo[c] = mid;
                } else {
                    hi[c] = mid;
                }
            }
            auto &kid = node->kids[size_t(k)];
            if (!kid) {
                kid = std::make_unique<RefNode>();
                kid->leaf = depth == levels;
                if (!kid->leaf)
                    lists[size_t(depth)].push_back(kid.get());
            }
            if (kid->leaf) {
                leaves += kid->n == 0;
                kid->n++;
                kid->r += R;
                kid->g += G;
                kid->b += B;
                return;
            }
            node = kid.get();
        }
    }
    bool Reduce()
    {
        for (int d = levels; d >= 1; --d) {
            if (lists[size_t(d)].empty())
                continue;
            RefNode *n = lists[size_t(d)].back();
            lists[size_t(d)].pop_back();
            for (auto &k : n->kids)
                if (k) {
                    n->r += k->r;
                    n->g += k->g;
                    n->b += k->b;
                    n->n += k->n;
                    --leaves;
                    k.reset();
                }
            n->leaf = true;
            ++leaves;
            return true;
        }
        return false;
    }
    // The cluster that holds a colour now.
    Rgb Find(int R, int G, int B) const
    {
        int lo[3] = {0, 0, 0}, hi[3] = {255, 255, 255};
        const int v[3] = {R, G, B};
        const RefNode *node = &root;
        for (;;) {
            int k = 0;
            for (int c = 0; c < 3; ++c) {
                const int mid = int(std::nearbyint(lo[c] / 2.0 + hi[c] / 2.0));
                if (v[c] > mid) {
                    k += 1 << c;
                    lo[c] = mid;
                } else {
                    hi[c] = mid;
                }
            }
            node = node->kids[size_t(k)].get();
            if (!node)
                return {-1, -1, -1};
            if (node->leaf)
                return {int(std::nearbyint(double(node->r) / node->n)), int(std::nearbyint(double(node->g) / node->n)),
                        int(std::nearbyint(double(node->b) / node->n))};
        }
    }
    void Collect(const RefNode &n, std::vector<Rgb> &out) const
    {
        for (const auto &k : n.kids) {
            if (!k)
                continue;
            if (k->leaf)
                out.emplace_back(int(std::nearbyint(double(k->r) / k->n)), int(std::nearbyint(double(k->g) / k->n)),
                                 int(std::nearbyint(double(k->b) / k->n)));
            else
                Collect(*k, out);
        }
    }
};

// The sorted clusters, and the cluster of the first pixel.
std::pair<std::vector<Rgb>, Rgb> ReferenceClusters(const std::vector<Rgb> &pixels, int nColors)
{
    RefTree t;
    for (const Rgb &p : pixels) {
        t.Add(std::get<0>(p), std::get<1>(p), std::get<2>(p));
        while (t.leaves > nColors)
            if (!t.Reduce())
                break;
    }
    std::vector<Rgb> out;
    t.Collect(t.root, out);
    std::sort(out.begin(), out.end());
    const auto [r, g, b] = pixels.front();
    return {out, t.Find(r, g, b)};
}

} // namespace

TEST(Pal8bpp, FixedTablesHaveTheirExactLayouts)
{
    cPal8bpp p;
    p.CreateGreyScale(0);
    ASSERT_EQ(p.Entries(), 2);
    EXPECT_EQ(Entry(p, 1), Rgb(255, 255, 255));
    p.CreateGreyScale(1);
    ASSERT_EQ(p.Entries(), 16);
    EXPECT_EQ(Entry(p, 3), Rgb(51, 51, 51));
    p.CreateGreyScale(2);
    ASSERT_EQ(p.Entries(), 256);
    EXPECT_EQ(Entry(p, 200), Rgb(200, 200, 200));
    EXPECT_TRUE(p.IsGreyScale());

    p.CreateEGA();
    ASSERT_EQ(p.Entries(), 16);
    EXPECT_EQ(Entry(p, 1), Rgb(128, 0, 0));
    EXPECT_EQ(Entry(p, 7), Rgb(192, 192, 192));
    EXPECT_EQ(Entry(p, 8), Rgb(128, 128, 128));
    EXPECT_EQ(Entry(p, 14), Rgb(0, 255, 255));
    EXPECT_FALSE(p.IsGreyScale());

    const struct { int level, entries; std::vector<int> values; } cubes[] = {
        {0, 8, {0, 255}},
        {1, 27, {0, 128, 255}},
        {2, 64, {0, 85, 170, 255}},
        {3, 125, {0, 64, 128, 192, 255}},
        {4, 216, {0, 51, 102, 153, 204, 255}},
    };
    for (const auto &c : cubes) {
        p.CreateHalftone(c.level);
        ASSERT_EQ(p.Entries(), c.entries) << c.level;
        const int n = int(c.values.size());
        for (int b = 0; b < n; ++b)
            for (int g = 0; g < n; ++g)
                for (int r = 0; r < n; ++r)
                    ASSERT_EQ(Entry(p, r + n * g + n * n * b), Rgb(c.values[size_t(r)], c.values[size_t(g)], c.values[size_t(b)]))
                        << c.level << " " << r << g << b;
    }
    p.CreateHalftone(4);
    EXPECT_EQ(Entry(p, 1), Rgb(51, 0, 0));
    EXPECT_EQ(Entry(p, 6), Rgb(0, 51, 0));

    p.CreateWebsafe();
    ASSERT_EQ(p.Entries(), 256);
    EXPECT_EQ(Entry(p, 0), Rgb(0, 0, 0));
    EXPECT_EQ(Entry(p, 7), Rgb(192, 192, 192));
    EXPECT_EQ(Entry(p, 8), Rgb(51, 0, 0));
    EXPECT_EQ(Entry(p, 215), Rgb(204, 255, 255));
    EXPECT_EQ(Entry(p, 216), Rgb(0, 0, 0));
    EXPECT_EQ(Entry(p, 217), Rgb(8, 8, 8));
    EXPECT_EQ(Entry(p, 247), Rgb(248, 248, 248));
    EXPECT_EQ(Entry(p, 248), Rgb(128, 128, 128));
    EXPECT_EQ(Entry(p, 255), Rgb(255, 255, 255));
    // The cube part holds every colour of the 6 x 6 x 6 cube but its corners, once.
    std::vector<Rgb> cube;
    for (int i = 8; i <= 215; ++i)
        cube.push_back(Entry(p, i));
    std::sort(cube.begin(), cube.end());
    EXPECT_EQ(std::adjacent_find(cube.begin(), cube.end()), cube.end());
    for (const Rgb &c : cube) {
        const auto [r, g, b] = c;
        EXPECT_TRUE(r % 51 == 0 && g % 51 == 0 && b % 51 == 0);
        EXPECT_FALSE((r == 0 || r == 255) && (g == 0 || g == 255) && (b == 0 || b == 255));
    }
}

TEST(Pal8bpp, NearestColourUsesTheHandleAndTheLowestIndexOnTies)
{
    cPal8bpp p;
    EXPECT_FALSE(p.IsGreyScale()); // empty table
    // Without a handle the queries raise.
    p.Initialize(4);
    EXPECT_THROW(p.ClosestIndex(1, 2, 3), rf::DibError);

    std::vector<uint8_t> bytes = {
        0, 0, 0, 0,       // 0 black
        0, 0, 100, 0,     // 1 red 100
        0, 0, 100, 0,     // 2 the same red again
        200, 0, 0, 0,     // 3 blue 200
    };
    p.SetPalette(bytes);
    EXPECT_EQ(p.Entries(), 4);
    EXPECT_EQ(p.hPal(), 0u);
    p.BuildLogicalPalette();
    ASSERT_NE(p.hPal(), 0u);
    EXPECT_EQ(p.ClosestIndex(100, 0, 0), 1);  // equal entries: the lower one
    EXPECT_EQ(p.ClosestIndex(50, 0, 0), 0);   // 50 from black and from red 100: black
    EXPECT_EQ(p.ClosestIndex(0, 0, 150), 3);
    EXPECT_EQ(p.ClosestIndex(0, 0, 100), 0);  // 100 from black, 100 from blue 200
    uint8_t r = 9, g = 9, b = 9;
    p.ClosestColor(0, 10, 190, r, g, b);
    EXPECT_EQ(Rgb(r, g, b), Rgb(0, 0, 200));

    // Changing a record does not change the handle until it is rebuilt.
    p.setRgbB(3, 0);
    p.setRgbG(3, 200);
    EXPECT_EQ(p.ClosestIndex(0, 0, 190), 3);
    p.BuildLogicalPalette();
    EXPECT_EQ(p.ClosestIndex(0, 0, 190), 0);

    std::vector<uint8_t> back;
    p.GetPalette(back);
    ASSERT_EQ(back.size(), 16u);
    EXPECT_EQ(back[13], 200);
    // More than 256 entries are cut to the 256 records.
    p.SetPalette(std::vector<uint8_t>(2000, 7));
    EXPECT_EQ(p.Entries(), 256);
}

TEST(Pal8bpp, OptimalPaletteOfOneColourHasOneEntry)
{
    const cDib d = Picture(std::vector<Rgb>(12, Rgb(10, 200, 30)), 4);
    cPal8bpp p;
    p.CreateOptimal(d, 256, 8, 1, 1, 1);
    ASSERT_EQ(p.Entries(), 1);
    EXPECT_EQ(Entry(p, 0), Rgb(10, 200, 30));
    EXPECT_EQ(p.ClosestIndex(255, 255, 255), 0);
}

TEST(Pal8bpp, OptimalPaletteRefusesPicturesThatAreNot32Bits)
{
    cDib d;
    ASSERT_TRUE(d.Create(4, 4, 8));
    cPal8bpp p;
    p.CreateEGA();
    p.CreateOptimal(d, 256, 8, 1, 1, 1);
    EXPECT_EQ(p.Entries(), 16);
    EXPECT_EQ(Entry(p, 8), Rgb(128, 128, 128));
}

// Guards the choice of what to merge: the deepest list, newest node first.
TEST(Pal8bpp, OptimalPaletteMergesTheNewestDeepestNodeFirst)
{
    // A and B part at depth 3, C and D too; C's and D's common parent was
    // listed after A's and B's, so it is merged first.
    const std::vector<Rgb> px = {{0, 0, 0}, {0, 0, 40}, {255, 255, 255}, {255, 255, 215}};
    cPal8bpp p;
    p.CreateOptimal(Picture(px, 4), 3, 8, 1, 1, 1);
    ASSERT_EQ(p.Entries(), 3);
    EXPECT_EQ(Entry(p, 0), Rgb(0, 0, 0));
    EXPECT_EQ(Entry(p, 1), Rgb(0, 0, 40));
    EXPECT_EQ(Entry(p, 2), Rgb(255, 255, 235));
    EXPECT_EQ(p.Octree().leafCount, 3);
}

TEST(Pal8bpp, OptimalClustersMatchAPlainOctree)
{
    std::mt19937 rng(7);
    struct Case { int pixels; int nColors; int spread; };
    const Case cases[] = {{300, 256, 256}, {5000, 256, 256}, {5000, 16, 256}, {2000, 64, 40}, {600, 5, 256}};
    for (const Case &c : cases) {
        std::vector<Rgb> px;
        std::uniform_int_distribution<int> v(0, c.spread - 1);
        for (int i = 0; i < c.pixels; ++i)
            px.emplace_back(v(rng), v(rng), v(rng));
        cPal8bpp p;
        p.CreateOptimal(Picture(px, 50), c.nColors, 8, 1, 1, 1);
        std::vector<Rgb> got;
        for (int i = 0; i < p.Entries(); ++i)
            got.push_back(Entry(p, i));
        std::sort(got.begin(), got.end());
        // A short last row of the picture is padded with black pixels.
        while (px.size() % 50)
            px.emplace_back(0, 0, 0);
        const auto [clusters, first] = ReferenceClusters(px, c.nColors);
        EXPECT_EQ(got, clusters) << c.pixels << " " << c.nColors;
        EXPECT_LE(p.Entries(), std::max(c.nColors, 8));
        // Entry 0 is the cluster of the top-left pixel.
        EXPECT_EQ(Entry(p, 0), first) << c.pixels << " " << c.nColors;
    }
}

TEST(Pal8bpp, OptimalEntryZeroIsTheTopLeftPixelsCluster)
{
    // A picture whose top-left pixel is unique keeps it exactly at entry 0,
    // though the background comes first in no other sense.
    std::vector<Rgb> px(400, Rgb(250, 250, 250));
    px[0] = Rgb(12, 34, 56);
    px[399] = Rgb(0, 0, 0);
    cPal8bpp p;
    p.CreateOptimal(Picture(px, 20), 256, 8, 1, 1, 1);
    ASSERT_EQ(p.Entries(), 3);
    EXPECT_EQ(Entry(p, 0), Rgb(12, 34, 56));
    EXPECT_EQ(Entry(p, 1), Rgb(250, 250, 250));
    EXPECT_EQ(Entry(p, 2), Rgb(0, 0, 0));
}

TEST(Pal8bpp, FewerThanEightColoursKeepTheRootsChildren)
{
    // Eight colours, one in each of the root's octants.
    std::vector<Rgb> px;
    for (int k = 0; k < 8; ++k)
        px.emplace_back((k & 1) ? 200 : 20, (k & 2) ? 200 : 20, (k & 4) ? 200 : 20);
    cPal8bpp p;
    p.CreateOptimal(Picture(px, 8), 2, 8, 1, 1, 1);
    EXPECT_EQ(p.Entries(), 8);
    EXPECT_EQ(Entry(p, 0), Rgb(20, 20, 20));
}

TEST(Pal8bpp, NodePoolGrowsByATenth)
{
    // Each colour in its own octant of the root makes a chain of 8 new nodes.
    const struct { int colours; int lastIndex; } cases[] = {{6, 50}, {7, 63}, {8, 70}};
    for (const auto &c : cases) {
        std::vector<Rgb> px;
        for (int k = 0; k < c.colours; ++k)
            px.emplace_back((k & 1) ? 200 : 20, (k & 2) ? 200 : 20, (k & 4) ? 200 : 20);
        cPal8bpp p;
        p.CreateOptimal(Picture(px, c.colours), 256, 8, 1, 1, 1);
        EXPECT_EQ(p.Octree().nodesInUse, 1 + 8 * c.colours);
        EXPECT_EQ(p.Octree().LastIndex(), c.lastIndex) << c.colours;
    }
}

TEST(Pal8bpp, WeightsAndLevelsShapeTheClusters)
{
    // With 2 levels the leaves are 64-wide cells: close colours share one.
    const std::vector<Rgb> px = {{10, 10, 10}, {20, 30, 40}, {200, 10, 10}};
    cPal8bpp p;
    p.CreateOptimal(Picture(px, 3), 256, 2, 1, 1, 1);
    ASSERT_EQ(p.Entries(), 2);
    EXPECT_EQ(Entry(p, 0), Rgb(15, 20, 25));
    // A red weight of 2 moves red 100 above the first split (200 > 128).
    const std::vector<Rgb> px2 = {{10, 10, 10}, {100, 10, 10}};
    p.CreateOptimal(Picture(px2, 2), 256, 1, 1, 1, 1);
    EXPECT_EQ(p.Entries(), 1);
    p.CreateOptimal(Picture(px2, 2), 256, 1, 2, 1, 1);
    EXPECT_EQ(p.Entries(), 2);
    // Levels outside 1..8 change nothing.
    p.CreateOptimal(Picture(px2, 2), 256, 9, 1, 1, 1);
    EXPECT_EQ(p.Entries(), 2);
}
