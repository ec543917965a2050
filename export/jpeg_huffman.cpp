// cJpeg, entropy-coding half: Huffman tables fitted to the picture's own
// symbol statistics, scan grouping, scan headers, block coding and the bit
// writer with 0xFF stuffing.
#include "export/jpeg.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Number of bits of the magnitude of v (0 for 0).
inline int Category(int v)
{
    return std::bit_width(static_cast<unsigned>(v < 0 ? -v : v));
}

// Bit i set when coefficient i (zig-zag order) of the block is not zero;
// bit 0 (the DC value) is cleared.
inline uint64_t AcMask(const int16_t *block)
{
    uint64_t mask = 0;
#if defined(__SSE2__)
    // 16 coefficients at a time: compare with zero, pack the 16-bit results
    // to bytes, one bit per byte.
    const __m128i zero = _mm_setzero_si128();
    for (int g = 0; g < 4; ++g) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * g));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * g + 8));
        const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
        const uint32_t nonzero = ~uint32_t(_mm_movemask_epi8(zeros)) & 0xFFFFu;
        mask |= uint64_t(nonzero) << (16 * g);
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
        for (int g = 0; g < 16; ++g) {
            uint64_t w;
            std::memcpy(&w, block + 4 * g, 8);
            // Top bit of each 16-bit lane set when the lane is not zero.
            uint64_t t = (((w & 0x7FFF7FFF7FFF7FFFull) + 0x7FFF7FFF7FFF7FFFull) | w) &
                         0x8000800080008000ull;
            // Gather the four lane bits (15, 31, 47, 63) into bits 45..48.
            const uint64_t nibble = (((t >> 15) * 0x0000200040008001ull) >> 45) & 0xF;
            mask |= nibble << (4 * g);
        }
    } else {
        for (int i = 0; i < 64; ++i)
            if (block[i] != 0)
                mask |= uint64_t(1) << i;
    }
#endif
    return mask & ~uint64_t(1);
}

// Writes the packed form (see cJpeg::PackedBlocks) of a block with DC value
// dcValue, nonzero AC values at the bits of mask, those values values[0 ..
// n - 1] to out and returns the end of it. narrow: every value fits a
// signed byte.
inline uint8_t *PackValues(int16_t dcValue, uint64_t mask, const int16_t *values, int n, bool narrow,
                           uint8_t *out)
{
    std::memcpy(out + 1, &dcValue, sizeof dcValue);
    if (mask == 0) {
        out[0] = 0;
        return out + 3;
    }
    std::memcpy(out + 3, &mask, sizeof mask);
    uint8_t *p = out + 11;
    if (narrow) {
        out[0] = 1;
        for (int i = 0; i < n; ++i)
            p[i] = uint8_t(int8_t(values[i]));
        return p + n;
    }
    out[0] = 2;
    std::memcpy(p, values, size_t(n) * sizeof(int16_t));
    return p + 2 * n;
}

inline uint8_t *PackBlock(const int16_t *block, uint64_t mask, uint8_t *out)
{
    int16_t values[63];
    int n = 0;
    bool narrow = true;
    for (uint64_t m = mask; m; m &= m - 1) {
        const int16_t v = block[std::countr_zero(m)];
        values[n++] = v;
        narrow = narrow && v >= -128 && v <= 127;
    }
    return PackValues(block[0], mask, values, n, narrow, out);
}

} // namespace

// ------------------------------------------------------------ table building

void cJpeg::BuildHuffmanLengths(std::array<int64_t, 257> &counts, JpegHuffmanTable &table)
{
    int codeSize[257] = {};
    int others[257];
    std::fill(std::begin(others), std::end(others), -1);

    // The reserved symbol keeps every real code from being all 1-bits.
    counts[256] = 1;

    for (;;) {
        // V1: least nonzero count, the larger symbol on ties.
        int c1 = -1;
        int64_t v = 0;
        for (int i = 0; i <= 256; ++i) {
            if (counts[i] != 0 && (c1 < 0 || counts[i] <= v)) {
                v = counts[i];
                c1 = i;
            }
        }
        // V2: next least among the rest, the larger symbol on ties.
        int c2 = -1;
        v = 0;
        for (int i = 0; i <= 256; ++i) {
            if (i != c1 && counts[i] != 0 && (c2 < 0 || counts[i] <= v)) {
                v = counts[i];
                c2 = i;
            }
        }
        if (c2 < 0)
            break;

        counts[c1] += counts[c2];
        counts[c2] = 0;
        ++codeSize[c1];
        while (others[c1] >= 0) {
            c1 = others[c1];
            ++codeSize[c1];
        }
        others[c1] = c2;
        ++codeSize[c2];
        while (others[c2] >= 0) {
            c2 = others[c2];
            ++codeSize[c2];
        }
    }

    // Codes of each size; a chain of 257 symbols is at most 256 long.
    int bits[258] = {};
    int maxSize = 0;
    for (int i = 0; i <= 256; ++i) {
        if (codeSize[i] > 0) {
            ++bits[codeSize[i]];
            maxSize = std::max(maxSize, codeSize[i]);
        }
    }

    // Limit the code length to 16 bits (Figure K.3).
    for (int i = maxSize; i > 16; --i) {
        while (bits[i] > 0) {
            int j = i - 2;
            while (j > 0 && bits[j] == 0)
                --j;
            bits[i] -= 2;
            bits[i - 1] += 1;
            bits[j + 1] += 2;
            bits[j] -= 1;
        }
    }
    // Remove the reserved symbol's code, one of the longest.
    int longest = 16;
    while (longest > 0 && bits[longest] == 0)
        --longest;
    if (longest > 0)
        --bits[longest];

    for (int i = 0; i < 16; ++i)
        table.BITS[i] = static_cast<uint8_t>(bits[i + 1]);

    // Symbols by their size before the adjustment, by number within a size.
    table.HUFFVAL.clear();
    for (int size = 1; size <= maxSize; ++size)
        for (int s = 0; s < 256; ++s)
            if (codeSize[s] == size)
                table.HUFFVAL.push_back(static_cast<uint8_t>(s));

    counts.fill(0);
}

void cJpeg::BuildHuffmanCodes(JpegHuffmanTable &table, int symbolLimit)
{
    int total = 0;
    for (uint8_t b : table.BITS)
        total += b;
    if (total == 0 || total > 256 || size_t(total) != table.HUFFVAL.size())
        throw JpegError(1, "Bad Huffman Table");

    table.Code.fill(-1);
    table.Mask.fill(0);
    table.Size.fill(0);
    bool seen[256] = {};
    int k = 0;
    uint32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < table.BITS[length - 1]; ++i) {
            const int symbol = table.HUFFVAL[k++];
            if (symbol > symbolLimit || seen[symbol] || code >= (uint32_t(1) << length))
                throw JpegError(1, "Bad Huffman Table");
            seen[symbol] = true;
            table.Code[symbol] = int32_t(code);
            table.Mask[symbol] = uint32_t(1) << (length - 1);
            table.Size[symbol] = uint8_t(length);
            ++code;
        }
        code <<= 1;
    }
}

// ------------------------------------------------------------- statistics

std::vector<cJpeg::ScanGroup> cJpeg::Scans() const
{
    std::vector<ScanGroup> scans;
    const size_t n = m_comp.size();
    size_t i = 0;
    while (i < n) {
        const size_t first = i;
        int sum = m_comp[i].H * m_comp[i].V;
        ++i;
        while (sum <= 10 && i < n && i - first < 3 && sum + m_comp[i].H * m_comp[i].V <= 10) {
            sum += m_comp[i].H * m_comp[i].V;
            ++i;
        }
        scans.push_back({first, i - 1});
    }
    return scans;
}

bool cJpeg::IsInterleaved(size_t component) const
{
    for (const ScanGroup &s : Scans())
        if (component >= s.first && component <= s.last)
            return s.last > s.first;
    return false;
}

void cJpeg::McuGrid(int &mcusPerRow, int &mcuRows) const
{
    mcusPerRow = int((int64_t(m_X) + 8 * m_Hmax - 1) / (8 * m_Hmax));
    mcuRows = int((int64_t(m_Y) + 8 * m_Vmax - 1) / (8 * m_Vmax));
}

// Blocks an interleaved scan asks of the component beyond those it owns.
int64_t cJpeg::DummyBlocks(size_t component) const
{
    int mcusPerRow = 0, mcuRows = 0;
    McuGrid(mcusPerRow, mcuRows);
    const JpegComponent &c = m_comp[component];
    return int64_t(mcusPerRow) * c.H * mcuRows * c.V - int64_t(c.BlocksPerRow) * c.BlockRows;
}

uint8_t *cJpeg::CountBlockSymbols(const int16_t *block, int &predictor, std::array<int64_t, 257> &dc,
                                  std::array<int64_t, 257> &ac, uint8_t *packed)
{
    ++dc[Category(block[0] - predictor)];
    predictor = block[0];
    const uint64_t nonzero = AcMask(block);
    uint64_t mask = nonzero;
    int16_t values[63];
    int n = 0;
    bool narrow = true;
    int previous = 0;
    while (mask) {
        const int k = std::countr_zero(mask);
        mask &= mask - 1;
        int run = k - previous - 1;
        while (run >= 16) {
            ++ac[0xF0];
            run -= 16;
        }
        const int16_t v = block[k];
        ++ac[(run << 4) + Category(v)];
        previous = k;
        values[n++] = v;
        narrow = narrow && v >= -128 && v <= 127;
    }
    if (previous != 63)
        ++ac[0x00];
    return packed ? PackValues(block[0], nonzero, values, n, narrow, packed) : nullptr;
}

// ----------------------------------------------------------- packed blocks

uint8_t *cJpeg::PackedBlocks::Room()
{
    if (m_chunks.empty() || m_used.back() + kLongest > m_chunks.back().size()) {
        const size_t size =
            m_chunks.empty() ? kFirstChunk : std::min(2 * m_chunks.back().size(), kLargestChunk);
        m_chunks.emplace_back(size);
        m_used.push_back(0);
        m_bytes += size;
    }
    return m_chunks.back().data() + m_used.back();
}

void cJpeg::PackedBlocks::Added(const uint8_t *end)
{
    m_used.back() = size_t(end - m_chunks.back().data());
}

void cJpeg::PackedBlocks::Rewind()
{
    m_readChunk = 0;
    m_read = m_chunks.empty() ? nullptr : m_chunks[0].data();
}

const uint8_t *cJpeg::PackedBlocks::Next()
{
    if (m_read == m_chunks[m_readChunk].data() + m_used[m_readChunk]) {
        ++m_readChunk;
        m_read = m_chunks[m_readChunk].data();
    }
    return m_read;
}

void cJpeg::PackedBlocks::Skip(const uint8_t *end)
{
    m_read = end;
}

// The statistics come from one pass over the picture, MCU row by MCU row,
// each block counted in the order its scan codes it (the DC values are
// coded as differences from the block before). The blocks are kept packed
// for the scans while they fit the limit.
int64_t cJpeg::OptimizeHuffmanTables()
{
    const size_t n = m_comp.size();
    const int tables = n == 3 ? 2 : 1;
    std::array<std::array<int64_t, 257>, 2> dcCounts{};
    std::array<std::array<int64_t, 257>, 2> acCounts{};
    int mcusPerRow = 0, mcuRows = 0;
    McuGrid(mcusPerRow, mcuRows);
    const std::vector<ScanGroup> scans = Scans();
    std::vector<int> predictor(n, 0);
    m_packed.clear();
    if (m_packedLimit > 0)
        m_packed.resize(scans.size());
    Band band;
    for (int m = 0; m < mcuRows; ++m) {
        SampleBand(0, n - 1, m, band);
        for (size_t si = 0; si < scans.size(); ++si) {
            const ScanGroup &s = scans[si];
            PackedBlocks *packed = m_packed.empty() ? nullptr : &m_packed[si];
            auto count = [&](const int16_t *block, size_t k) {
                uint8_t *const room = packed ? packed->Room() : nullptr;
                uint8_t *const end = CountBlockSymbols(block, predictor[k], dcCounts[m_dcSel[k]],
                                                       acCounts[m_acSel[k]], room);
                if (packed)
                    packed->Added(end);
            };
            if (s.first == s.last) {
                const size_t k = s.first;
                const JpegComponent &c = m_comp[k];
                for (int br = band.firstRow[k]; br < band.firstRow[k] + band.rows[k]; ++br)
                    for (int bc = 0; bc < c.BlocksPerRow; ++bc)
                        count(band.Block(c, k, br, bc), k);
                continue;
            }
            for (int col0 = 0; col0 < mcusPerRow; ++col0) {
                for (size_t k = s.first; k <= s.last; ++k) {
                    const JpegComponent &c = m_comp[k];
                    for (int r = 0; r < c.V; ++r) {
                        const int br = m * c.V + r;
                        for (int col = 0; col < c.H; ++col) {
                            const int bc = col0 * c.H + col;
                            if (br < c.BlockRows && bc < c.BlocksPerRow)
                                count(band.Block(c, k, br, bc), k);
                            else
                                ++dcCounts[m_dcSel[k]][0]; // dummy block: difference 0
                        }
                    }
                }
            }
        }
        if (!m_packed.empty()) {
            size_t bytes = 0;
            for (const PackedBlocks &p : m_packed)
                bytes += p.Bytes();
            if (bytes > m_packedLimit)
                std::vector<PackedBlocks>().swap(m_packed);
        }
    }
    // Dummy blocks of interleaved scans code an EOB too, so it is counted
    // for them: the table then always holds its code.
    for (size_t k = 0; k < n; ++k)
        if (IsInterleaved(k))
            acCounts[m_acSel[k]][0x00] += DummyBlocks(k);

    int64_t bits = 0;
    for (int t = 0; t < tables; ++t) {
        std::array<int64_t, 257> used = dcCounts[t];
        BuildHuffmanLengths(dcCounts[t], m_dcTable[t]);
        BuildHuffmanCodes(m_dcTable[t], 11);
        for (int s = 0; s < 256; ++s)
            bits += used[s] * (m_dcTable[t].Size[s] + s);

        used = acCounts[t];
        BuildHuffmanLengths(acCounts[t], m_acTable[t]);
        BuildHuffmanCodes(m_acTable[t], 255);
        for (int s = 0; s < 256; ++s)
            bits += used[s] * (m_acTable[t].Size[s] + (s & 15));
    }
    return (bits + 7) / 8;
}

// ------------------------------------------------------------------ scans

void cJpeg::WriteScans()
{
    const std::vector<ScanGroup> scans = Scans();
    for (size_t i = 0; i < scans.size(); ++i) {
        if (scans[i].first == scans[i].last)
            WriteScanSingle(i, scans[i].first);
        else
            WriteScanInterleaved(i, scans[i].first, scans[i].last);
        // The packed blocks of a scan are dropped once it is coded.
        if (!m_packed.empty())
            m_packed[i] = PackedBlocks();
    }
}

void cJpeg::WriteScanHeader(size_t first, size_t last)
{
    const int ns = int(last - first + 1);
    WriteMarker(0xDA);
    WriteWord(6 + 2 * ns);
    WriteByte(uint8_t(ns));
    for (size_t k = first; k <= last; ++k) {
        WriteByte(uint8_t(m_comp[k].C));
        WriteByte(uint8_t(m_dcSel[k] * 16 + m_acSel[k]));
    }
    WriteByte(0x00);
    WriteByte(0x3F);
    WriteByte(0x00);
}

void cJpeg::WriteScanSingle(size_t scan, size_t component)
{
    WriteScanHeader(component, component);
    ResetBitWriter();
    const JpegComponent &c = m_comp[component];
    const JpegHuffmanTable &dc = m_dcTable[m_dcSel[component]];
    const JpegHuffmanTable &ac = m_acTable[m_acSel[component]];
    int predictor = 0;
    if (!m_packed.empty()) {
        PackedBlocks &packed = m_packed[scan];
        packed.Rewind();
        const int64_t blocks = int64_t(c.BlocksPerRow) * c.BlockRows;
        for (int64_t b = 0; b < blocks; ++b) {
            const uint8_t *p = packed.Next();
            EncodePacked(p, predictor, dc, ac);
            packed.Skip(p);
        }
        FlushBits();
        return;
    }
    int mcusPerRow = 0, mcuRows = 0;
    McuGrid(mcusPerRow, mcuRows);
    Band band;
    for (int m = 0; m < mcuRows; ++m) {
        SampleBand(component, component, m, band);
        for (int br = band.firstRow[0]; br < band.firstRow[0] + band.rows[0]; ++br)
            for (int bc = 0; bc < c.BlocksPerRow; ++bc)
                EncodeBlock(band.Block(c, 0, br, bc), predictor, dc, ac);
    }
    FlushBits();
}

void cJpeg::WriteScanInterleaved(size_t scan, size_t first, size_t last)
{
    WriteScanHeader(first, last);
    ResetBitWriter();
    int predictor[3] = {0, 0, 0};
    int mcusPerRow = 0, mcuRows = 0;
    McuGrid(mcusPerRow, mcuRows);
    PackedBlocks *packed = m_packed.empty() ? nullptr : &m_packed[scan];
    if (packed)
        packed->Rewind();
    Band band;
    for (int m = 0; m < mcuRows; ++m) {
        if (!packed)
            SampleBand(first, last, m, band);
        for (int n = 0; n < mcusPerRow; ++n) {
            for (size_t k = first; k <= last; ++k) {
                const JpegComponent &c = m_comp[k];
                const JpegHuffmanTable &dc = m_dcTable[m_dcSel[k]];
                const JpegHuffmanTable &ac = m_acTable[m_acSel[k]];
                for (int r = 0; r < c.V; ++r) {
                    const int br = m * c.V + r;
                    for (int col = 0; col < c.H; ++col) {
                        const int bc = n * c.H + col;
                        if (br >= c.BlockRows || bc >= c.BlocksPerRow) {
                            EncodeDummyBlock(dc, ac);
                        } else if (packed) {
                            const uint8_t *p = packed->Next();
                            EncodePacked(p, predictor[k - first], dc, ac);
                            packed->Skip(p);
                        } else {
                            EncodeBlock(band.Block(c, k - first, br, bc), predictor[k - first], dc, ac);
                        }
                    }
                }
            }
        }
    }
    FlushBits();
}

// ------------------------------------------------------------- bit writer

namespace {
[[noreturn]] void MissingCode()
{
    throw JpegError(1, "Bad Huffman Table");
}

// The bit writer: up to 64 pending bits in acc (the low `bits` bits); whole
// groups of 64 go out at once, each byte 0xFF followed by a stuffed 0x00.
// The coder of a block copies the state into such a local, so that the byte
// stores do not force it back to memory after every symbol.
struct LocalBits
{
    uint64_t acc;
    int bits;
    uint8_t *p;

    // Appends count (0..32) bits; room for the output has been made.
    void Put(uint32_t value, int count)
    {
        const int free = 64 - bits;
        if (count < free) {
            acc = (acc << count) | value;
            bits += count;
            return;
        }
        const int rest = count - free;
        const uint64_t full = (acc << free) | (uint64_t(value) >> rest);
        acc = value;
        bits = rest;
        const uint64_t x = ~full;
        if (((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) == 0) {
            for (int i = 0; i < 8; ++i)
                p[i] = uint8_t(full >> (56 - 8 * i));
            p += 8;
            return;
        }
        for (int shift = 56; shift >= 0; shift -= 8) {
            const uint8_t b = uint8_t(full >> shift);
            *p++ = b;
            if (b == 0xFF)
                *p++ = 0x00;
        }
    }
};
} // namespace

void cJpeg::EncodeBlock(const int16_t *block, int &predictor, const JpegHuffmanTable &dc,
                        const JpegHuffmanTable &ac)
{
    uint8_t packed[PackedBlocks::kLongest];
    PackBlock(block, AcMask(block), packed);
    const uint8_t *p = packed;
    EncodePacked(p, predictor, dc, ac);
}

void cJpeg::EncodePacked(const uint8_t *&p, int &predictor, const JpegHuffmanTable &dc,
                         const JpegHuffmanTable &ac)
{
    // A block codes to at most about 220 bytes, twice that with stuffing.
    EnsureRoom(512);
    LocalBits out{m_acc, m_accBits, m_out.data() + m_pos};

    const int kind = p[0];
    int16_t dcValue = 0;
    std::memcpy(&dcValue, p + 1, sizeof dcValue);
    uint64_t mask = 0;
    if (kind == 0) {
        p += 3;
    } else {
        std::memcpy(&mask, p + 3, sizeof mask);
        p += 11;
    }
    const int diff = dcValue - predictor;
    predictor = dcValue;
    int cat = Category(diff);
    int size = dc.Size[cat];
    if (size == 0)
        MissingCode();
    uint32_t extra = uint32_t(diff < 0 ? diff - 1 : diff) & ((uint32_t(1) << cat) - 1);
    out.Put((uint32_t(dc.Code[cat]) << cat) | extra, size + cat);

    int previous = 0;
    while (mask) {
        const int k = std::countr_zero(mask);
        mask &= mask - 1;
        int run = k - previous - 1;
        while (run >= 16) {
            if (ac.Size[0xF0] == 0)
                MissingCode();
            out.Put(uint32_t(ac.Code[0xF0]), ac.Size[0xF0]);
            run -= 16;
        }
        int v;
        if (kind == 1) {
            v = int8_t(*p++);
        } else {
            int16_t wide;
            std::memcpy(&wide, p, sizeof wide);
            p += 2;
            v = wide;
        }
        cat = Category(v);
        const int symbol = (run << 4) + cat;
        size = ac.Size[symbol];
        if (size == 0)
            MissingCode();
        extra = uint32_t(v < 0 ? v - 1 : v) & ((uint32_t(1) << cat) - 1);
        out.Put((uint32_t(ac.Code[symbol]) << cat) | extra, size + cat);
        previous = k;
    }
    if (previous != 63) {
        if (ac.Size[0x00] == 0)
            MissingCode();
        out.Put(uint32_t(ac.Code[0x00]), ac.Size[0x00]);
    }

    m_acc = out.acc;
    m_accBits = out.bits;
    m_pos = size_t(out.p - m_out.data());
}

// A block beyond the component's own: DC difference 0, all AC values 0.
void cJpeg::EncodeDummyBlock(const JpegHuffmanTable &dc, const JpegHuffmanTable &ac)
{
    EnsureRoom(64);
    if (dc.Size[0] == 0 || ac.Size[0x00] == 0)
        MissingCode();
    PutBits(uint32_t(dc.Code[0]), dc.Size[0]);
    PutBits(uint32_t(ac.Code[0x00]), ac.Size[0x00]);
}

// Appends count (0..32) bits; the caller has made room.
void cJpeg::PutBits(uint32_t value, int count)
{
    LocalBits out{m_acc, m_accBits, m_out.data() + m_pos};
    out.Put(value, count);
    m_acc = out.acc;
    m_accBits = out.bits;
    m_pos = size_t(out.p - m_out.data());
}

void cJpeg::ResetBitWriter()
{
    m_acc = 0;
    m_accBits = 0;
}

void cJpeg::WriteBits(uint32_t mask, uint32_t value)
{
    if (mask == 0)
        return;
    const int count = std::bit_width(mask);
    EnsureRoom(16);
    PutBits(value & (mask | (mask - 1)), count);
}

// Ends a scan on a byte boundary, the rest of the last byte set to 1-bits.
void cJpeg::FlushBits()
{
    EnsureRoom(64);
    const int pad = (8 - (m_accBits & 7)) & 7;
    if (pad)
        WriteBits(uint32_t(1) << (pad - 1), 0xFFu);
    while (m_accBits >= 8) {
        m_accBits -= 8;
        const uint8_t b = uint8_t(m_acc >> m_accBits);
        m_out[m_pos++] = b;
        if (b == 0xFF)
            m_out[m_pos++] = 0x00;
    }
    m_acc = 0;
}
