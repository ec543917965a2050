#pragma once
// mDither8bpp: turns a 32-bit picture into an 8-bit indexed one of the same
// size and fills the palette the indices refer to. Two palette modes (0: the
// 216-colour halftone cube; 1: an optimal palette built from a copy of the
// picture fitted into 150 x 150 pixels) combine with three dither modes
// (0: solid; 1: 4 x 4 ordered; 2: Floyd-Steinberg error diffusion, always
// left to right) into six pixel loops. Every division and rounding is done
// once in tables beforehand; the loops only look up, add and compare.
//
// The modes and tables are module-wide and keep their values between calls;
// one reduction at a time.
#include "export/dib_pixels.h"

#include <cstdint>
#include <memory>

namespace rf {

class cDib;
class cPal8bpp;

namespace mDither8bpp {

// Builds the tables (Level6, Level16, the cube index, the rounded diffusion
// fractions, T16, T51); may run any number of times.
void InitDitherTables();

// 0 halftone cube, 1 optimal palette (0 at start).
void SetPaletteMode(int32_t mode);
int32_t PaletteMode();
// 0 solid, 1 ordered, 2 Floyd-Steinberg (0 at start).
void SetDitherMode(int32_t mode);
int32_t DitherMode();

// Builds the palette by the palette mode, re-creates `target` as an 8-bit
// picture of the source's size whose colour table is the palette's 256
// records, and fills it by the two modes. The source is only read. A
// palette mode other than 0 and 1 builds no palette and writes no pixels.
// An empty source leaves `target` empty and the palette unchanged; a source
// of another depth than 32 bits is read through a 32-bit copy.
void ReduceTo8bpp(const cDib &source, cDib &target, cPal8bpp &palette);
// The same from a 32-bit view of pixel memory (the fourth byte of each
// pixel is not read), such as the page picture itself: no copy of it is
// made. A view that is empty or not of 32 bits leaves `target` empty.
void ReduceTo8bpp(const dibpx::View &source, cDib &target, cPal8bpp &palette);

// One reduction row by row, for a writer that takes the rows as it writes
// them instead of a whole 8-bit picture: made on a 32-bit view (the fourth
// byte of each pixel is not read), it builds the palette by the palette
// mode at once, then gives each row's indices on request, the same bytes
// ReduceTo8bpp writes into the target's rows. The modes are those of the
// moment it is made. Error diffusion (dither mode 2) carries the error
// down from row to row: its rows come in order from row 0, each once
// (asking for row 0 again starts the rows over); the other modes give any
// row at any time. A view that is empty or not of 32
// bits builds no palette and writes no row.
class RowReducer
{
public:
    RowReducer(const dibpx::View &source, cPal8bpp &palette);
    ~RowReducer();
    RowReducer(const RowReducer &) = delete;
    RowReducer &operator=(const RowReducer &) = delete;

    // Row y's indices into `out` (the view's width in bytes).
    void Row(int32_t y, uint8_t *out);
    // Whether rows may be asked for in any order.
    bool AnyOrder() const;

private:
    struct Diffusion;
    dibpx::View m_src;
    int32_t m_paletteMode;
    int32_t m_ditherMode;
    uint8_t m_records[1024];
    std::unique_ptr<Diffusion> m_diffusion;
};

// For every 4-bit red r4, green g4, blue b4: entry r4 + 16 g4 + 256 b4 is
// the palette index nearest to (17 r4, 17 g4, 17 b4). The palette needs a
// handle (the query raises otherwise).
void BuildInverseColorMap(const cPal8bpp &palette);
// The 4096 entries of the inverse colour map.
const uint8_t *InverseColorMap();

// The tables, for inspection: Level6 for j = -51..280 (nearest of six cube
// levels), Level16 for j = -8..262 (nearest of sixteen levels), the ordered
// thresholds at (x mod 4, y mod 4), and round(k e / 16) for k = 1, 3, 5, 7
// and e = -255..255.
int Level6(int j);
int Level16(int j);
int T16(int x, int y);
int T51(int x, int y);
int Diffusion(int k, int e);

} // namespace mDither8bpp
} // namespace rf
