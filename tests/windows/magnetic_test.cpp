// Magnetic windows: the snap and glue geometry, and the manager on real
// (offscreen) windows.
#include "windows/magnetic.h"

#include "platform/dispatch.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using rf::magnet::Layout;
using rf::magnet::Rect;
using rf::magnet::Window;

namespace {

const Rect kWork{0, 0, 1600, 1000};

Window Win(Rect r, int parent = 0, bool glued = false)
{
    Window w;
    w.rect = r;
    w.parent = parent;
    w.hasParent = parent != 0;
    w.glued = glued;
    return w;
}

std::string Show(const Rect &r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
           + std::to_string(r.bottom) + ")";
}

} // namespace

TEST(MagnetGeometry, NearIsStrictlyLessThanTheSnapWidth)
{
    EXPECT_TRUE(rf::magnet::Near(9, 0, 10));
    EXPECT_TRUE(rf::magnet::Near(-9, 0, 10));
    EXPECT_FALSE(rf::magnet::Near(10, 0, 10));
    EXPECT_FALSE(rf::magnet::Near(0, -10, 10));
    EXPECT_TRUE(rf::magnet::Near(5, 5, 1));
    EXPECT_FALSE(rf::magnet::Near(5, 5, 0));
}

TEST(MagnetGeometry, RectsTouch)
{
    const Rect A{100, 100, 300, 200};
    struct Case
    {
        const char *what;
        Rect B;
        bool want;
    } cases[] = {
        {"beside on the right, overlapping rows", {300, 150, 400, 250}, true},
        {"beside on the left", {0, 100, 100, 200}, true},
        {"below, overlapping columns", {150, 200, 250, 300}, true},
        {"corner to corner", {300, 200, 400, 300}, true},
        {"one pixel gap", {301, 150, 400, 250}, false},
        {"beside but far below", {300, 400, 400, 500}, false},
        {"same left edge, far below", {100, 500, 300, 600}, false},
        {"overlapping, no shared edge", {150, 120, 250, 180}, false},
        {"overlapping with a shared left edge", {100, 120, 250, 180}, true},
        {"the same rectangle", A, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rf::magnet::RectsTouch(A, c.B), c.want) << c.what;
        EXPECT_EQ(rf::magnet::RectsTouch(c.B, A), c.want) << c.what << " (swapped)";
    }
}

TEST(MagnetGeometry, MovingSnapsToTheWorkAreaAndToOtherWindows)
{
    Layout layout;
    layout.workArea = kWork;
    layout.windows = {Win({500, 100, 900, 500}), Win({0, 0, 200, 100})};
    struct Case
    {
        const char *what;
        Rect R;
        Rect want;
    } cases[] = {
        {"9 px from the work area's left edge lands on it", {9, 600, 209, 700}, {0, 600, 200, 700}},
        {"exactly 10 px from it does not", {10, 600, 210, 700}, {10, 600, 210, 700}},
        {"9 px beyond the left edge comes back", {-9, 600, 191, 700}, {0, 600, 200, 700}},
        {"9 px from the bottom edge", {1000, 791, 1200, 991}, {1000, 800, 1200, 1000}},
        {"right edge 5 px from the window's left edge: flush",
         {295, 200, 495, 300}, {300, 200, 500, 300}},
        {"no vertical overlap within the snap width: no snap",
         {295, 510, 495, 610}, {295, 510, 495, 610}},
        {"9 px below the window: flush on both axes", {295, 509, 495, 609}, {300, 500, 500, 600}},
        {"left edge near the window's right edge", {905, 300, 1005, 400}, {900, 300, 1000, 400}},
        {"top edge near the window's top edge", {850, 95, 950, 195}, {850, 100, 950, 200}},
        {"far from everything", {1200, 600, 1300, 700}, {1200, 600, 1300, 700}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Show(rf::magnet::SnapMovingRect(layout, 2, c.R, 10)), Show(c.want)) << c.what;
}

TEST(MagnetGeometry, OnlyTheFirstApplyingRuleOfATargetMoves)
{
    // Four pixels wider than the target, both vertical edges near the
    // target's: the left edge lines up, not the right one.
    Layout layout;
    layout.workArea = kWork;
    layout.windows = {Win({500, 100, 900, 500}), Win({0, 0, 10, 10})};
    const Rect got = rf::magnet::SnapMovingRect(layout, 2, {505, 505, 909, 605}, 10);
    EXPECT_EQ(Show(got), Show({500, 500, 904, 600}));
    // With a snap width of 0 nothing is near.
    EXPECT_EQ(Show(rf::magnet::SnapMovingRect(layout, 2, {505, 505, 909, 605}, 0)), Show({505, 505, 909, 605}));
}

TEST(MagnetGeometry, ALaterTargetOverwritesAnEarlierOne)
{
    // The work area pulls the left edge to 0; the window listed after it
    // pulls it to its own right edge at 4.
    Layout layout;
    layout.workArea = kWork;
    layout.windows = {Win({-300, 0, 4, 1000}), Win({0, 0, 10, 10})};
    EXPECT_EQ(Show(rf::magnet::SnapMovingRect(layout, 2, {6, 300, 106, 400}, 10)), Show({4, 300, 104, 400}));
}

TEST(MagnetGeometry, AbsentWindowsAttractNothing)
{
    Layout layout;
    layout.workArea = kWork;
    layout.windows = {Win({500, 100, 900, 500}), Win({0, 0, 10, 10})};
    layout.at(1).present = false;
    EXPECT_EQ(Show(rf::magnet::SnapMovingRect(layout, 2, {295, 200, 495, 300}, 10)), Show({295, 200, 495, 300}));
}

TEST(MagnetGeometry, SizingSnapsOnlyTheDraggedEdges)
{
    Layout layout;
    layout.workArea = kWork;
    layout.windows = {Win({0, 0, 10, 10})};
    const Rect R{5, 5, 1595, 995};
    struct Case
    {
        int edge;
        Rect want;
    } cases[] = {
        {1, {0, 5, 1595, 995}},  {2, {5, 5, 1600, 995}},  {3, {5, 0, 1595, 995}},
        {4, {0, 0, 1595, 995}},  {5, {5, 0, 1600, 995}},  {6, {5, 5, 1595, 1000}},
        {7, {0, 5, 1595, 1000}}, {8, {5, 5, 1600, 1000}}, {0, R},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Show(rf::magnet::SnapSizingRect(layout, 1, R, c.edge, 10)), Show(c.want)) << "edge " << c.edge;
}

TEST(MagnetGeometry, SizingAgainstAnotherWindow)
{
    Layout layout;
    layout.workArea = kWork;
    layout.windows = {Win({500, 100, 900, 500}), Win({200, 200, 300, 300})};
    // The right edge dragged to 3 px short of the window: flush.
    EXPECT_EQ(Show(rf::magnet::SnapSizingRect(layout, 2, {200, 200, 497, 300}, 2, 10)), Show({200, 200, 500, 300}));
    // Rows too far apart: nothing.
    EXPECT_EQ(Show(rf::magnet::SnapSizingRect(layout, 2, {200, 600, 497, 700}, 2, 10)), Show({200, 600, 497, 700}));
    // The bottom edge near the window's top edge, columns overlapping.
    EXPECT_EQ(Show(rf::magnet::SnapSizingRect(layout, 2, {600, 20, 700, 95}, 6, 10)), Show({600, 20, 700, 100}));
}

TEST(MagnetGeometry, GlueChainsThroughTouchingWindowsAndMovesDirectChildrenOnly)
{
    Layout layout;
    layout.workArea = kWork;
    layout.windows = {
        Win({100, 100, 900, 700}),           // 1 the main window
        Win({900, 100, 1100, 300}, 1),       // 2 touches the main window
        Win({1100, 100, 1300, 300}, 1),      // 3 touches only window 2
        Win({1200, 800, 1300, 900}, 1),      // 4 touches nothing
        Win({1300, 100, 1400, 200}, 3),      // 5 child of 3, touching it
    };
    rf::magnet::UpdateGlue(layout);
    // (The main window, touching glued window 2, is flagged too; a window
    // without parent is never moved along nor skipped, so that is idle.)
    EXPECT_TRUE(layout.at(2).glued);
    EXPECT_TRUE(layout.at(3).glued);
    EXPECT_FALSE(layout.at(4).glued);
    EXPECT_TRUE(layout.at(5).glued);

    // Dragging the main window by (50, 20) takes 2 and 3 along (their
    // parent), not 5 (a child of 3).
    const auto moves = rf::magnet::GluedMoves(layout, 1, {150, 120, 950, 720});
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].window, 2);
    EXPECT_EQ(moves[0].left, 950);
    EXPECT_EQ(moves[0].top, 120);
    EXPECT_EQ(moves[1].window, 3);
    EXPECT_EQ(moves[1].left, 1150);
    EXPECT_EQ(moves[1].top, 120);
    // Dragging a tool window moves nothing else...
    EXPECT_TRUE(rf::magnet::GluedMoves(layout, 2, {0, 0, 200, 200}).empty());
    // ...except its own glued children.
    EXPECT_EQ(rf::magnet::GluedMoves(layout, 3, {0, 0, 200, 200}).size(), 1u);

    // A glued child is no target of its moving parent: three pixels to the
    // right, the main window's right edge is near window 2's left edge
    // but stays where the drag put it.
    EXPECT_EQ(Show(rf::magnet::SnapMovingRect(layout, 1, {103, 150, 903, 750}, 10)), Show({103, 150, 903, 750}));
    // Unglued, window 2 is a target and pulls the main window back.
    layout.at(2).glued = false;
    EXPECT_EQ(Show(rf::magnet::SnapMovingRect(layout, 1, {103, 150, 903, 750}, 10)), Show({100, 150, 900, 750}));
}

TEST(MagnetGeometry, GlueNeedsAParentOrAGluedNeighbour)
{
    // Two windows without parent touch each other: neither is glued.
    Layout layout;
    layout.workArea = kWork;
    layout.windows = {Win({0, 0, 100, 100}), Win({100, 0, 200, 100})};
    rf::magnet::UpdateGlue(layout);
    EXPECT_FALSE(layout.at(1).glued);
    EXPECT_FALSE(layout.at(2).glued);
    // A parent that is not registered: its own rectangle counts.
    layout.at(2).hasParent = true;
    layout.at(2).parentRect = {200, 0, 300, 100};
    rf::magnet::UpdateGlue(layout);
    EXPECT_TRUE(layout.at(2).glued);
    // A window no longer shown comes unglued.
    layout.at(2).present = false;
    rf::magnet::UpdateGlue(layout);
    EXPECT_FALSE(layout.at(2).glued);
}

// ---- the manager on windows ----------------------------------------------

namespace {

// A window without frame: its frame rectangle is its geometry.
std::unique_ptr<QWidget> TopWindow(const QRect &geometry, const char *name, bool framed = false)
{
    auto w = std::make_unique<QWidget>(nullptr, framed ? Qt::Window : Qt::Window | Qt::FramelessWindowHint);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
}

// What the user's drag does: the pointer over the window, the window moved.
void Drag(QWidget *w, const QPoint &to)
{
    QCursor::setPos(QRect(to, w->frameGeometry().size()).center());
    w->move(to);
}

} // namespace

TEST(MagneticManager, AddWindowRefusesDuplicatesAndNonWindows)
{
    cMagneticWnd m;
    EXPECT_EQ(m.SnapWidth(), 10);
    auto a = TopWindow({100, 100, 200, 150}, "a");
    auto b = TopWindow({400, 100, 200, 150}, "b");
    EXPECT_FALSE(m.AddWindow(static_cast<QWidget *>(nullptr), nullptr));
    EXPECT_TRUE(m.AddWindow(a.get(), nullptr));
    EXPECT_FALSE(m.AddWindow(a.get(), nullptr));
    EXPECT_EQ(m.Count(), 1);
    // By handle: 0 and unknown handles are no windows.
    EXPECT_FALSE(m.AddWindow(qint32(0), qint32(0)));
    EXPECT_FALSE(m.AddWindow(qint32(b->winId()), qint32(0x7ffffff0)));
    EXPECT_EQ(m.Count(), 1);
    EXPECT_TRUE(m.AddWindow(qint32(b->winId()), qint32(a->winId())));
    EXPECT_FALSE(m.AddWindow(qint32(b->winId()), qint32(0)));
    EXPECT_EQ(m.WindowIndex(a.get()), 1);
    EXPECT_EQ(m.WindowIndex(qint32(b->winId())), 2);
    EXPECT_EQ(m.WindowIndex(static_cast<const QWidget *>(nullptr)), 0);
    EXPECT_FALSE(m.Glued(2));  // nothing is glued before a move has ended
}

TEST(MagneticManager, MembersByName)
{
    cMagneticWnd m;
    auto a = TopWindow({100, 100, 200, 150}, "a");
    EXPECT_EQ(rf::Dispatch::call(&m, QStringLiteral("snapwidth")).toInt(), 10);
    rf::Dispatch::set(&m, QStringLiteral("SnapWidth"), 12);
    EXPECT_EQ(m.SnapWidth(), 12);
    EXPECT_TRUE(rf::Dispatch::call(&m, QStringLiteral("AddWindow"), {qint32(a->winId()), 0}).toBool());
    EXPECT_FALSE(rf::Dispatch::call(&m, QStringLiteral("addwindow"), {qint32(a->winId()), 0}).toBool());
}

TEST(MagneticManager, DraggedWindowSnapsAndGluedWindowsTravel)
{
    cMagneticWnd m;
    auto main = TopWindow({100, 100, 400, 300}, "main");
    auto tool = TopWindow({700, 100, 100, 80}, "tool");
    auto other = TopWindow({700, 400, 100, 80}, "other");
    ASSERT_TRUE(m.AddWindow(main.get(), nullptr));
    ASSERT_TRUE(m.AddWindow(tool.get(), main.get()));
    ASSERT_TRUE(m.AddWindow(other.get(), main.get()));

    // The tool dragged to 6 px right of the main window's right edge.
    Drag(tool.get(), {506, 150});
    EXPECT_EQ(tool->frameGeometry().topLeft(), QPoint(500, 150));
    m.EndMoveSession();
    EXPECT_TRUE(m.Glued(2));
    EXPECT_FALSE(m.Glued(3));

    // Dragging the main window takes the glued tool along, not the other.
    Drag(main.get(), {140, 125});
    EXPECT_EQ(main->frameGeometry().topLeft(), QPoint(140, 125));
    EXPECT_EQ(tool->frameGeometry().topLeft(), QPoint(540, 175));
    EXPECT_EQ(other->frameGeometry().topLeft(), QPoint(700, 400));
    m.EndMoveSession();

    // Dragging the tool away: it comes unglued at the end of the move, and
    // the main window moves alone.
    Drag(tool.get(), {900, 600});
    m.EndMoveSession();
    EXPECT_FALSE(m.Glued(2));
    Drag(main.get(), {160, 125});
    EXPECT_EQ(tool->frameGeometry().topLeft(), QPoint(900, 600));
}

TEST(MagneticManager, MovesThePointerIsNotOverDoNotSnap)
{
    cMagneticWnd m;
    auto main = TopWindow({100, 100, 400, 300}, "main");
    auto tool = TopWindow({700, 100, 100, 80}, "tool");
    ASSERT_TRUE(m.AddWindow(main.get(), nullptr));
    ASSERT_TRUE(m.AddWindow(tool.get(), main.get()));
    QCursor::setPos(1500, 900);
    tool->move(506, 150);
    EXPECT_EQ(tool->frameGeometry().topLeft(), QPoint(506, 150));
    // ...but are followed: a drag from there starts where the tool is.
    Drag(tool.get(), {504, 152});
    EXPECT_EQ(tool->frameGeometry().topLeft(), QPoint(500, 152));
}

TEST(MagneticManager, ResizingTheLeftEdgeSnapsOnlyThatEdge)
{
    cMagneticWnd m;
    // Framed windows: the frame snaps, the client area is what is set.
    auto main = TopWindow({100, 100, 400, 300}, "main", true);
    auto tool = TopWindow({600, 100, 200, 200}, "tool", true);
    ASSERT_TRUE(m.AddWindow(main.get(), nullptr));
    ASSERT_TRUE(m.AddWindow(tool.get(), main.get()));
    const int mainRight = main->frameGeometry().right() + 1;
    const int toolRight = tool->frameGeometry().right();
    const int toolBottom = tool->frameGeometry().bottom();
    const int margin = tool->geometry().left() - tool->frameGeometry().left();
    // The left edge dragged to 6 px right of the main window.
    QCursor::setPos(mainRight + 8, 200);
    tool->setGeometry(mainRight + 6 + margin, 100, toolRight - margin - (mainRight + 6 + margin) + 1, 200);
    EXPECT_EQ(tool->frameGeometry().left(), mainRight);
    EXPECT_EQ(tool->frameGeometry().right(), toolRight);
    EXPECT_EQ(tool->frameGeometry().bottom(), toolBottom);
    m.EndMoveSession();
    EXPECT_TRUE(m.Glued(2));
    // Resizing the main window moves no glued window.
    const QRect before = tool->frameGeometry();
    QCursor::setPos(300, 200);
    main->resize(420, 300);
    EXPECT_EQ(tool->frameGeometry(), before);
}

// A window manager frames a window after it is shown and tells of a drag
// by the title bar once, at its end. Guards: the frame's arrival was taken
// for a resize of the window, so that drag neither snapped nor glued.
TEST(MagneticManager, WindowsFramedAfterJoiningSnapAtTheEndOfADrag)
{
    cMagneticWnd m;
    auto main = TopWindow({100, 100, 400, 300}, "main", true);
    ASSERT_TRUE(m.AddWindow(main.get(), nullptr));
    // The tool joins before it is shown: it has no frame yet.
    QWidget tool(nullptr, Qt::Window);
    tool.setGeometry(700, 100, 100, 80);
    ASSERT_TRUE(m.AddWindow(&tool, main.get()));
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    ASSERT_NE(tool.frameGeometry().size(), tool.geometry().size()) << "the window system frames windows";

    const QRect area = cMagneticWnd::WorkArea(&tool).toQRect();
    const auto dragEnd = [](QWidget *w, const QPoint &frameTopLeft) {
        QCursor::setPos(frameTopLeft + QPoint(w->frameGeometry().width() / 2, 2));
        w->move(frameTopLeft);
    };
    dragEnd(&tool, area.topLeft() + QPoint(9, 200));
    EXPECT_EQ(tool.frameGeometry().topLeft(), area.topLeft() + QPoint(0, 200));
    m.EndMoveSession();

    // Flush against the main window's right edge, glued, and taken along.
    const QRect mainFrame = main->frameGeometry();
    dragEnd(&tool, QPoint(mainFrame.right() + 1 + 7, mainFrame.top() + 30));
    EXPECT_EQ(tool.frameGeometry().left(), mainFrame.right() + 1);
    m.EndMoveSession();
    EXPECT_TRUE(m.Glued(2));
    const QPoint before = tool.frameGeometry().topLeft();
    dragEnd(main.get(), mainFrame.topLeft() + QPoint(25, 15));
    EXPECT_EQ(tool.frameGeometry().topLeft(), before + QPoint(25, 15));
}

TEST(MagneticManager, ABarDockedInItsParentTakesNoPart)
{
    cMagneticWnd m;
    auto main = TopWindow({100, 100, 400, 300}, "main");
    auto *bar = new QWidget(main.get());
    bar->setGeometry(0, 0, 50, 20);
    bar->show();
    ASSERT_TRUE(m.AddWindow(main.get(), nullptr));
    ASSERT_TRUE(m.AddWindow(bar, main.get()));
    // Docked, the bar's window is the main window, which moves freely: its
    // own old rectangle does not pull it back.
    Drag(main.get(), {104, 103});
    EXPECT_EQ(main->frameGeometry().topLeft(), QPoint(104, 103));
    m.EndMoveSession();
    EXPECT_FALSE(m.Glued(2));

    // Floated in a window of its own, the bar snaps as that window.
    auto holder = TopWindow({700, 100, 60, 30}, "holder");
    bar->setParent(holder.get());
    bar->show();
    QCursor::setPos(1500, 900);
    holder->move(700, 110);  // the window system places it
    // The main window now spans (104, 103) to (504, 403).
    Drag(holder.get(), {507, 100});
    EXPECT_EQ(holder->frameGeometry().topLeft(), QPoint(504, 103));
    m.EndMoveSession();
    EXPECT_TRUE(m.Glued(2));
    Drag(main.get(), {114, 103});
    EXPECT_EQ(holder->frameGeometry().topLeft(), QPoint(514, 103));
}
