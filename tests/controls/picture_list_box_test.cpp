// The picture list: items, scroll range, pointer and key selection, the
// events its hosts use, and what it paints.
#include "controls/picture_list_box.h"
#include "platform/dispatch.h"
#include "tests/support/wait.h"

#include <QImage>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QImage Solid(QColor c, QSize s = QSize(8, 8))
{
    QImage img(s, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A list 200 x 100 pixels without frame, rows 20 high, icons 16 x 16.
struct ListFixture : ::testing::Test
{
    fsImgListBox box;
    void SetUp() override
    {
        box.NewBorderStyle(0);
        box.NewItemHeight(20);
        box.NewIconWidth(16);
        box.NewIconHeight(16);
        box.resize(200, 100);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i)
            box.AddItem(QStringLiteral("item %1").arg(i), Solid(Qt::red), false);
        box.Refresh();
    }
    QPoint RowPoint(int visibleRow) const { return QPoint(50, visibleRow * 20 + 10); }
};

TEST_F(ListFixture, EmptyListReportsNothingAndShowsNoBar)
{
    EXPECT_EQ(box.ListCount(), -1);
    EXPECT_EQ(box.list(0), QString());
    EXPECT_EQ(box.list(-1), QString());
    EXPECT_THROW(box.Text(), rf::DispatchError);
    EXPECT_FALSE(box.scrollBarShown());
    // Only the background is painted.
    const QImage shot = box.grab().toImage();
    const QColor back = box.BackColor();
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            ASSERT_EQ(shot.pixelColor(x, y).rgb(), back.rgb()) << x << "," << y;
}

TEST_F(ListFixture, ScrollBarAppearsOnlyWhenRowsDoNotFit)
{
    Fill(5);  // 5 x 20 = the surface height exactly
    EXPECT_FALSE(box.scrollBarShown());
    EXPECT_EQ(box.getMaxScroll(), 0);
    box.AddItem(QStringLiteral("one more"), QImage(), true);
    EXPECT_TRUE(box.scrollBarShown());
    EXPECT_EQ(box.getMaxScroll(), 1);
    EXPECT_EQ(box.ListCount(), 5);

    // Out-of-range scroll values are ignored.
    box.Scroll(-1);
    EXPECT_EQ(box.getScrollValue(), 0);
    box.Scroll(2);
    EXPECT_EQ(box.getScrollValue(), 0);
    box.Scroll(1);
    EXPECT_EQ(box.getScrollValue(), 1);

    // Clear returns to the first row and keeps Selected's number.
    box.setSelected(4);
    box.Clear();
    EXPECT_EQ(box.getScrollValue(), 0);
    EXPECT_EQ(box.Selected(), 4);
    EXPECT_EQ(box.ListCount(), -1);
    EXPECT_FALSE(box.scrollBarShown());
}

TEST_F(ListFixture, PointerSelectsRowsAndRaisesClickAndDoubleClick)
{
    Fill(3);
    QSignalSpy clicks(&box, &fsImgListBox::Click);
    QSignalSpy doubles(&box, &fsImgListBox::dblClick);

    QTest::mouseClick(&box, Qt::LeftButton, {}, RowPoint(2) + QPoint(0, -3));
    EXPECT_EQ(box.Selected(), 2);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(box.Text(), QStringLiteral("item 2"));

    QTest::mouseDClick(&box, Qt::LeftButton, {}, RowPoint(1));
    EXPECT_EQ(doubles.count(), 1);

    // Below the last row: nothing selected, Text fails.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(50, 75));
    EXPECT_EQ(box.Selected(), -1);
    EXPECT_THROW(box.Text(), rf::DispatchError);
}

TEST_F(ListFixture, KeysMoveWithoutWrappingAndScrollOneRow)
{
    Fill(8);  // 5 rows visible, maximum 3
    box.setFocus();
    box.setSelected(0);
    QSignalSpy keys(&box, &fsImgListBox::KeyDown);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.Selected(), 0);
    EXPECT_EQ(keys.count(), 1);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.Selected(), 5);
    // Row 5 starts at y 100, not below the visible bottom (100): no scroll yet.
    EXPECT_EQ(box.getScrollValue(), 0);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.Selected(), 6);
    EXPECT_EQ(box.getScrollValue(), 1);
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.Selected(), 7);  // the last row stays selected

    // Down on an empty list does nothing and raises no KeyDown.
    box.Clear();
    keys.clear();
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(keys.count(), 0);
}

TEST_F(ListFixture, HoldingTheButtonOnTheBottomRowScrollsDown)
{
    Fill(10);
    QTest::mousePress(&box, Qt::LeftButton, {}, RowPoint(4));
    ASSERT_TRUE(rf::test::WaitFor([&] { return box.getScrollValue() >= 2; }));
    EXPECT_EQ(box.Selected(), 4);  // auto-scrolling leaves the selection alone
    QTest::mouseRelease(&box, Qt::LeftButton, {}, RowPoint(4));
    const int stopped = box.getScrollValue();
    // The release selects the row now under the pointer.
    EXPECT_EQ(box.Selected(), 4 + stopped);
    // and ends the scrolling: no tick is left to come.
    const QList<QTimer *> timers = box.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(timers.isEmpty());
    for (const QTimer *t : timers)
        EXPECT_FALSE(t->isActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(box.getScrollValue(), stopped);
}

TEST_F(ListFixture, PaintsSelectionIconsAndCaptions)
{
    box.NewSelectionColor(QColor(0, 0, 200));
    box.NewBackColor(Qt::white);
    box.AddItem(QStringLiteral("a"), Solid(Qt::green, QSize(4, 4)), false);
    box.AddItem(QStringLiteral("b"), QImage(), false);
    box.AddItem(QStringLiteral("c"), Solid(Qt::red, QSize(30, 30)), false);
    box.setSelected(1);
    box.Refresh();
    const QImage shot = box.grab().toImage();
    // Row 0: the 4 x 4 green picture scaled to 16 x 16 from (0, 2).
    EXPECT_EQ(shot.pixelColor(8, 10), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(8, 1), QColor(Qt::white));
    // Row 1 selected: filled with the selection colour, no picture.
    EXPECT_EQ(shot.pixelColor(8, 30), QColor(0, 0, 200));
    EXPECT_EQ(shot.pixelColor(190, 21), QColor(0, 0, 200));
    // Row 2: red picture, caption in black right of it.
    EXPECT_EQ(shot.pixelColor(8, 50), QColor(Qt::red));
    bool dark = false;
    for (int y = 42; y < 58 && !dark; ++y)
        for (int x = 18; x < 30 && !dark; ++x)
            dark = shot.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dark) << "caption of row 2 not drawn";

    // ItemHeight 0 paints a blank list.
    box.NewItemHeight(0);
    box.Refresh();
    const QImage blank = box.grab().toImage();
    EXPECT_EQ(blank.pixelColor(8, 10), QColor(Qt::white));
    EXPECT_EQ(blank.pixelColor(8, 30), QColor(Qt::white));
}

TEST_F(ListFixture, CheckValuesAndCaptionsByIndex)
{
    Fill(3);
    box.setValue(1, true);
    box.setValue(9, true);  // outside the list: nothing
    EXPECT_TRUE(box.value(1));
    EXPECT_FALSE(box.value(0));
    EXPECT_FALSE(box.value(9));
    EXPECT_EQ(box.list(2), QStringLiteral("item 2"));
    EXPECT_EQ(box.list(3), QString());
    EXPECT_FALSE(box.icon(0).isNull());
    EXPECT_TRUE(box.icon(7).isNull());
}

}  // namespace
