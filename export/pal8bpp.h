#pragma once
// cPal8bpp: the colour table of an 8-bit picture. Up to 256 colours kept as
// records of blue, green, red, reserved, plus a "palette handle": a frozen
// copy of the first Entries records that the nearest-colour queries search.
// Tables come from fixed rules (grey ramps, the 16 EGA colours, a uniform
// colour cube, a web-safe table) or from a weighted octree quantisation of a
// 32-bit picture (CreateOptimal).
//
// Nearest colour: the entry with the smallest squared distance over red,
// green and blue; among equally near entries the lowest index.
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <vector>

namespace rf {

class cDib;

// One node of the octree pool.
struct OctreeNode
{
    bool leaf = false;
    bool listed = false;      // stands in its depth's reducible list
    int64_t redSum = 0;
    int64_t greenSum = 0;
    int64_t blueSum = 0;
    int32_t count = 0;        // pixels counted in the node (leaves)
    std::array<int32_t, 8> children{}; // child k for bits r, g, b: k = r + 2g + 4b; 0 = none
    int32_t next = 0;         // next node in a reducible list or in the free list
};

// Working state of CreateOptimal, kept between its steps and after it.
struct OctreeState
{
    std::vector<OctreeNode> pool;  // index 0 unused; node 1 is the root
    int32_t nodesInUse = 0;
    int32_t freeHead = 0;
    int32_t leafCount = 0;
    std::array<int32_t, 9> reducible{}; // heads by depth 1 to 8 (index 0 unused)
    int depthLimit = 0;
    float weights[3] = {1.0f, 1.0f, 1.0f}; // red, green, blue

    int32_t LastIndex() const { return int32_t(pool.size()) - 1; }
};

class cPal8bpp
{
public:
    cPal8bpp() = default;

    // Destroy, then InitialEntries in use (0 to 256) and 256 zero records.
    void Initialize(int InitialEntries);
    // Rebuilds the palette handle from the records as they stand.
    void BuildLogicalPalette();
    // No entries, zero records, no handle.
    void Destroy();

    // Initialize with size / 4 entries (at most 256) and copy them in, 4 bytes
    // an entry (blue, green, red, reserved); the handle is not rebuilt.
    void SetPalette(const std::vector<uint8_t> &palette);
    // Entries x 4 bytes.
    void GetPalette(std::vector<uint8_t> &palette) const;

    // Nearest entry of the handle; without a handle they raise DibError 6.
    void ClosestColor(uint8_t r, uint8_t G, uint8_t b, uint8_t &cR, uint8_t &cG, uint8_t &cb) const;
    uint8_t ClosestIndex(uint8_t r, uint8_t G, uint8_t b) const;

    // True when there are entries and every one in use is a grey.
    bool IsGreyScale() const;

    // Grey ramp: 0 gives black and white, 1 sixteen greys (step 17), 2 all
    // 256. Other levels change nothing.
    void CreateGreyScale(int GreyLevels);
    // The 16 VGA colours: the dark eight, then the bright eight.
    void CreateEGA();
    // Uniform colour cube of 2, 3, 4, 5 or 6 values a channel (levels 0 to
    // 4), red varying fastest, then green, then blue. Other levels change
    // nothing.
    void CreateHalftone(int HalftoneLevels);
    // 256-colour web-safe table: VGA dark colours at 0-7, the 6 x 6 x 6
    // cube without its eight corners at 8-215, black at 216, greys 8 to 248
    // at 217-247, VGA bright colours at 248-255.
    void CreateWebsafe();
    // Weighted octree quantisation of a 32-bit picture into at most nColors
    // entries (up to 8 when nColors is below 8), leaves at depth nLevels
    // (1 to 8). Entry 0 is the cluster of the top-left pixel. A picture that
    // is not 32 bits, or levels outside 1 to 8, change nothing.
    void CreateOptimal(const cDib &oDIB32, int nColors, int nLevels, float RWeight, float GWeight,
                       float BWeight);

    // Record 0 of the 256 contiguous records (1024 bytes).
    const uint8_t *lpPalette() const { return m_records.data(); }
    // Non-zero while a handle exists.
    quintptr hPal() const { return m_hasHandle ? reinterpret_cast<quintptr>(m_handle.data()) : 0; }

    int16_t Entries() const { return m_entries; }
    // Sets the count only (limited to 0 to 256): no records, no handle.
    void setEntries(int16_t New_Entries);

    uint8_t rgbR(uint8_t PalEntry) const { return m_records[size_t(PalEntry) * 4 + 2]; }
    uint8_t rgbG(uint8_t PalEntry) const { return m_records[size_t(PalEntry) * 4 + 1]; }
    uint8_t rgbB(uint8_t PalEntry) const { return m_records[size_t(PalEntry) * 4]; }
    // Set one channel of one record; the handle is not rebuilt.
    void setRgbR(uint8_t PalEntry, uint8_t vData) { m_records[size_t(PalEntry) * 4 + 2] = vData; }
    void setRgbG(uint8_t PalEntry, uint8_t vData) { m_records[size_t(PalEntry) * 4 + 1] = vData; }
    void setRgbB(uint8_t PalEntry, uint8_t vData) { m_records[size_t(PalEntry) * 4] = vData; }

    // The octree of the last CreateOptimal.
    const OctreeState &Octree() const { return m_tree; }

private:
    void CreateHPalette();
    void SetEntry(int index, int red, int green, int blue);
    void SetVGADarkColors(int start);
    void SetVGABrightColors(int start);
    void AddColorToTree(uint8_t R, uint8_t G, uint8_t B);
    bool ReduceTree();
    void FreeNode(int32_t node);
    int32_t NewNode();

    int16_t m_entries = 0;
    std::array<uint8_t, 1024> m_records{};
    std::vector<uint8_t> m_handle; // the handle's entries, 4 bytes each
    bool m_hasHandle = false;
    OctreeState m_tree;
};

} // namespace rf
