// The tab strip: selection limits, TabClick, hit tests and keys.
#include "controls/tab_strip.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Strip
{
    ctlTabs t;
    QSignalSpy spy{&t, &ctlTabs::TabClick};
    Strip()
    {
        t.resize(300, 150);
        t.setTabs(3);
        spy.clear();
    }
    QPair<int, int> Last() const
    {
        const auto args = spy.last();
        return {args[0].toInt(), args[1].toInt()};
    }
};

} // namespace

TEST(TabStrip, SelectedTabIsLimitedAndAlwaysReported)
{
    Strip s;
    struct Case
    {
        int set, now, old;
    };
    const Case cases[] = {{2, 2, 1}, {0, 1, 2}, {4, 3, 1}, {3, 3, 3}, {-7, 1, 3}};
    for (const Case &c : cases) {
        s.t.setSelectedTab(qint16(c.set));
        EXPECT_EQ(s.t.SelectedTab(), c.now) << c.set;
        EXPECT_EQ(s.Last(), qMakePair(c.old, c.now)) << c.set;
    }
    EXPECT_EQ(s.spy.count(), 5);
}

TEST(TabStrip, TabCountKeepsCaptionsAndLowersTheSelection)
{
    Strip s;
    s.t.setCaption(1, QStringLiteral("Texto"));
    s.t.setCaption(2, QStringLiteral("Imagen"));
    EXPECT_FALSE(s.t.setCaption(4, QStringLiteral("x")));
    EXPECT_TRUE(s.t.Caption(0).isEmpty());
    s.t.setSelectedTab(3);
    s.spy.clear();
    s.t.setTabs(2);
    EXPECT_EQ(s.t.SelectedTab(), 2);
    ASSERT_EQ(s.spy.count(), 1);
    EXPECT_EQ(s.Last(), qMakePair(3, 2));
    s.t.setTabs(1);  // selection lowered again
    EXPECT_EQ(s.spy.count(), 2);
    s.t.setTabs(4);  // selection stays valid: nothing raised
    EXPECT_EQ(s.spy.count(), 2);
    EXPECT_EQ(s.t.Caption(1), QStringLiteral("Texto"));
    EXPECT_TRUE(s.t.Caption(4).isEmpty());
    s.t.setTabs(0);  // ignored
    EXPECT_EQ(s.t.tabs(), 4);
    s.t.setStyle(8);
    s.t.setStyle(-1);
    s.t.setCaptionAlignment(9);
    EXPECT_EQ(s.t.Style(), 0);
    EXPECT_EQ(s.t.CaptionAlignment(), 4);
}

TEST(TabStrip, ClicksAndKeysSelectTabs)
{
    Strip s;
    // Style 0: tab 2's inner rectangle starts at (TW + 1, 1).
    QTest::mousePress(&s.t, Qt::LeftButton, {}, QPoint(70 + 10, 10));
    EXPECT_EQ(s.t.SelectedTab(), 2);
    // The selected tab again: raised with equal numbers.
    QTest::mousePress(&s.t, Qt::RightButton, {}, QPoint(80, 10));
    EXPECT_EQ(s.Last(), qMakePair(2, 2));
    // Row 0 above an unselected tab hits nothing.
    const int before = s.spy.count();
    QTest::mousePress(&s.t, Qt::LeftButton, {}, QPoint(150, 0));
    EXPECT_EQ(s.spy.count(), before);
    // Below the tabs (the body) nothing either.
    QTest::mousePress(&s.t, Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_EQ(s.spy.count(), before);
    s.t.setSelectedTab(1);
    QTest::keyClick(&s.t, Qt::Key_Left);
    EXPECT_EQ(s.t.SelectedTab(), 1);
    EXPECT_EQ(s.Last(), qMakePair(1, 1));
    QTest::keyClick(&s.t, Qt::Key_Down);
    QTest::keyClick(&s.t, Qt::Key_Right);
    EXPECT_EQ(s.t.SelectedTab(), 3);
    QTest::keyClick(&s.t, Qt::Key_Up);
    EXPECT_EQ(s.t.SelectedTab(), 2);
}

TEST(TabStrip, FittedPagesCoverTheBody)
{
    ctlTabs t;
    t.resize(200, 120);
    auto *page = new QWidget(&t);
    t.setFitContainers(true);
    t.setTabsHeight(20);
    EXPECT_EQ(page->geometry(), t.BodyRect().adjusted(8, 8, -8, -8));
    EXPECT_EQ(t.BodyRect().top(), 20);
}

// Guards: the selected tab's bold caption was cut ("Diagram backgroun").
TEST(TabStrip, ACaptionLongerThanItsTabWidensItAndTheOthersMakeRoom)
{
    ctlTabs t;
    t.resize(585, 200);
    t.setTabs(5);
    t.setTabsWidth(115);
    const QStringList captions{QStringLiteral("Link lines"), QStringLiteral("Diagram background and more"),
                               QStringLiteral("Shadows"), QStringLiteral("Easy mode"), QStringLiteral("Border")};
    for (int i = 0; i < captions.size(); ++i)
        t.setCaption(i + 1, captions[i]);
    t.setSelectedTab(2);
    QFont bold = t.font();
    bold.setBold(!bold.bold());
    const QFontMetrics fm(bold);
    int right = 0;
    for (int i = 1; i <= 5; ++i) {
        const QRect r = t.TabRect(i);
        SCOPED_TRACE(i);
        EXPECT_GE(r.width(), fm.horizontalAdvance(captions[i - 1])) << "caption fits";
        EXPECT_GE(r.left(), right - 1) << "no overlap";
        right = r.left() + r.width();
    }
    EXPECT_LE(right, t.width());
    EXPECT_GT(t.TabRect(2).width(), 115);

    // Captions that fit keep the designed width.
    for (int i = 0; i < captions.size(); ++i)
        t.setCaption(i + 1, QStringLiteral("T%1").arg(i));
    for (int i = 1; i <= 5; ++i)
        EXPECT_LE(std::abs(t.TabRect(i).width() - 115), 1) << i;
}
