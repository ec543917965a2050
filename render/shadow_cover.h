#pragma once
// Where the alpha shadows need not be blended on the page, for the shadow
// stage (render/shadows.h): what the boxes' shapes cover later with their
// own colour, and where shadows and faces were put before.
#include "model/document.h"
#include "graphics/image_surface.h"

#include <QRect>
#include <QSize>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rf::render {

// Where the picture stage surely covers box i's place with its shape's own
// colour, in page pixels: the box's own pixels for a plain rectangle, the
// two boxes of a rounded one (DibujarFormaR fills them whichever way it
// draws), a pixel in from their edges. None where the box does not paint
// its shape on the page (see-through, a picture, not repainting, the other
// shapes).
struct ShapeCover
{
    std::array<QRect, 2> r;
    int n = 0;
};

ShapeCover CoverOf(const Document &doc, int i, const clsImageSurface &page);

// The pixels of `rect` outside `cover`, as rectangles appended to `out`.
void Subtract(const QRect &rect, const ShapeCover &cover, std::vector<QRect> &out);

// Where on the page rectangles were put, in blocks of 4 x 4 pixels, one bit
// a block: whether a rectangle meets one put before is told by the blocks,
// which may say so of a rectangle a few pixels off (a shadow then blended
// rather than laid, a shape's cover left blended: the same pixels), never
// the other way round. Where they meet beyond the page no pixel is drawn.
class BlockMap
{
public:
    explicit BlockMap(QSize page)
        : m_page(QPoint(0, 0), page.expandedTo(QSize(1, 1))), m_words((((m_page.width() + 3) / 4) + 63) / 64),
          m_bits(size_t(m_words) * size_t((m_page.height() + 3) / 4), 0)
    {
    }
    bool Meets(const QRect &r) const
    {
        bool meets = false;
        ForBlocks(r, [&](uint64_t &word, uint64_t mask) { meets = meets || (word & mask) != 0; });
        return meets;
    }
    void Add(const QRect &r)
    {
        ForBlocks(r, [](uint64_t &word, uint64_t mask) { word |= mask; });
    }
    // Cuts the part of `r` on the page into rectangles whose blocks are all
    // clear or all set, and calls piece(rect, set) for each: runs of blocks
    // along each row of blocks, one rectangle for the rows of blocks alike.
    template <typename F> void Pieces(const QRect &r, F &&piece) const
    {
        const QRect on = r.intersected(m_page);
        if (on.isEmpty())
            return;
        const int bx0 = on.left() / 4, bx1 = on.right() / 4;
        const int by0 = on.top() / 4, by1 = on.bottom() / 4;
        // The bits of a row of blocks from bx0 to bx1, the first in the
        // lowest bit of the first word.
        const size_t words = size_t(bx1 - bx0) / 64 + 1;
        std::vector<uint64_t> &bits = m_pattern, &before = m_patternBefore;
        bits.resize(words);
        before.resize(words);
        const auto read = [&](int by) {
            const uint64_t *row = m_bits.data() + size_t(by) * size_t(m_words);
            for (size_t k = 0; k < words; ++k) {
                const int from = bx0 + int(k) * 64;
                const int w = from / 64, shift = from % 64;
                uint64_t v = row[w] >> shift;
                if (shift != 0 && w + 1 < m_words)
                    v |= row[w + 1] << (64 - shift);
                const int left = bx1 - from + 1;
                if (left < 64)
                    v &= (uint64_t(1) << left) - 1;
                bits[k] = v;
            }
        };
        int top = by0;  // first row of blocks of the pattern in `before`
        const auto flush = [&](int bottom) {
            const int y0 = std::max(on.top(), top * 4), y1 = std::min(on.bottom(), bottom * 4 + 3);
            int first = bx0;
            bool set = (before[0] & 1) != 0;
            for (int bx = bx0 + 1; bx <= bx1 + 1; ++bx) {
                const int i = bx - bx0;
                const bool now = bx <= bx1 && ((before[size_t(i / 64)] >> (i % 64)) & 1) != 0;
                if (bx <= bx1 && now == set)
                    continue;
                piece(QRect(QPoint(std::max(on.left(), first * 4), y0), QPoint(std::min(on.right(), bx * 4 - 1), y1)),
                      set);
                first = bx;
                set = now;
            }
        };
        read(by0);
        std::swap(bits, before);
        for (int by = by0 + 1; by <= by1; ++by) {
            read(by);
            if (bits != before) {
                flush(by - 1);
                top = by;
                std::swap(bits, before);
            }
        }
        flush(by1);
    }

private:
    // Calls fn(word, mask) for the bits of the blocks `r` covers on the
    // page, word by word.
    template <typename F> void ForBlocks(const QRect &r, F &&fn) const
    {
        const QRect on = r.intersected(m_page);
        if (on.isEmpty())
            return;
        const int bx0 = on.left() / 4, bx1 = on.right() / 4;
        for (int by = on.top() / 4; by <= on.bottom() / 4; ++by) {
            uint64_t *row = const_cast<uint64_t *>(m_bits.data()) + size_t(by) * size_t(m_words);
            for (int w = bx0 / 64; w <= bx1 / 64; ++w) {
                const int lo = std::max(bx0, w * 64) - w * 64;
                const int hi = std::min(bx1, w * 64 + 63) - w * 64;
                const uint64_t mask = (hi == 63 ? ~uint64_t(0) : ((uint64_t(1) << (hi + 1)) - 1)) & ~((uint64_t(1) << lo) - 1);
                fn(row[w], mask);
            }
        }
    }

    QRect m_page;
    int m_words;
    std::vector<uint64_t> m_bits;
    // Scratch of Pieces, kept for the next call.
    mutable std::vector<uint64_t> m_pattern, m_patternBefore;
};

// The places of the boxes' faces gone through so far: whether a shape's
// cover meets one, whose face would copy the page there before the shape is
// painted.
class EarlierFaces
{
public:
    explicit EarlierFaces(QSize page) : m_faces(page) {}
    // Whether `cover` meets a face added before; then adds box b's face.
    bool MeetsThenAdd(const ShapeCover &cover, const BoxData &b);

private:
    BlockMap m_faces;
};

} // namespace rf::render
