#include "export/dither8bpp.h"

#include "export/dib.h"
#include "export/pal8bpp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace rf::mDither8bpp {

namespace {

constexpr int kT16[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};
constexpr int kT51[4][4] = {{3, 29, 10, 35}, {41, 16, 48, 22}, {13, 38, 6, 32}, {51, 26, 45, 19}};

struct Module
{
    int32_t paletteMode = 0;
    int32_t ditherMode = 0;
    bool tablesBuilt = false;
    std::array<uint8_t, 332> level6{};  // j = -51..280 at j + 51
    std::array<uint8_t, 271> level16{}; // j = -8..262 at j + 8
    std::array<std::array<int16_t, 511>, 4> diffusion{}; // k = 1, 3, 5, 7; e = -255..255 at e + 255
    std::array<uint8_t, 1024> paletteBytes{};
    std::array<uint8_t, 4096> inverseMap{};
};

Module &M()
{
    static Module m;
    return m;
}

const uint8_t *L6() { return M().level6.data() + 51; }
const uint8_t *L16() { return M().level16.data() + 8; }

inline void Split(uint32_t w, int &r, int &g, int &b)
{
    b = int(w & 0xFF);
    g = int((w >> 8) & 0xFF);
    r = int((w >> 16) & 0xFF);
}

// ---- solid and ordered ---------------------------------------------------
//
// `index(r, g, b, offset)` gives the palette index of a pixel whose channel
// values are shifted by `offset` before they are rounded to a level.

template <typename Index>
void SolidRow(const dibpx::View &src, int32_t y, uint8_t *d, Index index)
{
    const int32_t w = src.width;
    const uint32_t *s = reinterpret_cast<const uint32_t *>(src.row(y));
    // Pictures of diagrams are mostly runs of one colour: reuse the last answer.
    uint32_t last = ~0u;
    uint8_t lastIndex = 0;
    for (int32_t x = 0; x < w; ++x) {
        const uint32_t px = s[x] & 0x00FFFFFFu;
        if (px != last) {
            int r, g, b;
            Split(px, r, g, b);
            last = px;
            lastIndex = index(r, g, b, 0);
        }
        d[x] = lastIndex;
    }
}

template <typename Index>
void OrderedRow(const dibpx::View &src, int32_t y, uint8_t *d, const int (&thresholds)[4][4], int shift,
                Index index)
{
    const int32_t w = src.width;
    const uint32_t *s = reinterpret_cast<const uint32_t *>(src.row(y));
    const int *t = thresholds[y & 3];
    const int offsets[4] = {shift - t[0], shift - t[1], shift - t[2], shift - t[3]};
    for (int32_t x = 0; x < w; ++x) {
        int r, g, b;
        Split(s[x], r, g, b);
        d[x] = index(r, g, b, offsets[x & 3]);
    }
}

} // namespace

// ---- Floyd-Steinberg -----------------------------------------------------
//
// The current (error-laden) values live in two rows of red, green, blue
// triples: the row being written and the row below. Each addition is
// limited to 0..255 at once, in the order in which a work copy of the whole
// picture would receive it, so the result is the same while the source is
// left alone.

struct RowReducer::Diffusion
{
    std::vector<int16_t> rowA, rowB;
    int16_t *cur = nullptr;
    int16_t *below = nullptr;
};

namespace {

template <typename Index>
void DiffusedRow(const dibpx::View &src, int32_t y, uint8_t *d, int16_t *&cur, int16_t *&below, Index index)
{
    Module &m = M();
    const int32_t w = src.width, h = src.height;
    const int32_t lastCol = w - 1, lastRow = h - 1;
    auto load = [&](int16_t *row, int32_t ly) {
        const uint32_t *s = reinterpret_cast<const uint32_t *>(src.row(ly));
        for (int32_t x = 0; x < w; ++x) {
            int r, g, b;
            Split(s[x], r, g, b);
            row[3 * x] = int16_t(r);
            row[3 * x + 1] = int16_t(g);
            row[3 * x + 2] = int16_t(b);
        }
    };
    const int16_t *d1 = m.diffusion[0].data() + 255;
    const int16_t *d3 = m.diffusion[1].data() + 255;
    const int16_t *d5 = m.diffusion[2].data() + 255;
    const int16_t *d7 = m.diffusion[3].data() + 255;
    auto raise = [](int16_t &v, int16_t by) {
        const int n = v + by;
        v = int16_t(n < 0 ? 0 : (n > 255 ? 255 : n));
    };

    if (y == 0)
        load(cur, 0);
    const bool hasBelow = y < lastRow;
    if (hasBelow)
        load(below, y + 1);
    for (int32_t x = 0; x < w; ++x) {
        int16_t *p = cur + 3 * x;
        const uint8_t i = index(p[0], p[1], p[2], 0);
        d[x] = i;
        const uint8_t *e = m.paletteBytes.data() + 4 * size_t(i);
        const int er = p[0] - e[2], eg = p[1] - e[1], eb = p[2] - e[0];
        if (std::abs(er) + std::abs(eg) + std::abs(eb) <= 3)
            continue;
        const int errs[3] = {er, eg, eb};
        for (int c = 0; c < 3; ++c) {
            const int ec = errs[c];
            if (x < lastCol)
                raise(p[3 + c], d7[ec]);
            if (hasBelow) {
                int16_t *q = below + 3 * x;
                raise(q[c], d5[ec]);
                if (x < lastCol)
                    raise(q[3 + c], d1[ec]);
                if (x > 0)
                    raise(q[c - 3], d3[ec]);
            }
        }
    }
    std::swap(cur, below);
}

} // namespace

void InitDitherTables()
{
    Module &m = M();
    for (int j = -51; j <= 280; ++j)
        m.level6[size_t(j + 51)] = uint8_t(std::clamp(int(std::nearbyint(j / 51.0)), 0, 5));
    for (int j = -8; j <= 262; ++j)
        m.level16[size_t(j + 8)] = uint8_t(std::clamp(int(std::nearbyint(j / 17.0)), 0, 15));
    static const int ks[4] = {1, 3, 5, 7};
    for (int t = 0; t < 4; ++t)
        for (int e = -255; e <= 255; ++e)
            m.diffusion[size_t(t)][size_t(e + 255)] = int16_t(std::nearbyint(ks[t] * e / 16.0));
    m.tablesBuilt = true;
}

void SetPaletteMode(int32_t mode) { M().paletteMode = mode; }
int32_t PaletteMode() { return M().paletteMode; }
void SetDitherMode(int32_t mode) { M().ditherMode = mode; }
int32_t DitherMode() { return M().ditherMode; }

void BuildInverseColorMap(const cPal8bpp &palette)
{
    Module &m = M();
    for (int r4 = 0; r4 < 16; ++r4)
        for (int g4 = 0; g4 < 16; ++g4)
            for (int b4 = 0; b4 < 16; ++b4)
                m.inverseMap[size_t(r4 + 16 * g4 + 256 * b4)] =
                    palette.ClosestIndex(uint8_t(17 * r4), uint8_t(17 * g4), uint8_t(17 * b4));
}

const uint8_t *InverseColorMap() { return M().inverseMap.data(); }

int Level6(int j)
{
    if (!M().tablesBuilt)
        InitDitherTables();
    return L6()[std::clamp(j, -51, 280)];
}

int Level16(int j)
{
    if (!M().tablesBuilt)
        InitDitherTables();
    return L16()[std::clamp(j, -8, 262)];
}

int T16(int x, int y) { return kT16[y & 3][x & 3]; }
int T51(int x, int y) { return kT51[y & 3][x & 3]; }

int Diffusion(int k, int e)
{
    if (!M().tablesBuilt)
        InitDitherTables();
    const int t = k == 1 ? 0 : k == 3 ? 1 : k == 5 ? 2 : 3;
    return M().diffusion[size_t(t)][size_t(std::clamp(e, -255, 255) + 255)];
}

void ReduceTo8bpp(const cDib &source, cDib &target, cPal8bpp &palette)
{
    if (!source.hDIB()) {
        if (!M().tablesBuilt)
            InitDitherTables();
        target.Destroy();
        return;
    }
    // The loops read 32-bit pixels; any other depth goes through a copy.
    if (source.bpp() == 32) {
        ReduceTo8bpp(source.View(), target, palette);
        return;
    }
    cDib converted;
    if (!converted.Create(source.Width(), source.Height(), 32))
        return;
    source.Stretch(converted, 0, 0, source.Width(), source.Height());
    ReduceTo8bpp(converted.View(), target, palette);
}

RowReducer::RowReducer(const dibpx::View &source, cPal8bpp &palette)
    : m_src(source), m_paletteMode(M().paletteMode), m_ditherMode(M().ditherMode)
{
    Module &m = M();
    if (!m.tablesBuilt)
        InitDitherTables();
    if (!m_src.valid() || m_src.bpp != 32) {
        m_src = dibpx::View{};
        return;
    }

    // 1. Palette.
    if (m_paletteMode == 0) {
        palette.CreateHalftone(4);
    } else if (m_paletteMode == 1) {
        // The picture fitted into 150 x 150 (a smaller one as it is), scaled
        // colour on colour: the same pixels as a 32-bit copy of the picture
        // resized with stretching.
        int32_t bfx = 0, bfy = 0, bfW = m_src.width, bfH = m_src.height;
        cDib::BestFitInfo(m_src.width, m_src.height, 150, 150, bfx, bfy, bfW, bfH, false);
        // A very thin picture would round a side to 0 pixels and leave no
        // copy to build the palette from: keep at least one.
        bfW = std::max(bfW, 1);
        bfH = std::max(bfH, 1);
        cDib small;
        if (small.Create(bfW, bfH, 32)) {
            dibpx::StretchCopy(m_src, 0, 0, m_src.width, m_src.height, small.View(), 0, 0, bfW, bfH);
            palette.CreateOptimal(small, 256, 8, 1.0f, 1.0f, 1.0f);
        }
        BuildInverseColorMap(palette);
    }

    // 2. The palette's records, for the diffusion error.
    std::memcpy(m.paletteBytes.data(), palette.lpPalette(), 1024);
    std::memcpy(m_records, palette.lpPalette(), 1024);

    if (m_ditherMode == 2 && (m_paletteMode == 0 || m_paletteMode == 1)) {
        m_diffusion = std::make_unique<Diffusion>();
        m_diffusion->rowA.assign(size_t(m_src.width) * 3, 0);
        m_diffusion->rowB.assign(size_t(m_src.width) * 3, 0);
        m_diffusion->cur = m_diffusion->rowA.data();
        m_diffusion->below = m_diffusion->rowB.data();
    }
}

RowReducer::~RowReducer() = default;

bool RowReducer::AnyOrder() const
{
    return !m_diffusion;
}

void RowReducer::Row(int32_t y, uint8_t *out)
{
    if (!m_src.valid())
        return;
    Module &m = M();
    // The records the diffusion error is taken from are this reduction's
    // own, whatever another reduction did meanwhile.
    std::memcpy(m.paletteBytes.data(), m_records, 1024);
    const uint8_t *l6 = L6();
    const uint8_t *l16 = L16();
    const uint8_t *inv = m.inverseMap.data();
    auto cube = [l6](int r, int g, int b, int o) -> uint8_t {
        return uint8_t(l6[r + o] + 6 * l6[g + o] + 36 * l6[b + o]);
    };
    auto optimal = [l16, inv](int r, int g, int b, int o) -> uint8_t {
        return inv[l16[r + o] + 16 * l16[g + o] + 256 * l16[b + o]];
    };
    if (m_paletteMode == 0) {
        switch (m_ditherMode) {
        case 0: SolidRow(m_src, y, out, cube); break;
        case 1: OrderedRow(m_src, y, out, kT51, 26, cube); break;
        case 2: DiffusedRow(m_src, y, out, m_diffusion->cur, m_diffusion->below, cube); break;
        default: break;
        }
    } else if (m_paletteMode == 1) {
        switch (m_ditherMode) {
        case 0: SolidRow(m_src, y, out, optimal); break;
        case 1: OrderedRow(m_src, y, out, kT16, 8, optimal); break;
        case 2: DiffusedRow(m_src, y, out, m_diffusion->cur, m_diffusion->below, optimal); break;
        default: break;
        }
    }
}

void ReduceTo8bpp(const dibpx::View &src, cDib &target, cPal8bpp &palette)
{
    if (!src.valid() || src.bpp != 32) {
        if (!M().tablesBuilt)
            InitDitherTables();
        target.Destroy();
        return;
    }
    RowReducer rows(src, palette);

    // The target, with all 256 records as its colour table.
    if (!target.Create(src.width, src.height, 8))
        return;
    target.SetPalette(std::vector<uint8_t>(palette.lpPalette(), palette.lpPalette() + 1024));

    // The pixels.
    for (int32_t y = 0; y < src.height; ++y)
        rows.Row(y, target.lpBits() + size_t(y) * size_t(target.BytesPerScanline()));
}

} // namespace rf::mDither8bpp
