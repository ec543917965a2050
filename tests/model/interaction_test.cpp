#include "model/interaction.h"

#include "tests/support/scripted_messages.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>

using namespace rf;

namespace {

class TestHost : public EditingHost {
public:
    QList<int> redraws;
    void RedibujarTodo(int NumOpt) override { redraws << NumOpt; }
    QString LeerMensaje(const QString &key) override { return key; }
    void HourGlass(bool) override {}
};

struct Geo {
    float left, top, width, height;
    bool selected;
};

Document MakeDoc(std::initializer_list<Geo> boxes)
{
    Document doc;
    int i = 0;
    for (const Geo &g : boxes) {
        if (i > 0) doc.AddBoxFromBox0();
        BoxData &b = doc.MutableBox(i);
        b.Caption = QStringLiteral("b%1").arg(i);
        b.Left = g.left;
        b.Top = g.top;
        b.Width = g.width;
        b.Height = g.height;
        b.BorderStyle = g.selected ? 1 : 0;
        ++i;
    }
    return doc;
}

}  // namespace

TEST(Band, SameRectangleInEveryDirection)
{
    const BandRect r{100, 200, 300, 400};
    EXPECT_EQ(BandFromPoints(100, 200, 400, 600), r);
    EXPECT_EQ(BandFromPoints(400, 600, 100, 200), r);
    EXPECT_EQ(BandFromPoints(400, 200, 100, 600), r);
    EXPECT_EQ(BandFromPoints(100, 600, 400, 200), r);
}

TEST(Band, SelectsOnlyBoxesStrictlyInside)
{
    Document doc = MakeDoc({
        {1000, 1000, 500, 500, true},   // outside, selected before: loses it
        {2100, 2100, 500, 500, false},  // inside
        {2000, 2200, 500, 500, false},  // left edge on the band's edge
        {2200, 2200, 800, 500, false},  // right edge on the band's edge
        {2800, 2200, 500, 500, false},  // partly inside
        {2300, 2300, 100, 100, false},  // inside
    });
    const QList<int> banded = SeleccionarBanda(doc, BandFromPoints(3000, 3000, 2000, 2000));
    EXPECT_EQ(banded, (QList<int>{1, 5}));
    EXPECT_EQ(SelectedIndices(doc), banded);

    EXPECT_TRUE(SeleccionarBanda(doc, BandFromPoints(0, 0, 10, 10)).isEmpty());
    EXPECT_FALSE(doc.HaySele());
}

TEST(Grid, SnapsHalvesToEven)
{
    const struct {
        double v, step;
        std::optional<double> out;
    } cases[] = {
        {225, 150, 300}, {375, 150, 300}, {380, 150, 450}, {75, 150, 0},  {225.5, 150, 300},
        {-225, 150, -300}, {149, 150, 150}, {1000, 120, 960}, {5, 0, std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(SnapToGrid(c.v, c.step), c.out) << c.v << " " << c.step;
}

// A step far under a pixel (a document may hold one) has a grid line at
// about every position: snapping gives the value back, finite, also when
// the count of steps overflows.
TEST(Grid, AStepFarUnderAPixelKeepsTheValue)
{
    for (const double step : {1e-7, 1e-300, 4.9e-324})
        for (const double v : {0.0, 1000.0, -225.5, 3.0e7}) {
            const std::optional<double> out = SnapToGrid(v, step);
            ASSERT_TRUE(out.has_value()) << v << " " << step;
            EXPECT_TRUE(std::isfinite(*out));
            EXPECT_NEAR(*out, v, std::max(step, std::fabs(v) * 1e-15)) << v << " " << step;
        }
}

TEST(Resize, CornerAndSizes)
{
    BoxData b;
    b.Width = 1000;
    b.Height = 500;
    EXPECT_FALSE(InResizeCorner(b, 880, 400));
    EXPECT_TRUE(InResizeCorner(b, 881, 381));
    EXPECT_FALSE(InResizeCorner(b, 900, 380));

    const struct {
        bool grid;
        double gridX;
        double X;
        float width;
    } cases[] = {
        {false, 150, 500, 560}, {true, 150, 225, 300}, {true, 150, 375, 300},
        {true, 150, 380, 450},  {true, 0, 380, 800},  // a zero step keeps the size
    };
    for (const auto &c : cases) {
        Document doc = MakeDoc({{0, 0, 800, 600, true}});
        doc.Grid = c.grid;
        doc.GridX = c.gridX;
        doc.GridY = 150;
        RedimensionarCuadro(doc, 0, c.X, 380);
        EXPECT_EQ(doc.Box(0).Width, c.width) << c.X;
        EXPECT_EQ(doc.Box(0).Height, c.grid ? 450 : 440);
    }
}

TEST(Magnet, SnapsWithinOneGridStepLowerIndexWinsTies)
{
    Document doc = MakeDoc({{0, 0, 10, 10, true}, {1149, 0, 10, 10, false}, {1000, 600, 10, 10, false},
                            {851, 5000, 10, 10, false}});
    doc.GridX = 150;
    doc.GridY = 150;
    MagnetSnap s = NearestBorder(doc, 0, false, 1000 + 149);
    EXPECT_TRUE(s.snapped);
    EXPECT_EQ(s.nearest, 1);
    EXPECT_EQ(s.result, 1149);

    s = NearestBorder(doc, 0, false, 1000 - 150);  // 1 from box 3, 150 from box 2
    EXPECT_EQ(s.nearest, 3);

    Document far = MakeDoc({{0, 0, 10, 10, true}, {1150, 0, 10, 10, false}});
    far.GridX = 150;
    s = NearestBorder(far, 0, false, 1000);
    EXPECT_FALSE(s.snapped);
    EXPECT_EQ(s.result, 1000);

    // Equal distance: the lower index.
    Document tie = MakeDoc({{0, 0, 10, 10, true}, {0, 900, 10, 10, false}, {0, 1100, 10, 10, false}});
    tie.GridY = 100;  // exactly one step away: no snap
    s = NearestBorder(tie, 0, true, 1000);
    EXPECT_EQ(s.nearest, 1);
    EXPECT_FALSE(s.snapped);
    tie.GridY = 101;
    s = NearestBorder(tie, 0, true, 1000);
    EXPECT_TRUE(s.snapped);
    EXPECT_EQ(s.result, 900);

    // Alone on the page: nothing to snap to.
    Document alone = MakeDoc({{0, 0, 10, 10, true}});
    alone.GridX = 150;
    s = NearestBorder(alone, 0, false, 40);
    EXPECT_FALSE(s.snapped);
    EXPECT_EQ(s.nearest, 0);
}

TEST(Drag, AxisLocksAndGrid)
{
    struct Case {
        int shift;
        bool grid;
        float left0, top0;  // expected for box 0 (from 1000, 1000)
        float left1, top1;  // expected for box 1 (from 2010, 3020)
    } cases[] = {
        {0, false, 1100, 1050, 2110, 3070},
        {kShiftKey, false, 1100, 1000, 2110, 3020},
        {kCtrlKey, false, 1000, 1050, 2010, 3070},
        {kShiftKey | kCtrlKey, false, 1000, 1000, 2010, 3020},
        {kAltKey, false, 1000, 1000, 2010, 3020},
        // Each box snaps on its own: box 1 is pulled onto the grid.
        {0, true, 1050, 1050, 2100, 3000},
        {kShiftKey, true, 1050, 1000, 2100, 3020},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shift * 10 + c.grid);
        Document doc = MakeDoc({{1000, 1000, 500, 500, true}, {2010, 3020, 500, 500, true}, {0, 0, 10, 10, false}});
        doc.Grid = c.grid;
        doc.GridX = 150;
        doc.GridY = 150;
        const DragResult r = ArrastrarCuadros(doc, 0, 100, 50, c.shift, false);
        EXPECT_FALSE(r.magnet);
        EXPECT_EQ(doc.Box(0).Left, c.left0);
        EXPECT_EQ(doc.Box(0).Top, c.top0);
        EXPECT_EQ(doc.Box(1).Left, c.left1);
        EXPECT_EQ(doc.Box(1).Top, c.top1);
        EXPECT_EQ(doc.Box(2).Left, 0);  // not selected
    }

    Document zero = MakeDoc({{1000, 1000, 500, 500, true}});
    zero.Grid = true;
    zero.GridX = 0;
    zero.GridY = 150;
    ArrastrarCuadros(zero, 0, 100, 50, 0, false);
    EXPECT_EQ(zero.Box(0).Left, 1000);  // a zero step leaves the box where it was
    EXPECT_EQ(zero.Box(0).Top, 1000);
}

TEST(Drag, MagnetMovesTheGroupByThePressedBoxOffset)
{
    Document doc = MakeDoc({
        {1000, 1000, 500, 500, true},  // pressed
        {1000, 2000, 500, 500, true},  // dragged along
        {1700, 5000, 500, 500, false},  // Left 1700: the magnet target
        {1130, 2005, 500, 500, true},   // selected: never a target
    });
    doc.GridX = 150;
    doc.GridY = 150;
    const DragResult r = ArrastrarCuadros(doc, 0, 640, 0, 0, true);
    ASSERT_TRUE(r.magnet);
    EXPECT_TRUE(r.horizontal.snapped);
    EXPECT_EQ(r.horizontal.nearest, 2);
    EXPECT_EQ(r.horizontal.target, 1700);
    EXPECT_FALSE(r.vertical.snapped);
    EXPECT_EQ(doc.Box(0).Left, 1700);
    EXPECT_EQ(doc.Box(1).Left, 1700);  // same offset, not stacked on box 0
    EXPECT_EQ(doc.Box(1).Top, 2000);
    EXPECT_EQ(doc.Box(3).Left, 1830);
    EXPECT_EQ(doc.Box(3).Top, 2005);
    EXPECT_EQ(doc.Box(2).Left, 1700);

    // Without a target in reach the group follows the mouse exactly.
    const DragResult r2 = ArrastrarCuadros(doc, 0, 3000, 10, 0, true);
    EXPECT_FALSE(r2.horizontal.snapped);
    EXPECT_EQ(doc.Box(0).Left, 4700);
    EXPECT_EQ(doc.Box(1).Top, 2010);
}

TEST(Drag, SelectedBoxesOffThePageComeBackTogether)
{
    Document doc = MakeDoc({
        {-300, 500, 500, 500, true},
        {200, -900, 500, 500, true},
        {-2000, -2000, 500, 500, false},  // not dragged: keeps its place
    });
    EXPECT_TRUE(TraerArrastradosALaPagina(doc));
    EXPECT_EQ(doc.Box(0).Left, 0);
    EXPECT_EQ(doc.Box(0).Top, 1400);
    EXPECT_EQ(doc.Box(1).Left, 500);
    EXPECT_EQ(doc.Box(1).Top, 0);
    EXPECT_EQ(doc.Box(2).Left, -2000);
    EXPECT_FALSE(TraerArrastradosALaPagina(doc));  // all on the page now
    EXPECT_EQ(doc.Box(1).Left, 500);
}

TEST(Drag, LiveRedrawRule)
{
    EXPECT_TRUE(LiveRedrawDue(1815));
    EXPECT_TRUE(LiveRedrawDue(15));
    EXPECT_TRUE(LiveRedrawDue(-315));
    EXPECT_FALSE(LiveRedrawDue(1800));
    EXPECT_FALSE(LiveRedrawDue(150));
    EXPECT_FALSE(LiveRedrawDue(1815.5f));
}

TEST(Keys, ArrowsMoveSelectedBoxesAndEveryKeyRedraws)
{
    Document doc = MakeDoc({{1000, 1000, 500, 500, true}, {0, 0, 500, 500, false}});
    TestHost host;
    CuadroKeyEvent(doc, host, 37);
    CuadroKeyEvent(doc, host, 38);
    CuadroKeyEvent(doc, host, 39);
    CuadroKeyEvent(doc, host, 39);
    CuadroKeyEvent(doc, host, 40);
    CuadroKeyEvent(doc, host, 40);
    CuadroKeyEvent(doc, host, 65);
    EXPECT_EQ(doc.Box(0).Left, 1045);
    EXPECT_EQ(doc.Box(0).Top, 1045);
    EXPECT_EQ(doc.Box(1).Left, 0);
    EXPECT_EQ(host.redraws.size(), 7);

    auto script = std::make_shared<ScriptedMessages>();
    ScopedMessageHandler guard(script);
    TestHost h2;
    CuadroKeyEvent(doc, h2, 46);
    EXPECT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.Box(0).Caption, QStringLiteral("b1"));
    EXPECT_EQ(h2.redraws.size(), 2);  // the delete command's, then the key's
}

// A modifier alone still redraws, but without an undo level, so that the
// Ctrl of Ctrl+Z does not record the state the undo then steps back to.
// (The described key handling records a level for every key; this departs
// from it for Shift, Ctrl and Alt only.)
TEST(Keys, AModifierAloneRedrawsWithoutAnUndoLevel)
{
    Document doc = MakeDoc({{1000, 1000, 500, 500, true}});
    TestHost host;
    for (int key : {16, 17, 18, 65, 37, 45, 91})
        CuadroKeyEvent(doc, host, key);
    EXPECT_EQ(host.redraws, (QList<int>{kRedrawNoUndo, kRedrawNoUndo, kRedrawNoUndo, kRedrawOrdinary,
                                        kRedrawOrdinary, kRedrawOrdinary, kRedrawOrdinary}));
}

TEST(EasyMode, CircleAroundTheBoxCentre)
{
    Document doc = MakeDoc({{1000, 2000, 600, 400, true}});
    doc.radiofacil = 2000;
    EXPECT_EQ(EasyCircle(doc, 0), (BandRect{-700, 200, 4000, 4000}));
}
