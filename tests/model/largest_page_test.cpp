// Every move of the selected boxes (a drag with or without grid, axis lock
// or magnet, the return of a group dragged off the page's top or left, the
// arrow keys) and a resize from the corner keep the page the boxes need
// within the largest page: 16 000 pixels a side, 100 million in all.
// (A drag, an arrow key and a resize are described as following the mouse
// or the key without any limit; here they stop at the largest page, so that
// the program never writes a document it refuses to open.)
#include "model/interaction.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace rf;

namespace {

constexpr float kMax = kMaxPageTwips;  // 240 000 twips

class Host : public EditingHost
{
public:
    void RedibujarTodo(int) override {}
    QString LeerMensaje(const QString &key) override { return key; }
    void HourGlass(bool) override {}
};

struct Geo
{
    float left, top, width, height;
    bool selected;
};

Document MakeDoc(float pageW, float pageH, std::initializer_list<Geo> boxes)
{
    Document doc;
    doc.SetContSize(pageW, pageH);
    doc.Grid = false;
    int i = 0;
    for (const Geo &g : boxes) {
        if (i > 0)
            doc.AddBoxFromBox0();
        BoxData &b = doc.MutableBox(i);
        b.Left = g.left;
        b.Top = g.top;
        b.Width = g.width;
        b.Height = g.height;
        b.BorderStyle = g.selected ? 1 : 0;
        ++i;
    }
    return doc;
}

// Whether the page the document needs (its own size, and 240 twips past
// every box) is one the program opens.
bool PageFits(const Document &d)
{
    double w = d.ContWidth(), h = d.ContHeight();
    for (int i = 0; i < d.Count(); ++i) {
        w = std::max(w, double(d.Box(i).Left) + d.Box(i).Width + 240);
        h = std::max(h, double(d.Box(i).Top) + d.Box(i).Height + 240);
    }
    return PageSizeFits(w, h);
}

} // namespace

TEST(LargestPage, TheSideLeftBesideTheOtherIsInWholePixels)
{
    EXPECT_EQ(LargestPageSide(0), kMax);
    EXPECT_EQ(LargestPageSide(8550), kMax);
    EXPECT_EQ(LargestPageSide(kMax), 93750);       // 6 250 px below 16 000 px
    EXPECT_EQ(LargestPageSide(150000), 150000);    // 10 000 px a side
    EXPECT_EQ(LargestPageSide(150001), 149985);    // a pixel less
    EXPECT_TRUE(PageSizeFits(LargestPageSide(123457), 123457));
}

// The drag of the report, on a wide row of boxes: the pressed box is taken
// to the page's right edge and two selected boxes right of it would go past
// the largest page. The group stops where its farthest box meets the edge.
TEST(LargestPage, ADragStopsTheGroupAtTheRightEdgeKeepingItsLayout)
{
    struct Case
    {
        const char *what;
        int shift;
        bool grid, magnet;
        float wantPressed;  // the pressed box's Left after the move
    } cases[] = {
        {"free", 0, false, false, kMax - 240 - 1575 - 9000},
        {"shift", kShiftKey, false, false, kMax - 240 - 1575 - 9000},
        // Back by whole grid steps: every box stays on the grid.
        {"grid", 0, true, false, 150 * 1527},
        {"magnet", 0, false, true, kMax - 240 - 1575 - 9000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Document doc = MakeDoc(181740, 8550,
                               {{210000, 1200, 1575, 615, false},  // pressed, selected by the press
                                {213000, 240, 1575, 615, true},
                                {219000, 2100, 1575, 615, true},
                                {500, 500, 1575, 615, false}});
        doc.Grid = c.grid;
        doc.GridX = 150;
        doc.GridY = 150;
        doc.MutableBox(0).BorderStyle = 1;
        ArrastrarCuadros(doc, 0, 30000, 0, c.shift, c.magnet);
        EXPECT_TRUE(PageFits(doc));
        EXPECT_EQ(doc.Box(0).Left, c.wantPressed);
        EXPECT_EQ(doc.Box(1).Left - doc.Box(0).Left, 3000);
        EXPECT_EQ(doc.Box(2).Left - doc.Box(0).Left, 9000);
        EXPECT_EQ(doc.Box(0).Top, 1200);
        EXPECT_EQ(doc.Box(3).Left, 500);
        // Dragged on, it stays there.
        ArrastrarCuadros(doc, 0, 4000, 0, c.shift, c.magnet);
        EXPECT_EQ(doc.Box(0).Left, c.wantPressed);
        EXPECT_TRUE(PageFits(doc));
    }
}

// Down and to the right on a page that the pixel count limits: across the
// group stops beside the height the page needed before the move, then down
// below the width it then needs; the boxes not moved stay on the page.
TEST(LargestPage, ADragOnALargePageStaysWithinItsPixels)
{
    // 10 000 px a side: 100 million pixels, the most there is.
    Document doc = MakeDoc(150000, 150000,
                           {{100000, 1000, 1500, 600, true}, {1000, 149000, 1500, 600, false}});
    ArrastrarCuadros(doc, 0, 100000, 0, 0, false);  // to the right
    EXPECT_TRUE(PageFits(doc));
    EXPECT_EQ(doc.Box(0).Left, 150000 - 240 - 1500);  // the width the height leaves
    EXPECT_EQ(doc.Box(0).Top, 1000);
    ArrastrarCuadros(doc, 0, 0, 200000, 0, false);  // down: the page is as tall as it may be
    EXPECT_TRUE(PageFits(doc));
    EXPECT_EQ(doc.Box(0).Top, 150000 - 240 - 600);
    EXPECT_EQ(doc.Box(1).Top, 149000);

    // On a narrow page a move down reaches the largest page's full height.
    Document narrow = MakeDoc(8535, 7095, {{1000, 1000, 1500, 600, true}});
    ArrastrarCuadros(narrow, 0, 0, 500000, 0, false);
    EXPECT_EQ(narrow.Box(0).Top, kMax - 240 - 600);
    EXPECT_EQ(narrow.Box(0).Left, 1000);
}

TEST(LargestPage, ArrowKeysStopAtTheEdge)
{
    Document doc = MakeDoc(kMax, 8550, {{kMax - 240 - 1575 - 20, 1000, 1575, 615, true}, {500, 500, 100, 100, true}});
    Host host;
    CuadroKeyEvent(doc, host, 39);  // right: 20 of the 45 twips are left
    EXPECT_EQ(doc.Box(0).Left, kMax - 240 - 1575);
    EXPECT_EQ(doc.Box(1).Left, 500 + 20);  // the group keeps its layout
    CuadroKeyEvent(doc, host, 39);
    EXPECT_EQ(doc.Box(0).Left, kMax - 240 - 1575);
    EXPECT_TRUE(PageFits(doc));
    CuadroKeyEvent(doc, host, 37);  // left moves as ever
    EXPECT_EQ(doc.Box(0).Left, kMax - 240 - 1575 - 45);
}

// A group dragged past the left edge comes back at the release; it comes
// back no farther than the largest page lets it.
TEST(LargestPage, TheReturnOfAGroupDraggedOffThePageStaysWithinIt)
{
    Document doc = MakeDoc(kMax, 8550, {{-1000, 1000, 1575, 615, true}, {kMax - 240 - 1575 - 400, 1000, 1575, 615, true}});
    EXPECT_TRUE(TraerArrastradosALaPagina(doc));
    EXPECT_TRUE(PageFits(doc));
    EXPECT_EQ(doc.Box(1).Left, kMax - 240 - 1575);
    EXPECT_EQ(doc.Box(0).Left, -600);  // the far edge wins: the page must open
}

TEST(LargestPage, AResizeGrowsNoFartherThanThePage)
{
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid);
        Document doc = MakeDoc(kMax, 8550, {{kMax - 3000, 1000, 1500, 600, false}});
        doc.Grid = grid;
        doc.GridX = 150;
        doc.GridY = 150;
        RedimensionarCuadro(doc, 0, 90000, 300);
        EXPECT_TRUE(PageFits(doc));
        EXPECT_EQ(doc.Box(0).Width, grid ? 2700 : 3000 - 240);
        EXPECT_EQ(doc.Box(0).Height, grid ? 300 : 360);
        // Down, within what the width leaves.
        RedimensionarCuadro(doc, 0, 300, 900000);
        EXPECT_TRUE(PageFits(doc));
        EXPECT_LE(double(doc.Box(0).Top) + doc.Box(0).Height + 240, 93750);
        EXPECT_GT(double(doc.Box(0).Top) + doc.Box(0).Height + 240, 93750 - 150 - 1);
    }
    // A box already past the page is not made smaller by a resize that
    // asks for more, nor larger.
    Document past = MakeDoc(kMax, 8550, {{kMax + 1000, 1000, 1500, 600, false}});
    RedimensionarCuadro(past, 0, 5000, 540);
    EXPECT_EQ(past.Box(0).Width, 1500);
    EXPECT_EQ(past.Box(0).Height, 600);
    RedimensionarCuadro(past, 0, 900, 540);
    EXPECT_EQ(past.Box(0).Width, 960);
}
