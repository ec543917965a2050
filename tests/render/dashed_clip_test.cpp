// Lines with dashed pens two or more pixels wide, and arrowheads stroked
// with them, drawn on the screen page within a part of it (what a redraw of
// part of the page does): every pixel within the part is the one the same
// line drawn on the whole page gets, every pixel outside it stays as it
// was. Drawn by the surface's own members and by a page batch.
#include "render/arrows.h"
#include "render/lines.h"

#include "graphics/cont.h"
#include "graphics/page_clip.h"
#include "model/document.h"

#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A page whose every pixel differs from its neighbours', so that a pixel
// set outside the part shows.
const QImage &Page()
{
    static const QImage page = [] {
        QImage p(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                p.setPixel(x, y, qRgb(x % 251, y % 241, (x * 7 + y * 3) % 256));
        return p;
    }();
    return page;
}

// How one line is drawn on a page surface with the pen set.
using Draw = std::function<void(rf::clsSurface &)>;

enum class Through { Surface, Batch };

// `draw` on `page`, with the pen of `style` and `width`, within `part` when
// given.
void DrawOn(QImage &page, const Draw &draw, int style, int width, Through through, const rf::PageClip *part)
{
    rf::clsCont surface(&page, rf::DecidedGDIP{false});
    surface.setDrawStyle(style);
    surface.setDrawWidth(width);
    surface.setClip(part);
    if (through == Through::Batch) {
        std::unique_ptr<rf::render::PageBatch> batch = rf::render::PageBatch::Open(surface);
        ASSERT_TRUE(batch);
        draw(*batch);
    } else {
        draw(surface);
    }
}

// `into` made the page as it was before drawing, in memory it already has:
// tens of thousands of lines are drawn here, and fresh pictures for each
// would spend the test's time in the memory allocator.
void ResetPage(QImage &into)
{
    const QImage &page = Page();
    if (into.size() != page.size() || into.format() != page.format())
        into = page.copy();
    else
        std::memcpy(into.bits(), page.constBits(), size_t(page.sizeInBytes()));
}

// The page with `draw` drawn on it whole, in `whole`.
void Whole(QImage &whole, const Draw &draw, int style, int width, Through through)
{
    ResetPage(whole);
    DrawOn(whole, draw, style, width, through, nullptr);
}

// The pixels `draw` sets within `part` and without it differ: how many.
// `whole` is the page it gives drawn whole (Whole).
int Differences(const QImage &whole, const Draw &draw, int style, int width, Through through, const QRegion &part)
{
    // What the part should hold: the whole page's drawing within it, the
    // page as it was elsewhere.
    static QImage want, got;
    ResetPage(want);
    for (const QRect &r : part)
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::copy_n(reinterpret_cast<const QRgb *>(whole.constScanLine(y)) + r.left(), r.width(),
                        reinterpret_cast<QRgb *>(want.scanLine(y)) + r.left());
    ResetPage(got);
    const rf::PageClip clip(part);
    DrawOn(got, draw, style, width, through, &clip);
    if (got == want)
        return 0;
    int count = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto *g = reinterpret_cast<const QRgb *>(got.constScanLine(y));
        const auto *w = reinterpret_cast<const QRgb *>(want.constScanLine(y));
        for (int x = 0; x < kWidth; ++x)
            count += g[x] != w[x];
    }
    return count;
}

// A part of the page: one to three rectangles anywhere on it.
QRegion RandomPart(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), n(1, 3);
    QRegion part;
    for (int k = n(rng); k > 0; --k) {
        const QPoint a(x(rng), y(rng));
        const QPoint b(x(rng), y(rng));
        part += QRect(a, b).normalized();
    }
    return part;
}

} // namespace

// Random lines (some running off the page, some ending in the part) in
// each dashed style and width, each cut by random parts of the page.
TEST(DashedClip, WideDashedLinesWithinAPartHaveTheWholePagesPixels)
{
    struct Case
    {
        int style;
        int width;
    };
    std::vector<Case> cases;
    for (int style : {rf::kDrawDash, rf::kDrawDot, rf::kDrawDashDot, rf::kDrawDashDotDot})
        for (int width : {2, 3, 4, 6, 9})
            cases.push_back({style, width});
    // The solid and the thin dashed pens, which always kept to it.
    cases.push_back({rf::kDrawSolid, 3});
    cases.push_back({rf::kDrawDash, 1});

    std::mt19937 rng(20261217);
    QImage whole;
    std::uniform_real_distribution<float> x(-40 * 15.0f, (kWidth + 40) * 15.0f), y(-40 * 15.0f, (kHeight + 40) * 15.0f);
    for (const Case &c : cases) {
        for (const Through through : {Through::Surface, Through::Batch}) {
            int linesOff = 0;
            int pixelsOff = 0;
            for (int k = 0; k < 60; ++k) {
                const float x1 = x(rng), y1 = y(rng), x2 = x(rng), y2 = y(rng);
                const Draw line = [&](rf::clsSurface &s) { s.DLine(x1, y1, x2, y2, 0x2040C0); };
                Whole(whole, line, c.style, c.width, through);
                for (int n = 0; n < 3; ++n) {
                    const int off = Differences(whole, line, c.style, c.width, through, RandomPart(rng));
                    linesOff += off > 0;
                    pixelsOff += off;
                }
            }
            EXPECT_EQ(pixelsOff, 0) << "style " << c.style << ", " << c.width << " px, "
                                    << (through == Through::Batch ? "batch" : "surface") << ": " << linesOff
                                    << " of 180 lines";
        }
    }
}

// Arrowheads stroked with the page's dashed pen, in random directions and
// sizes, cut by random parts of the page.
TEST(DashedClip, StrokedArrowheadsWithinAPartHaveTheWholePagesPixels)
{
    rf::Document doc;
    doc.ResetDefault();
    doc.RellenarFlechas = false;
    doc.ColorFlechas = 0x106020;
    std::mt19937 rng(17);
    QImage whole;
    std::uniform_real_distribution<double> x(0, kWidth * 15.0), y(0, kHeight * 15.0), size(150, 1500),
        angle(10, 60);
    for (int style : {rf::kDrawDash, rf::kDrawDot, rf::kDrawDashDot, rf::kDrawDashDotDot}) {
        for (int width : {2, 3, 5}) {
            int pixelsOff = 0;
            for (int k = 0; k < 80; ++k) {
                doc.AlturaFlechas = size(rng);
                doc.AnchuraFlechas = angle(rng);
                const double x1 = x(rng), y1 = y(rng), x2 = x(rng), y2 = y(rng);
                const Draw arrow = [&](rf::clsSurface &s) { rf::render::Flecha(doc, s, x1, y1, x2, y2); };
                const Through through = k % 2 ? Through::Batch : Through::Surface;
                Whole(whole, arrow, style, width, through);
                pixelsOff += Differences(whole, arrow, style, width, through, RandomPart(rng));
            }
            EXPECT_EQ(pixelsOff, 0) << "style " << style << ", " << width << " px";
        }
    }
}
