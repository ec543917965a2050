#pragma once
// Anti-aliased lines and polygons, and plain filled boxes, kept in drawing
// order so that a big diagram's many pieces can be drawn on the page
// together: in horizontal bands of the page, each band on a thread of its
// own.
//
// Why bands give the same bytes: every piece is drawn in each band it may
// touch with a painter over the whole page, clipped to the band. The clip
// only chooses which of the finished pixels are written (the lines and
// polygons are rasterised against the whole page, the boxes are whole
// pixels), so each pixel gets the pieces that cover it in their order, with
// the coverage and colour the page's own painter would give it; the tests
// compare bands and one painter byte for byte. Clipping the lines ourselves
// would move their ends and so their pixels, which is why a piece is drawn
// whole in every band it reaches. The bands share no row, so the threads
// never write the same pixel.
//
// Why it pays: on a page of tens of megabytes nearly every pixel a line
// blends is a cache miss and each short line costs the painter's set-up;
// the threads wait for memory and set up lines side by side.
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <memory>
#include <vector>

class QImage;
class QPainter;

namespace rf {
class PageClip;
}

namespace rf::render {

class PagePieces
{
public:
    // An anti-aliased line between two points in pixels, taken as pixel
    // centres (half a pixel is added to each coordinate), with a round pen
    // of `width` pixels in the colour whose bytes are `colour` (as the
    // screen surface's smooth line takes them).
    void Line(float x1, float y1, float x2, float y2, int32_t colour, int width);
    // An anti-aliased polygon of the first `count` points (pixels, x then
    // y) filled odd-even without a pen; fewer than three points draw
    // nothing.
    void Polygon(const std::vector<int32_t> &points, int32_t count, int32_t colour);
    // A box of whole pixels filled without anti-aliasing, in the colour
    // number `colour`.
    void Box(const QRect &r, int32_t colour);

    bool empty() const { return m_pieces.empty(); }
    size_t size() const { return m_pieces.size(); }
    void clear();
    // A rough count of the pixels the pieces blend.
    double Work() const { return m_work; }

    // An empty list whose memory has served before: a big diagram keeps
    // tens of thousands of pieces, and fresh memory for them on every
    // redraw costs more than drawing them. Give it back with Return.
    static std::unique_ptr<PagePieces> Borrow();
    static void Return(std::unique_ptr<PagePieces> pieces);

    // How many of `bands` bands to draw in on `threads` threads: a piece
    // is drawn again in every band it reaches, so where long pieces cross
    // many bands the repeats would eat up what the threads save; then
    // fewer bands, down to 1 (draw on one painter).
    int UsefulBands(int height, int bands, int threads) const;

    // Every piece in order with `p`.
    void Draw(QPainter &p) const;
    // Every piece on `page` in `bands` bands of rows, on up to `threads`
    // threads (the caller's among them, the others from the live band
    // pool of platform/bands.h), with no painter open on the page
    // meanwhile except an idle one. The page gets the pixels Draw with a
    // fresh painter over it gives. False, with nothing drawn, for a page
    // these painters do not reach the same way (not 32 bits a pixel, or
    // scaled for a high-resolution screen).
    // With `clip`, only the pixels within it are drawn (PageClip).
    bool DrawInBands(QImage &page, int bands, int threads, const PageClip *clip = nullptr) const;

private:
    enum class Kind : uint8_t { Line, Polygon, Box };
    // Small, as a big diagram has many: a line keeps its ends as given,
    // a box its left, top, right and bottom, a polygon its first point in
    // m_points and its number of points. Each keeps the rows it can touch
    // (top to bottom, both included), beyond its own extent by the pen and
    // the anti-aliasing: a generous margin costs nothing but a band more.
    struct Piece
    {
        Kind kind;
        int32_t colour;
        int32_t width;
        int32_t top;
        int32_t bottom;
        union {
            float f[4];
            int32_t i[4];
        } v;
    };
    // The rows from top to bottom (any rows when they are not numbers).
    static void SetRows(Piece &piece, double top, double bottom);
    void DrawSome(QPainter &p, const uint32_t *which, size_t n) const;

    std::vector<Piece> m_pieces;
    std::vector<QPointF> m_points;
    double m_work = 0;
    // The pieces of each band, kept from one drawing to the next.
    mutable std::vector<std::vector<uint32_t>> m_bands;
};

} // namespace rf::render
