#include "export/gif.h"

#include "export/dib.h"
#include "export/pal8bpp.h"
#include "model/write_failure_text.h"
#include "platform/cp1252.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace rf::mGIFSave {

namespace {

constexpr int kHashSize = 5003;
constexpr int kMaxCode = 4095;     // codes are at most 12 bits
constexpr int kMaxBlock = 254;     // data bytes of a full sub-block

std::array<uint32_t, 17> g_masks = [] {
    std::array<uint32_t, 17> m{};
    for (int k = 0; k <= 16; ++k)
        m[size_t(k)] = (1u << k) - 1;
    return m;
}();

// Output bytes: a growing buffer written through a raw pointer.
class Output
{
public:
    explicit Output(qsizetype reserve) { m_buf.resize(std::max<qsizetype>(reserve, 1024)); }
    void Ensure(qsizetype extra)
    {
        if (m_pos + extra > m_buf.size())
            m_buf.resize(std::max(m_buf.size() * 2, m_pos + extra));
    }
    void Byte(uint8_t b)
    {
        Ensure(1);
        m_buf.data()[m_pos++] = char(b);
    }
    void Word(int w)
    {
        Byte(uint8_t(w & 0xFF));
        Byte(uint8_t((w >> 8) & 0xFF));
    }
    void Bytes(const char *p, qsizetype n)
    {
        Ensure(n);
        std::memcpy(m_buf.data() + m_pos, p, size_t(n));
        m_pos += n;
    }
    char *Data() { return m_buf.data(); }
    qsizetype &Pos() { return m_pos; }
    QByteArray Take()
    {
        m_buf.resize(m_pos);
        return std::move(m_buf);
    }

private:
    QByteArray m_buf;
    qsizetype m_pos = 0;
};

// The LZW coder: codes go into a bit accumulator, low bits first; whole
// bytes go into sub-blocks of at most 254 data bytes, each preceded by its
// length. A sub-block is written straight into the output: its length byte
// is reserved when it starts and filled in when it is full or flushed.
class Coder
{
public:
    Coder(Output &out, int initialWidth) : m_out(out), m_initialWidth(initialWidth)
    {
        m_width = initialWidth;
        m_maxCode = int(g_masks[size_t(m_width)]);
        m_clearCode = 1 << (initialWidth - 1);
        m_endCode = m_clearCode + 1;
        m_freeCode = m_clearCode + 2;
        StartBlock();
    }

    // Codes the pixels; false as soon as one of them is `limit` or more.
    template <typename Rows>
    bool Compress(Rows rows, int32_t width, int32_t height, int limit)
    {
        ResetHash();
        OutputCode(m_clearCode);
        int prefix = rows(0)[0];
        if (prefix >= limit)
            return false;
        bool first = true;
        for (int32_t i = 0; i < height; ++i) {
            const uint8_t *row = rows(i);
            for (int32_t x = first ? 1 : 0; x < width; ++x) {
                const int c = row[x];
                if (c >= limit)
                    return false;
                const int32_t key = (c << 12) + prefix;
                int slot = (c << 4) ^ prefix;
                if (Key(slot) == key) {
                    prefix = m_slots[size_t(slot)].code;
                    continue;
                }
                if (Key(slot) >= 0) {
                    // Secondary probe; a slot holding key 0 ends the search
                    // like an empty one.
                    const int step = slot == 0 ? 1 : kHashSize - slot;
                    bool found = false;
                    do {
                        slot -= step;
                        if (slot < 0)
                            slot += kHashSize;
                        if (Key(slot) == key) {
                            found = true;
                            break;
                        }
                    } while (Key(slot) > 0);
                    if (found) {
                        prefix = m_slots[size_t(slot)].code;
                        continue;
                    }
                }
                OutputCode(prefix);
                if (m_freeCode <= kMaxCode) {
                    m_slots[size_t(slot)] = Slot{key, uint16_t(m_freeCode++), m_generation};
                } else {
                    ClearCodeTable();
                }
                prefix = c;
            }
            first = false;
        }
        OutputCode(prefix);
        OutputCode(m_endCode);
        return true;
    }

private:
    // A slot's key, -1 when it is empty. A slot written before the last
    // emptying of the table is empty: emptying is a new generation number,
    // not a pass over all the slots.
    int32_t Key(int slot) const
    {
        const Slot &s = m_slots[size_t(slot)];
        return s.generation == m_generation ? s.key : -1;
    }
    void ResetHash()
    {
        if (++m_generation == 0) {
            for (Slot &s : m_slots)
                s.generation = 0;
            m_generation = 1;
        }
    }

    void ClearCodeTable()
    {
        ResetHash();
        m_clearPending = true;
        m_freeCode = m_clearCode + 2;
        OutputCode(m_clearCode);
    }

    [[gnu::always_inline]] void OutputCode(int code)
    {
        m_acc |= uint64_t(uint32_t(code)) << m_bits;
        m_bits += m_width;
        while (m_bits >= 8) {
            AddByte(uint8_t(m_acc));
            m_acc >>= 8;
            m_bits -= 8;
        }
        // A new width takes effect after the code that made it necessary.
        if (m_freeCode > m_maxCode || m_clearPending)
            NextWidth();
        if (code == m_endCode)
            Finish();
    }

    [[gnu::noinline]] void NextWidth()
    {
        if (m_clearPending) {
            m_width = m_initialWidth;
            m_maxCode = int(g_masks[size_t(m_width)]);
            m_clearPending = false;
        } else {
            ++m_width;
            m_maxCode = m_width == 12 ? 4096 : int(g_masks[size_t(m_width)]);
        }
    }

    // After the end code: the last bits as whole bytes, the last sub-block.
    [[gnu::noinline]] void Finish()
    {
        while (m_bits > 0) {
            AddByte(uint8_t(m_acc));
            m_acc >>= 8;
            m_bits = m_bits > 8 ? m_bits - 8 : 0;
        }
        FlushBlock();
    }

    void StartBlock()
    {
        m_out.Ensure(kMaxBlock + 1);
        m_blockStart = m_out.Pos()++;
        m_blockLen = 0;
    }

    [[gnu::always_inline]] void AddByte(uint8_t b)
    {
        m_out.Data()[m_out.Pos()++] = char(b);
        if (++m_blockLen == kMaxBlock)
            NextBlock();
    }

    [[gnu::noinline]] void NextBlock()
    {
        m_out.Data()[m_blockStart] = char(kMaxBlock);
        StartBlock();
    }

    void FlushBlock()
    {
        if (m_blockLen > 0)
            m_out.Data()[m_blockStart] = char(m_blockLen);
        else
            --m_out.Pos(); // the reserved length byte of an empty block
        m_blockLen = 0;
    }

    Output &m_out;
    const int m_initialWidth;
    int m_width = 0;
    int m_maxCode = 0;
    int m_clearCode = 0;
    int m_endCode = 0;
    int m_freeCode = 0;
    bool m_clearPending = false;
    uint64_t m_acc = 0;
    int m_bits = 0;
    qsizetype m_blockStart = 0;
    int m_blockLen = 0;
    struct Slot
    {
        int32_t key;
        uint16_t code;
        uint16_t generation;
    };
    std::array<Slot, kHashSize> m_slots{};
    uint16_t m_generation = 0;
};

// Smallest n of at least 1 with 2^n at least `entries`.
int TableBits(int entries)
{
    int n = 1;
    while ((1 << n) < entries)
        ++n;
    return n;
}

// The whole file with a colour table of 2^n entries; false when a pixel's
// index lies beyond the table (`out` is then unchanged).
bool WriteFile(int32_t w, int32_t h, const RowSource &rows, const cPal8bpp &palette, int n, int transparentIndex,
               bool interlaced, const QByteArray &commentBytes, QByteArray &out)
{
    const int entries = palette.Entries();
    const bool extensions = transparentIndex >= 0 || !commentBytes.isEmpty();
    const int minCodeSize = n == 1 ? 2 : n;

    Output o(qsizetype(w) * h / 2 + 2048);
    o.Bytes(extensions ? "GIF89a" : "GIF87a", 6);
    // Logical screen descriptor: global table present, colour resolution 7.
    o.Word(w);
    o.Word(h);
    o.Byte(uint8_t(0xF0 + (n - 1)));
    o.Byte(0);
    o.Byte(0);
    // Global colour table.
    const int tableEntries = 1 << n;
    for (int i = 0; i < tableEntries; ++i) {
        if (i < entries) {
            o.Byte(palette.rgbR(uint8_t(i)));
            o.Byte(palette.rgbG(uint8_t(i)));
            o.Byte(palette.rgbB(uint8_t(i)));
        } else {
            o.Byte(0);
            o.Byte(0);
            o.Byte(0);
        }
    }
    if (!commentBytes.isEmpty()) {
        o.Byte(0x21);
        o.Byte(0xFE);
        o.Byte(uint8_t(commentBytes.size()));
        o.Bytes(commentBytes.constData(), commentBytes.size());
        o.Byte(0x00);
    }
    if (transparentIndex >= 0) {
        o.Byte(0x21);
        o.Byte(0xF9);
        o.Byte(0x04);
        o.Byte(0x01); // transparent colour given; no disposal, no user input
        o.Word(0);    // delay
        o.Byte(uint8_t(transparentIndex));
        o.Byte(0x00);
    }
    // Image descriptor: no local colour table, so its bits are 0.
    const bool interlace = interlaced && h > 4;
    o.Byte(0x2C);
    o.Word(0);
    o.Word(0);
    o.Word(w);
    o.Word(h);
    o.Byte(interlace ? 0x40 : 0x00);
    o.Byte(uint8_t(minCodeSize));

    Coder coder(o, minCodeSize + 1);
    if (interlace) {
        // Rows 0, 8, 16, ...; 4, 12, ...; 2, 6, 10, ...; 1, 3, 5, ...
        std::vector<int32_t> order;
        order.reserve(size_t(h));
        static const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int32_t r = starts[pass]; r < h; r += steps[pass])
                order.push_back(r);
        if (!coder.Compress([&](int32_t i) { return rows(order[size_t(i)]); }, w, h, tableEntries))
            return false;
    } else {
        if (!coder.Compress([&](int32_t i) { return rows(i); }, w, h, tableEntries))
            return false;
    }
    o.Byte(0x00); // block terminator
    o.Byte(0x3B); // trailer
    out = o.Take();
    return true;
}

} // namespace

void InitCodeMasks()
{
    for (int k = 0; k <= 16; ++k)
        g_masks[size_t(k)] = (1u << k) - 1;
}

bool EncodeGIF(int32_t w, int32_t h, const std::function<RowSource()> &makeRows, const cPal8bpp &palette,
               int transparentIndex, bool interlaced, const QString &comment, QByteArray &out)
{
    const int entries = palette.Entries();
    if (w < 1 || h < 1 || entries < 1)
        return false;
    if (w > 32767 || h > 32767)
        return false;
    if (transparentIndex > 255)
        return false;
    const QByteArray commentBytes = toCp1252(comment);
    if (commentBytes.size() > 255)
        return false;

    // A table of one colour is padded to two entries, the smallest a GIF has.
    int n = TableBits(std::max(entries, 2));
    if (!WriteFile(w, h, makeRows(), palette, n, transparentIndex, interlaced, commentBytes, out)) {
        // The picture holds an index beyond the palette: the table grows to
        // take it in (as black), since a decoder cannot read such an index.
        int highest = 0;
        const RowSource rows = makeRows();
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t *row = rows(y);
            highest = std::max(highest, int(*std::max_element(row, row + w)));
        }
        n = TableBits(std::max({entries, highest + 1, 2}));
        WriteFile(w, h, makeRows(), palette, n, transparentIndex, interlaced, commentBytes, out);
    }
    return true;
}

bool EncodeGIF(const cDib &dib, const cPal8bpp &palette, int transparentIndex, bool interlaced,
               const QString &comment, QByteArray &out)
{
    if (!dib.hDIB() || dib.bpp() != 8)
        return false;
    const uint8_t *bits = dib.lpBits();
    const size_t stride = size_t(dib.BytesPerScanline());
    const auto makeRows = [bits, stride]() -> RowSource {
        return [bits, stride](int32_t y) { return bits + size_t(y) * stride; };
    };
    return EncodeGIF(dib.Width(), dib.Height(), makeRows, palette, transparentIndex, interlaced, comment, out);
}

bool SaveGIF(const QString &path, const cDib &dib, const cPal8bpp &palette, int transparentIndex,
             bool interlaced, const QString &comment, QString *error)
{
    QByteArray bytes;
    if (!EncodeGIF(dib, palette, transparentIndex, interlaced, comment, bytes)) {
        if (error)
            error->clear(); // refused before any file was touched
        return false;
    }
    return WriteWholeFileTold(path, bytes, error);
}

bool SaveGIF(const QString &path, int32_t w, int32_t h, const std::function<RowSource()> &makeRows,
             const cPal8bpp &palette, int transparentIndex, bool interlaced, const QString &comment,
             QString *error)
{
    QByteArray bytes;
    if (!EncodeGIF(w, h, makeRows, palette, transparentIndex, interlaced, comment, bytes)) {
        if (error)
            error->clear(); // refused before any file was touched
        return false;
    }
    return WriteWholeFileTold(path, bytes, error);
}

} // namespace rf::mGIFSave
