// Big pictures in memory that may be backed by large pages behave as any
// other picture: size, row length, drawing, copies that do not share pixels.
#include "platform/large_image.h"

#include "platform/bands.h"
#include "tests/support/scoped_global.h"

#include <QPainter>

#include <memory>
#include <utility>

#include <gtest/gtest.h>

TEST(LargeImage, BehavesAsAnOrdinaryPictureOfItsSize)
{
    const QSize sizes[] = {{1, 1}, {100, 30}, {569, 473}, {4093, 1537}, {1, 3000000}};
    for (const QSize &size : sizes) {
        QImage img = rf::NewLargeImage(size, QImage::Format_RGB32);
        ASSERT_FALSE(img.isNull()) << size.width() << "x" << size.height();
        const QImage plain(size, QImage::Format_RGB32);
        EXPECT_EQ(img.size(), size);
        EXPECT_EQ(img.format(), QImage::Format_RGB32);
        EXPECT_EQ(img.bytesPerLine(), plain.bytesPerLine());
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.fillRect(QRect(0, size.height() - 1, 1, 1), Qt::red);
        }
        // A copy has pixels of its own.
        QImage copy = img;
        copy.setPixel(0, 0, qRgb(0, 0, 255));
        EXPECT_EQ(img.pixel(0, 0), size.height() == 1 ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(0, size.height() - 1), qRgb(255, 0, 0));
        EXPECT_EQ(copy.pixel(0, 0), qRgb(0, 0, 255));
    }
    EXPECT_TRUE(rf::NewLargeImage(QSize(0, 10), QImage::Format_RGB32).isNull());
}

// ---- a picture with room to spare -------------------------------------------

namespace {

// Every pixel of `img`: the top left `kept` part as drawn (`drawn`), the
// rest `fill`.
void ExpectKeptAndFilled(const QImage &img, const QImage &drawn, QSize kept, QRgb fill, const char *what)
{
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const bool inKept = x < kept.width() && y < kept.height();
            const QRgb want = inKept ? drawn.pixel(x, y) : fill;
            if (img.pixel(x, y) != want) {
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << img.pixel(x, y)
                              << ", not " << want;
                return;
            }
        }
    }
}

// A picture of `size` with a pattern that shows any pixel out of place.
QImage Pattern(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x + y) & 255));
    return img;
}

void Draw(QImage &img, const QImage &pattern)
{
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, pattern);
}

} // namespace

// Guards the page's memory taken anew, and the whole page copied, at every
// key that moves a box past its edge, the first one included (a document
// just opened has no room to spare).
TEST(RoomyImage, GrowingBySmallStepsKeepsItsMemoryAndWhatIsDrawn)
{
    const QColor back(0xE0, 0xE0, 0xE0);
    const QSize first(569, 473);
    const QImage pattern = Pattern(QSize(800, 600));
    struct Case
    {
        const char *what;
        QSize step;  // each key's growth
        int next;    // steps after the first that fit in the room it gives
    };
    const Case cases[] = {{"right", {3, 0}, 20}, {"down", {0, 3}, 20}, {"a quarter wider", {first.width() / 4, 0}, 0}};
    for (const Case &c : cases) {
        rf::RoomyImage page;
        page.Fit(first, QImage::Format_RGB32, back);
        ASSERT_FALSE(page.Image().isNull()) << c.what;
        // A first size (a document opened) lays its rows out at just their
        // length.
        EXPECT_EQ(page.Image().bytesPerLine(), first.width() * 4) << c.what;
        EXPECT_EQ(page.Room().width(), first.width()) << c.what;
        const uchar *memory = page.Image().constBits();
        QImage *object = &page.Image();
        Draw(page.Image(), pattern);

        // The first step past the edge keeps the memory, and so do the next
        // steps, in the room the first one gives.
        QSize size = first + c.step;
        page.Fit(size, QImage::Format_RGB32, back);
        ASSERT_EQ(page.Image().constBits(), memory) << c.what;
        ASSERT_EQ(page.Image().size(), size) << c.what;
        ExpectKeptAndFilled(page.Image(), pattern, first, back.rgb(), c.what);
        const QSize drawn = size;
        Draw(page.Image(), pattern);
        for (int k = 0; k < c.next; ++k) {
            size += c.step;
            page.Fit(size, QImage::Format_RGB32, back);
            ASSERT_EQ(page.Image().constBits(), memory) << c.what << ": step " << k;
            ASSERT_EQ(page.Image().size(), size) << c.what;
        }
        EXPECT_EQ(&page.Image(), object) << c.what;
        ExpectKeptAndFilled(page.Image(), pattern, drawn, back.rgb(), c.what);
    }
}

// Guards an undo step across a change of the page's size: the page keeps its
// memory when it shrinks, and shows no stale pixels when it grows again.
TEST(RoomyImage, ShrinkingKeepsItsMemoryAndGrowingAgainShowsOnlyTheFill)
{
    rf::RoomyImage page;
    const QColor back(Qt::white);
    page.Fit(QSize(400, 300), QImage::Format_RGB32, back);
    const QImage pattern = Pattern(QSize(400, 300));
    Draw(page.Image(), pattern);
    const uchar *memory = page.Image().constBits();

    page.Fit(QSize(250, 200), QImage::Format_RGB32, back);
    EXPECT_EQ(page.Image().constBits(), memory);
    EXPECT_EQ(page.Image().size(), QSize(250, 200));
    ExpectKeptAndFilled(page.Image(), pattern, QSize(250, 200), back.rgb(), "shrunk");

    // The pixels that lay beyond the smaller page are not shown again.
    page.Fit(QSize(400, 300), QImage::Format_RGB32, back);
    EXPECT_EQ(page.Image().constBits(), memory);
    ExpectKeptAndFilled(page.Image(), pattern, QSize(250, 200), back.rgb(), "grown again");

    // A page far smaller than the memory lets it go.
    page.Fit(QSize(50, 40), QImage::Format_RGB32, back);
    EXPECT_EQ(page.Room().width(), 50);
    EXPECT_LE(page.Room().width() * page.Room().height(), 4 * 50 * 40);
    ExpectKeptAndFilled(page.Image(), pattern, QSize(50, 40), back.rgb(), "much smaller");
}

// Guards pixels of the old drawing left in a page about to be drawn again
// (a full redraw that changes the page's size keeps nothing of it), however
// the change of size lays the rows out. The fill is shared out in bands on
// the band pool, as a window's owner of background work holds it.
TEST(RoomyImage, KeepingNothingLeavesOnlyTheFill)
{
    const std::shared_ptr<rf::BandPool> bands = rf::BandPool::Share();
    const QColor back(0x20, 0x40, 0x60);
    const QSize first(569, 473);
    struct Case
    {
        const char *what;
        QSize size;
        bool keepsMemory;  // else new memory, maybe at the same address
    };
    const Case cases[] = {
        {"smaller", {500, 400}, true},
        {"one row more", {569, 474}, true},
        {"a step wider", {572, 473}, true},
        {"far larger", {2000, 1500}, false},
    };
    for (const Case &c : cases) {
        rf::RoomyImage page;
        page.Fit(first, QImage::Format_RGB32, back);
        Draw(page.Image(), Pattern(first));
        const uchar *memory = page.Image().constBits();
        page.Fit(c.size, QImage::Format_RGB32, back, rf::RoomyImage::Keep::Nothing);
        ASSERT_EQ(page.Image().size(), c.size) << c.what;
        if (c.keepsMemory) {
            EXPECT_EQ(page.Image().constBits(), memory) << c.what;
        }
        ExpectKeptAndFilled(page.Image(), QImage(), QSize(), back.rgb(), c.what);
        // The picture is known to hold the colour: drawing on it and
        // clearing it clears what was drawn.
        QPainter(&page.Image()).fillRect(QRect(3, 3, 5, 5), Qt::red);
        page.Fill(back);
        ExpectKeptAndFilled(page.Image(), QImage(), QSize(), back.rgb(), c.what);
    }
}

// Guards a copy of the page (an export holds one) changed by later drawing or
// growth, and memory freed under it.
TEST(RoomyImage, ACopyKeepsItsPixelsAndMemory)
{
    auto page = std::make_unique<rf::RoomyImage>();
    page->Fit(QSize(300, 200), QImage::Format_RGB32, Qt::white);
    const QImage pattern = Pattern(QSize(300, 200));
    Draw(page->Image(), pattern);
    const QImage copy = page->Image();
    const QImage expected = copy.copy();
    // Drawn on while the copy is held, grown, shrunk, grown past its room.
    page->Image().fill(Qt::black);
    page->Fit(QSize(310, 200), QImage::Format_RGB32, Qt::white);
    page->Fit(QSize(200, 100), QImage::Format_RGB32, Qt::white);
    page->Fit(QSize(900, 700), QImage::Format_RGB32, Qt::white);
    page.reset();
    EXPECT_EQ(copy, expected);
}

// Guards a clear that is skipped where it was still needed: only the parts
// known to hold the colour, untouched since, are left alone.
TEST(RoomyImage, FillLeavesAloneOnlyWhatIsKnownToHoldTheColour)
{
    rf::RoomyImage page;
    const QColor back(0x12, 0x34, 0x56);
    page.Fit(QSize(100, 80), QImage::Format_RGB32, back);
    struct Case
    {
        const char *what;
        void (*draw)(QImage &);
    };
    const Case cases[] = {
        {"painter", [](QImage &img) { QPainter(&img).fillRect(QRect(90, 70, 3, 3), Qt::red); }},
        {"scan line", [](QImage &img) { reinterpret_cast<QRgb *>(img.scanLine(79))[99] = qRgb(1, 2, 3); }},
        {"set pixel", [](QImage &img) { img.setPixel(0, 0, qRgb(9, 9, 9)); }},
        {"nothing", [](QImage &) {}},
    };
    for (const Case &c : cases) {
        // Grown, so that the new part is known to hold the colour.
        page.Fit(QSize(60, 50), QImage::Format_RGB32, back);
        Draw(page.Image(), Pattern(QSize(60, 50)));
        page.Fit(QSize(100, 80), QImage::Format_RGB32, back);
        c.draw(page.Image());
        page.Fill(back);
        ExpectKeptAndFilled(page.Image(), QImage(), QSize(), back.rgb(), c.what);
        page.Fill(Qt::white);
        ExpectKeptAndFilled(page.Image(), QImage(), QSize(), qRgb(255, 255, 255), c.what);
        page.Fill(back);
    }
}

// Guards a page the machine cannot hold: the picture that cannot take its
// new size keeps the one it had, and what is drawn on it when the drawing
// is kept, filled when it is not (its old memory was given up first); the
// room it has is used without asking for memory. The memory refused above
// a bound stands for a machine that cannot give it.
TEST(RoomyImage, APictureWithoutMemoryForItsNewSizeKeepsItsOldOne)
{
    const QColor back(0x20, 0x40, 0x60);
    const QSize first(569, 473);
    const QImage pattern = Pattern(first);
    auto &test = rf::LargeImageMemoryTest();
    const auto old = std::exchange(test, [](qint64 bytes) { return bytes <= 4 * 800 * 600; });
    const rf::test::ScopedRestore restore([&test, old] { test = old; });
    for (const auto keep : {rf::RoomyImage::Keep::Drawing, rf::RoomyImage::Keep::Nothing}) {
        const bool drawing = keep == rf::RoomyImage::Keep::Drawing;
        SCOPED_TRACE(drawing ? "keeping the drawing" : "keeping nothing");
        rf::RoomyImage page;
        ASSERT_TRUE(page.Fit(first, QImage::Format_RGB32, back));
        QImage *object = &page.Image();
        Draw(page.Image(), pattern);
        EXPECT_FALSE(page.Fit(QSize(4000, 3000), QImage::Format_RGB32, back, keep));
        EXPECT_EQ(&page.Image(), object);
        ASSERT_EQ(page.Image().size(), first);
        if (drawing)
            ExpectKeptAndFilled(page.Image(), pattern, first, back.rgb(), "refused");
        else
            ExpectKeptAndFilled(page.Image(), QImage(), QSize(), back.rgb(), "refused");
        // Within its room (a step past the edge) no memory is asked for.
        EXPECT_TRUE(page.Fit(first + QSize(3, 0), QImage::Format_RGB32, back, keep));
        EXPECT_EQ(page.Image().size(), first + QSize(3, 0));
    }
    EXPECT_TRUE(rf::NewLargeImage(QSize(4000, 3000), QImage::Format_RGB32).isNull());
}
