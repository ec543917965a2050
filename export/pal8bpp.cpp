/*
 * Builds and searches a table of up to 256 colours, stored as four-byte records. The Create
 * methods fill the records, set the entry count and finish with CreateHPalette, which copies the
 * entries in use into the handle that nearest-colour searches read. Later edits to records or
 * count reach those searches only after BuildLogicalPalette. CreateOptimal feeds pixels one by one
 * through AddColorToTree, lets ReduceTree merge leaves while there are too many, then averages
 * each remaining leaf into an entry. The tree steps share m_tree, where nodes refer to each other
 * by pool index and 0 means none.
 */
#include "export/pal8bpp.h"

#include "export/dib.h"
#include "export/dib_pixels.h"
#include "graphics/alpha_dib.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rf {

void cPal8bpp::Initialize(int InitialEntries)
{
    // Destroy zeroes the count, so the new count has to be set after it.
    Destroy();
    m_entries = int16_t(std::clamp(InitialEntries, 0, 256));
}

void cPal8bpp::Destroy()
{
    m_entries = 0;
    m_records.fill(0);
    m_handle.clear();
    m_hasHandle = false;
}

void cPal8bpp::BuildLogicalPalette()
{
    CreateHPalette();
}

void cPal8bpp::CreateHPalette()
{
    // The handle keeps the first Entries records as they stand; a palette
    // of no entries has none.
    m_handle.assign(m_records.begin(), m_records.begin() + size_t(m_entries) * 4);
    m_hasHandle = m_entries > 0;
    if (!m_hasHandle)
        m_handle.clear();
}

void cPal8bpp::setEntries(int16_t New_Entries)
{
    m_entries = int16_t(std::clamp<int>(New_Entries, 0, 256));
}

void cPal8bpp::SetPalette(const std::vector<uint8_t> &palette)
{
    // An incomplete last record is dropped: 10 bytes give 2 entries.
    const int n = int(std::min<size_t>(palette.size() / 4, 256));
    // This also discards the old handle, so ClosestIndex throws until BuildLogicalPalette is
    // called.
    Initialize(n);
    std::memcpy(m_records.data(), palette.data(), size_t(n) * 4);
}

void cPal8bpp::GetPalette(std::vector<uint8_t> &palette) const
{
    palette.assign(m_records.begin(), m_records.begin() + size_t(m_entries) * 4);
}

uint8_t cPal8bpp::ClosestIndex(uint8_t r, uint8_t G, uint8_t b) const
{
    if (!m_hasHandle)
        throw DibError(6, QStringLiteral("cPal8bpp"), QStringLiteral("Overflow"));
    const int i = dibpx::NearestEntry(m_handle.data(), int(m_handle.size() / 4), r, G, b);
    // The handle holds at most 256 entries, so the index fits a byte.
    return uint8_t(i);
}

void cPal8bpp::ClosestColor(uint8_t r, uint8_t G, uint8_t b, uint8_t &cR, uint8_t &cG, uint8_t &cb) const
{
    // The index comes from the handle, but the colour returned is read from the current records.
    const uint8_t i = ClosestIndex(r, G, b);
    cR = rgbR(i);
    cG = rgbG(i);
    cb = rgbB(i);
}

bool cPal8bpp::IsGreyScale() const
{
    if (m_entries <= 0)
        return false;
    for (int i = 0; i < m_entries; ++i) {
        const uint8_t *e = &m_records[size_t(i) * 4];
        if (e[0] != e[1] || e[1] != e[2])
            return false;
    }
    return true;
}

// Writes one record in blue, green, red order without touching the count or the handle. The index
// must be 0 to 255, as it is not checked, and channels are cut to a byte.
void cPal8bpp::SetEntry(int index, int red, int green, int blue)
{
    uint8_t *e = &m_records[size_t(index) * 4];
    e[0] = uint8_t(blue);
    e[1] = uint8_t(green);
    e[2] = uint8_t(red);
    e[3] = 0;
}

void cPal8bpp::CreateGreyScale(int GreyLevels)
{
    int step;
    switch (GreyLevels) {
    case 0: step = 255; break;
    case 1: step = 17; break;
    case 2: step = 1; break;
    default: return;
    }
    Initialize(0);
    // Every step divides 255 exactly, so the ramp ends on white: step 17 gives last = 15 and the
    // values 0, 17, ... 255.
    const int last = 255 / step;
    for (int i = 0; i <= last; ++i)
        SetEntry(i, i * step, i * step, i * step);
    m_entries = int16_t(last + 1);
    CreateHPalette();
}

void cPal8bpp::SetVGADarkColors(int start)
{
    static const int c[8][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192}};
    for (int i = 0; i < 8; ++i)
        SetEntry(start + i, c[i][0], c[i][1], c[i][2]);
}

void cPal8bpp::SetVGABrightColors(int start)
{
    static const int c[8][3] = {{128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 8; ++i)
        SetEntry(start + i, c[i][0], c[i][1], c[i][2]);
}

void cPal8bpp::CreateEGA()
{
    Initialize(16);
    SetVGADarkColors(0);
    SetVGABrightColors(8);
    CreateHPalette();
}

void cPal8bpp::CreateHalftone(int HalftoneLevels)
{
    static const int steps[5] = {256, 128, 85, 64, 51};
    if (HalftoneLevels < 0 || HalftoneLevels > 4)
        return;
    const int step = steps[HalftoneLevels];
    // Channel values from 0 by the step while at most 256; 256 is written 255.
    int values[8];
    int n = 0;
    // Step 64 gives 0, 64, 128, 192 and 256 (stored as 255), five values; step 51 stops at 255
    // with six, so the largest cube has 216 entries.
    for (int v = 0; v <= 256; v += step)
        values[n++] = std::min(v, 255);
    Initialize(0);
    int index = 0;
    for (int bi = 0; bi < n; ++bi)
        for (int gi = 0; gi < n; ++gi)
            for (int ri = 0; ri < n; ++ri)
                SetEntry(index++, values[ri], values[gi], values[bi]);
    m_entries = int16_t(index);
    CreateHPalette();
}

void cPal8bpp::CreateWebsafe()
{
    // The count is final from here, and the zeroed records supply the black of entry 216.
    Initialize(256);
    SetVGADarkColors(0);
    SetVGABrightColors(248);
    int index = 8;
    for (int b = 0; b <= 255; b += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int r = 0; r <= 255; r += 51) {
                // The eight corners of the cube are VGA colours already.
                const int sum = r + g + b;
                const int zeros = (r == 0) + (g == 0) + (b == 0);
                // Tests for black, white, one full channel with two zeros, and two full channels
                // with one zero. The 208 colours left fill entries 8 to 215.
                if (sum == 0 || sum == 765 || (sum == 255 && zeros == 2) || (sum == 510 && zeros == 1))
                    continue;
                SetEntry(index++, r, g, b);
            }
    // Entry 216 stays black; 217 to 247 are greys 8 to 248.
    for (int k = 0; k <= 30; ++k)
        SetEntry(217 + k, 8 * (k + 1), 8 * (k + 1), 8 * (k + 1));
    CreateHPalette();
}

// ---- octree -------------------------------------------------------------

int32_t cPal8bpp::NewNode()
{
    OctreeState &t = m_tree;
    ++t.nodesInUse;
    if (t.freeHead != 0) {
        const int32_t n = t.freeHead;
        t.freeHead = t.pool[size_t(n)].next;
        t.pool[size_t(n)].children.fill(0);
        return n;
    }
    const int32_t n = t.nodesInUse;
    if (n > t.LastIndex()) {
        // Grow by a tenth, keeping what is there.
        const int32_t last = int32_t(std::nearbyint(double(t.nodesInUse) * 1.1));
        // The maximum with n matters for small pools, where a tenth rounds away to nothing.
        t.pool.resize(size_t(std::max(last, n)) + 1);
    }
    return n;
}

void cPal8bpp::FreeNode(int32_t node)
{
    OctreeState &t = m_tree;
    OctreeNode &n = t.pool[size_t(node)];
    // The next field serves both lists, so a node must be out of its reducible list before it is
    // freed.
    n.next = t.freeHead;
    t.freeHead = node;
    // Clearing the flag keeps freed nodes, whose old counts remain, out of the final sweep in
    // CreateOptimal.
    n.leaf = false;
    n.listed = false;
    --t.nodesInUse;
}

// Walks down from the root, halving each channel's range at every depth, and adds the pixel to the
// leaf it reaches. With weight 1, a value of 200 is above 128, then above 192, then not above 224,
// giving bits 1, 1, 0.
void cPal8bpp::AddColorToTree(uint8_t R, uint8_t G, uint8_t B)
{
    OctreeState &t = m_tree;
    const uint8_t value[3] = {R, G, B};
    int lo[3] = {0, 0, 0}, hi[3] = {255, 255, 255};
    int32_t node = 1;
    for (int depth = 1;; ++depth) {
        int k = 0;
        for (int c = 0; c < 3; ++c) {
            // The range's middle, rounded to a byte (halves to even).
            const int mid = int(std::nearbyint(lo[c] / 2.0 + hi[c] / 2.0));
            // Weights only steer the path; the sums below take the unweighted channels.
            if (float(value[c]) * t.weights[c] > float(mid)) {
                k |= 1 << c;
                lo[c] = mid;
            } else {
                hi[c] = mid;
            }
        }
        int32_t child = t.pool[size_t(node)].children[size_t(k)];
        if (child == 0) {
            child = NewNode(); // may move the pool
            OctreeNode &n = t.pool[size_t(child)];
            // A recycled node still carries its old sums and count; NewNode clears only its
            // children.
            n.next = 0;
            n.leaf = depth == t.depthLimit;
            n.count = 0;
            n.redSum = n.greenSum = n.blueSum = 0;
            t.pool[size_t(node)].children[size_t(k)] = child;
        }
        OctreeNode &n = t.pool[size_t(child)];
        if (n.leaf) {
            // A zero count marks a leaf created just now; merged leaves were already counted by
            // ReduceTree.
            if (n.count == 0)
                ++t.leafCount;
            ++n.count;
            n.redSum += R;
            n.greenSum += G;
            n.blueSum += B;
            return;
        }
        // Linking a node twice would corrupt the list, hence the flag.
        if (!n.listed) {
            n.next = t.reducible[size_t(depth)];
            t.reducible[size_t(depth)] = child;
            n.listed = true;
        }
        node = child;
    }
}

// Merges the children of one node at the deepest depth that has listed nodes, which guarantees
// that those children are all leaves. Returns false when nothing is listed; the root never is, so
// up to eight leaves can remain.
bool cPal8bpp::ReduceTree()
{
    OctreeState &t = m_tree;
    int depth = t.depthLimit;
    while (depth >= 1 && t.reducible[size_t(depth)] == 0)
        --depth;
    if (depth < 1)
        return false;
    const int32_t node = t.reducible[size_t(depth)];
    t.reducible[size_t(depth)] = t.pool[size_t(node)].next;
    int64_t r = 0, g = 0, b = 0;
    int32_t count = 0;
    for (int k = 0; k < 8; ++k) {
        const int32_t child = t.pool[size_t(node)].children[size_t(k)];
        if (child == 0)
            continue;
        const OctreeNode &c = t.pool[size_t(child)];
        r += c.redSum;
        g += c.greenSum;
        b += c.blueSum;
        count += c.count;
        FreeNode(child);
        // Three children merged into one leaf lower the count by two, but a single child leaves it
        // unchanged, so the caller has to loop.
        --t.leafCount;
        t.pool[size_t(node)].children[size_t(k)] = 0;
    }
    OctreeNode &n = t.pool[size_t(node)];
    n.count = count;
    n.redSum = r;
    n.greenSum = g;
    n.blueSum = b;
    n.leaf = true; // stays "listed": a leaf is never listed again
    ++t.leafCount;
    return true;
}

void cPal8bpp::CreateOptimal(const cDib &oDIB32, int nColors, int nLevels, float RWeight, float GWeight,
                             float BWeight)
{
    if (oDIB32.bpp() != 32 || nLevels < 1 || nLevels > 8)
        return;
    nColors = std::min(nColors, 256);

    OctreeState &t = m_tree;
    t = OctreeState{};
    t.weights[0] = RWeight;
    t.weights[1] = GWeight;
    t.weights[2] = BWeight;
    t.pool.assign(51, OctreeNode{}); // nodes 1 to 50
    t.depthLimit = nLevels;
    // The root is node 1 and does not come from NewNode, so it is counted here.
    t.nodesInUse = 1;

    const uint8_t *bits = oDIB32.lpBits();
    const int32_t w = oDIB32.Width(), h = oDIB32.Height();
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t *p = bits + size_t(y) * size_t(oDIB32.BytesPerScanline());
        for (int32_t x = 0; x < w; ++x, p += 4) {
            AddColorToTree(p[2], p[1], p[0]);
            while (t.leafCount > nColors)
                if (!ReduceTree())
                    break;
        }
    }

    // Resets the records and handle but not m_tree, which is read next.
    Initialize(0);
    int written = 0;
    for (size_t i = 1; i < t.pool.size() && written < 256; ++i) {
        const OctreeNode &n = t.pool[i];
        if (!n.leaf || n.count <= 0)
            continue;
        const double c = n.count;
        // The entry is the mean of the leaf's pixels, halves going to even: reds 10 and 13 average
        // 11.5 and give 12, while 10 and 11 give 10.
        SetEntry(written++, int(std::nearbyint(double(n.redSum) / c)), int(std::nearbyint(double(n.greenSum) / c)),
                 int(std::nearbyint(double(n.blueSum) / c)));
    }
    m_entries = int16_t(written);
    CreateHPalette();
}

} // namespace rf
