#pragma once
// cJpeg: the program's own baseline JPEG writer (JFIF 1.01, 8-bit samples,
// Huffman tables fitted to each picture). One object is configured
// (sampling factors, quality, comment), takes one area of a picture and
// then writes the whole file, either to disk or to memory. The picture is
// coded one MCU row at a time: a first pass computes the coefficients band
// by band, gathers the symbol statistics for the Huffman tables and keeps
// each block packed (its nonzero values only); the scans are then coded
// from the packed blocks. When the packed blocks grow past a limit (a
// picture with much detail) they are dropped and the scans compute each
// band's coefficients again from the pixels, so no array of every
// coefficient of the picture is ever held.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

// Error raised by cJpeg for misuse and for tables it never builds itself:
// a number (always 1 here) and a fixed English text.
class JpegError : public std::runtime_error
{
public:
    JpegError(int number, const char *description)
        : std::runtime_error(description), m_number(number) {}
    int Number() const { return m_number; }
    QString Description() const { return QString::fromLatin1(what()); }

private:
    int m_number;
};

// Allocator for the large arrays of the encoder: new elements of trivial types
// are left uninitialised (the arrays are written in full right after they are
// made), and on Linux arrays of several megabytes ask for huge pages, which
// saves most of the page faults of touching them the first time.
void *JpegAllocateLarge(size_t bytes);
void JpegFreeLarge(void *p, size_t bytes) noexcept;

template <typename T>
struct JpegNoInitAllocator
{
    using value_type = T;
    JpegNoInitAllocator() = default;
    template <typename U>
    JpegNoInitAllocator(const JpegNoInitAllocator<U> &) noexcept {}
    T *allocate(size_t n) { return static_cast<T *>(JpegAllocateLarge(n * sizeof(T))); }
    void deallocate(T *p, size_t n) noexcept { JpegFreeLarge(p, n * sizeof(T)); }
    template <typename U>
    void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const JpegNoInitAllocator<U> &) const noexcept { return true; }
};
using JpegCoefficients = std::vector<int16_t, JpegNoInitAllocator<int16_t>>;
using JpegBytes = std::vector<uint8_t, JpegNoInitAllocator<uint8_t>>;

// One quantisation table: quantiser values Q and multipliers M, zig-zag order.
struct JpegQuantTable
{
    std::array<int16_t, 64> Q{};
    std::array<float, 64> M{};
};

// One Huffman table. BITS[i] is the number of codes of length i + 1;
// HUFFVAL the symbols in the order of the DHT segment. For every symbol its
// code and the mask of the code's first bit (2^(length-1)); mask 0 with
// code -1 means the symbol has no code. Size is the code length (0 = none).
struct JpegHuffmanTable
{
    std::array<uint8_t, 16> BITS{};
    std::vector<uint8_t> HUFFVAL;
    std::array<int32_t, 256> Code{};
    std::array<uint32_t, 256> Mask{};
    std::array<uint8_t, 256> Size{};
};

// One frame component: identifier C, sampling factors H and V, quantisation
// table selector Tq, and its size in samples and in blocks.
struct JpegComponent
{
    int C = 1;
    int H = 1;
    int V = 1;
    int Tq = 0;
    int Width = 0;        // sample width wk
    int Height = 0;       // sample height hk
    int BlocksPerRow = 0; // Dh
    int BlockRows = 0;    // Dv
};

class cJpeg
{
public:
    // Results of SampleHDC, SaveFile and SaveToMemory.
    enum Result {
        Done = 0,
        NoWorkPicture = 1,   // SampleHDC: the working picture cannot be made
        EmptyFileName = 1,   // SaveFile: empty file name
        FileExists = 2,      // SaveFile: a file of that name exists
        WriteFailed = 3,     // SaveFile/SaveToMemory: output could not be written
        NothingSampled = 4,  // SaveFile/SaveToMemory: no sampled picture to code
    };

    cJpeg();

    // Quality 1..100; any other value is ignored.
    int Quality() const { return m_quality; }
    void setQuality(int value);

    // Comment of the COM segment; empty means no segment. Longer than 65533
    // characters raises "Illegal Comment Length".
    const QString &Comment() const { return m_comment; }
    void setComment(const QString &value);

    // Grey (H2..V3 all 0) or colour; raises "Invalid Sampling Value".
    void SetSamplingFrequencies(int H1, int V1, int H2, int V2, int H3, int V3);

    // Takes the lWidth x lHeight area at (lSrcLeft, lSrcTop) of the picture
    // for coding. Pixels of the area that lie outside the picture are black.
    // The object keeps a shared copy of the picture (no pixels are copied
    // when the area lies inside it and its format is read directly), so
    // later changes to the caller's picture do not reach the file. Returns
    // 0, or 1 when the working picture cannot be made (null picture, size
    // outside 1..65535, no memory).
    int SampleHDC(const QImage &lHDC, int lWidth, int lHeight, int lSrcLeft, int lSrcTop);

    // Writes the whole JPEG file, all or nothing: 0 written, 1 empty name,
    // 2 a file of that name exists (nothing written), 3 the file could not be
    // written (see LastErrorText), 4 no sampled picture.
    int SaveFile(const QString &FileName);

    // Codes the whole JPEG stream into Data: 0 done, 3 out of memory,
    // 4 no sampled picture. Data is left unchanged on failure.
    int SaveToMemory(QByteArray &Data);

    // Bytes the packed blocks of all scans may take together; beyond that
    // they are dropped and the scans compute each band's coefficients again
    // (slower, the same file). 0 never keeps them.
    static constexpr size_t kDefaultPackedLimit = size_t(48) << 20;
    size_t PackedLimit() const { return m_packedLimit; }
    void setPackedLimit(size_t bytes) { m_packedLimit = bytes; }

    // Text of the last failure of SaveFile or SaveToMemory.
    const QString &LastErrorText() const { return m_lastError; }

    // Read access for callers and tests.
    const std::vector<JpegComponent> &Components() const { return m_comp; }
    // The quantised coefficients of one component of the sampled picture,
    // computed on demand with the current quality: 64 per block, blocks in
    // raster order, each block in zig-zag order. Empty when nothing is
    // sampled.
    JpegCoefficients Coefficients(size_t component) const;
    const JpegQuantTable &QuantTable(int index) const { return m_qtable[index]; }
    const JpegHuffmanTable &DcTable(int index) const { return m_dcTable[index]; }
    const JpegHuffmanTable &AcTable(int index) const { return m_acTable[index]; }
    int Width() const { return m_X; }
    int Height() const { return m_Y; }

    // Code lengths from symbol counts (Annex K.2 with the reserved symbol 256,
    // ties to the larger symbol, codes limited to 16 bits). The counts are
    // left all zero.
    static void BuildHuffmanLengths(std::array<int64_t, 257> &counts, JpegHuffmanTable &table);
    // Codes and masks from BITS and HUFFVAL; raises "Bad Huffman Table".
    static void BuildHuffmanCodes(JpegHuffmanTable &table, int symbolLimit);

    // Zig-zag position of the coefficient at row * 8 + column.
    static const std::array<uint8_t, 64> &ZigZag();

private:
    // From pixels to coefficients (the sampling, transform and quantisation
    // of the blocks are file-local functions of jpeg.cpp).
    void PrepareQuantMultipliers(int t);
    // The coefficients of the block rows firstRow .. firstRow + rows - 1 of
    // the components first .. last, which take their samples alike (the same
    // m_source), into out[0 .. last - first] (rows x BlocksPerRow blocks
    // each).
    void SampleRows(size_t first, size_t last, int firstRow, int rows, int16_t *const *out) const;

    // One MCU row of some components: for each its block rows
    // mcuRow * V .. (mcuRow + 1) * V - 1 that exist.
    struct Band
    {
        std::vector<JpegCoefficients> coefficients; // per component
        std::vector<int> firstRow;
        std::vector<int> rows;
        const int16_t *Block(const JpegComponent &c, size_t k, int blockRow, int blockColumn) const
        {
            const size_t block = size_t(blockRow - firstRow[k]) * c.BlocksPerRow + blockColumn;
            return coefficients[k].data() + block * 64;
        }
    };
    void SampleBand(size_t first, size_t last, int mcuRow, Band &band) const;

    // Segments.
    void WriteByte(uint8_t b);
    void WriteWord(int w);
    void WriteMarker(uint8_t marker);
    void WriteJfifHeader();
    void WriteCommentSegment();
    void WriteQuantTable(int t);
    void WriteFrameHeader();
    void WriteHuffmanTable(int tableClass, int number, const JpegHuffmanTable &table);
    void Encode(JpegBytes &out);

    // Entropy coding.
    struct ScanGroup { size_t first; size_t last; };
    std::vector<ScanGroup> Scans() const;
    void McuGrid(int &mcusPerRow, int &mcuRows) const;
    int64_t OptimizeHuffmanTables();
    void WriteScans();
    void WriteScanSingle(size_t scan, size_t component);
    void WriteScanInterleaved(size_t scan, size_t first, size_t last);
    void WriteScanHeader(size_t first, size_t last);
    void EncodeBlock(const int16_t *block, int &predictor, const JpegHuffmanTable &dc,
                     const JpegHuffmanTable &ac);
    // Codes one packed block (see PackedBlocks) and moves p past it.
    void EncodePacked(const uint8_t *&p, int &predictor, const JpegHuffmanTable &dc,
                      const JpegHuffmanTable &ac);
    void EncodeDummyBlock(const JpegHuffmanTable &dc, const JpegHuffmanTable &ac);
    // Counts the block's symbols and, unless packed is null, writes the
    // packed block there (see PackedBlocks); returns the end of it.
    static uint8_t *CountBlockSymbols(const int16_t *block, int &predictor, std::array<int64_t, 257> &dc,
                                      std::array<int64_t, 257> &ac, uint8_t *packed);
    int64_t DummyBlocks(size_t component) const;
    bool IsInterleaved(size_t component) const;

    void ResetBitWriter();
    void WriteBits(uint32_t mask, uint32_t value);
    void PutBits(uint32_t value, int count);
    void FlushBits();
    void EnsureRoom(size_t bytes);

    // Blocks in the order one scan codes them, packed as bytes: a kind
    // (0 no nonzero AC value, 1 every AC value fits a signed byte, 2 not),
    // the DC value (16 bits), then unless kind 0 the mask of the nonzero AC
    // values (64 bits, bit i for zig-zag position i) and those values in
    // zig-zag order, one byte each (kind 1) or two. Held in chunks, a block
    // never split between two, so growing never copies; the chunks double in
    // size up to 4 MB, large enough for huge pages.
    class PackedBlocks
    {
    public:
        static constexpr size_t kFirstChunk = size_t(1) << 16; // bytes
        static constexpr size_t kLargestChunk = size_t(4) << 20;
        static constexpr size_t kLongest = 1 + 2 + 8 + 2 * 63;  // bytes of one block
        // Room for one more block (kLongest bytes), then its end.
        uint8_t *Room();
        void Added(const uint8_t *end);
        size_t Bytes() const { return m_bytes; }
        // Reading, from the first block on.
        void Rewind();
        const uint8_t *Next();
        void Skip(const uint8_t *end);

    private:
        std::vector<JpegBytes> m_chunks;
        std::vector<size_t> m_used; // bytes used in each chunk
        size_t m_bytes = 0;         // of all chunks
        size_t m_readChunk = 0;
        const uint8_t *m_read = nullptr;
    };
    std::vector<PackedBlocks> m_packed; // per scan; empty when not kept
    size_t m_packedLimit = kDefaultPackedLimit;

    // Configuration and picture.
    std::array<JpegQuantTable, 2> m_qtable;
    std::array<JpegHuffmanTable, 4> m_dcTable;
    std::array<JpegHuffmanTable, 4> m_acTable;
    std::vector<JpegComponent> m_comp;
    std::vector<int> m_dcSel;
    std::vector<int> m_acSel;
    int m_P = 8;
    int m_X = 0;
    int m_Y = 0;
    int m_Hmax = 1;
    int m_Vmax = 1;
    int m_quality = 75;
    QString m_comment;
    bool m_sampled = false;
    QString m_lastError;

    // The sampled area: the picture it is read from (shared, or a copy when
    // the area leaves it or its format is not read directly) and its origin
    // there; per component the picture stretched to its sample size when its
    // factors do not divide the largest ones (null otherwise).
    QImage m_picture;
    int m_pictureLeft = 0;
    int m_pictureTop = 0;
    std::vector<QImage> m_stretched;
    // Per component the one whose way of sampling it shares: the first of
    // the run of neighbours of its size.
    std::vector<size_t> m_source;

    // Output buffer (grows as needed) and bit writer.
    JpegBytes m_out;
    size_t m_pos = 0;
    uint64_t m_acc = 0;   // pending bits in the low m_accBits bits
    int m_accBits = 0;    // number of pending bits (below 64)
};
