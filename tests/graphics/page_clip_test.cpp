// The part of a page a drawing may change: the runs of a row within it, and
// whether a rectangle meets it or lies in it, for regions of one, several
// and touching rectangles; and the screen surface drawing within it the
// pixels it draws without it, and nothing outside.
#include "graphics/cont.h"
#include "graphics/page_clip.h"

#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using rf::PageClip;

namespace {

using Runs = std::vector<std::pair<int, int>>;

Runs RowOf(const PageClip &c, int y, int x0, int x1)
{
    Runs runs;
    c.Row(y, x0, x1, [&](int a, int b) { runs.emplace_back(a, b); });
    return runs;
}

} // namespace

TEST(PageClip, RowsAndRectanglesWithinTheRegion)
{
    // Two rectangles side by side on rows 10..19, one below on 30..39.
    const QRegion region = QRegion(10, 10, 10, 10) + QRegion(30, 10, 5, 10) + QRegion(0, 30, 50, 10);
    const PageClip clip(region);
    struct Case
    {
        int y, x0, x1;
        Runs want;
    };
    const Case rows[] = {
        {9, 0, 100, {}},
        {10, 0, 100, {{10, 19}, {30, 34}}},
        {19, 12, 31, {{12, 19}, {30, 31}}},
        {20, 0, 100, {}},
        {30, -5, 5, {{0, 5}}},
        {39, 49, 60, {{49, 49}}},
        {40, 0, 100, {}},
    };
    for (const Case &c : rows)
        EXPECT_EQ(RowOf(clip, c.y, c.x0, c.x1), c.want) << "row " << c.y;

    EXPECT_TRUE(clip.Touches(QRect(19, 19, 5, 5)));
    EXPECT_FALSE(clip.Touches(QRect(20, 10, 10, 10)));
    EXPECT_FALSE(clip.Touches(QRect()));
    EXPECT_TRUE(clip.Holds(QRect(10, 10, 10, 10)));
    EXPECT_FALSE(clip.Holds(QRect(10, 10, 11, 10)));
    EXPECT_TRUE(clip.Holds(QRect(0, 30, 50, 10)));
    EXPECT_EQ(clip.Bounds(), QRect(0, 10, 50, 30));
    EXPECT_TRUE(PageClip(QRegion()).IsEmpty());
}

// Lines (plain, outlined and filled boxes, smoothed or not), circles and
// polygons drawn on a clipped page: within the clip the pixels of the same
// drawing on a whole page, outside it the page as it was.
TEST(PageClip, TheSurfaceDrawsWithinTheClipWhatItDrawsWithoutIt)
{
    const QRegion region = QRegion(40, 20, 90, 70) + QRegion(150, 60, 30, 100);
    const PageClip clip(region);
    for (const bool smooth : {false, true}) {
        QImage whole(220, 180, QImage::Format_RGB32);
        whole.fill(qRgb(250, 240, 230));
        QImage part = whole.copy();
        const QImage before = part.copy();
        const auto draw = [&](QImage &img, const PageClip *c) {
            rf::clsCont s(&img, rf::DecidedGDIP{smooth});
            s.setClip(c);
            s.setDrawWidth(3);
            s.DLine(300, 300, 2900, 2300, 0x0000FF);
            s.DLine(600, 450, 2500, 1800, 0x00FF00, QStringLiteral("B"));
            s.DLine(2000, 1000, 2600, 2500, 0xFF0000, QStringLiteral("BF"));
            s.setFillStyle(rf::kFillSolid);
            s.setFillColor(0x808000);
            s.DCircle(1500, 900, 700, 0x000080);
            std::vector<int32_t> pts = {20, 170, 200, 30, 210, 175};
            s.DPolygon(pts, 3, 0x008080);
            s.setDrawWidth(1);
            EXPECT_TRUE(s.FillSolidFigure({QRect(45, 25, 60, 30)}, {QRect(140, 70, 50, 40)}, 0x404040));
        };
        draw(whole, nullptr);
        draw(part, &clip);
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                const QRgb want = region.contains(QPoint(x, y)) ? whole.pixel(x, y) : before.pixel(x, y);
                ASSERT_EQ(part.pixel(x, y), want) << "smooth " << smooth << " at " << x << "," << y;
            }
    }
}
