// The tab strip: selection limits, TabClick, hit tests and keys.
#include "controls/tab_strip.h"

#include <QSignalSpy>

#include <algorithm>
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

// Guards: tabs were widened to their captions; a style's joint of the
// selected tab with the body ran ~16 pixels down into the body.
TEST(TabStrip, TabsKeepTheirSizeAndPaintNothingOfTheirOwnIntoTheBody)
{
    for (bool themed : {true, false}) {
        SCOPED_TRACE(themed);
        ctlTabs t;
        t.resize(585, 200);
        t.setThemed(themed);
        t.setTabs(5);
        t.setTabsWidth(115);
        t.setTabsHeight(20);
        const QStringList captions{QStringLiteral("Link lines"), QStringLiteral("Diagram background and more"),
                                   QStringLiteral("Shadows"), QStringLiteral("Easy mode"), QStringLiteral("Border")};
        for (int i = 0; i < captions.size(); ++i)
            t.setCaption(i + 1, captions[i]);
        for (int sel = 1; sel <= 5; ++sel) {
            SCOPED_TRACE(sel);
            t.setSelectedTab(qint16(sel));
            // The selected tab's outer rectangle reaches one row into the
            // body; the others' inner rectangles stay inside the band.
            for (int i = 1; i <= 5; ++i) {
                const int l = (i - 1) * 115;
                EXPECT_EQ(t.TabRect(i), i == sel ? QRect(l, 0, 116, 21) : QRect(l + 1, 1, 114, 19)) << i;
            }
            EXPECT_EQ(t.BodyRect().top(), 20);
            // Below the band the body looks the same under the selected tab
            // as under another one.
            const QImage &img = t.Backing();
            const int under = (sel - 1) * 115 + 57;
            const int other = (sel % 5) * 115 + 57;
            for (int y = 22; y < 60; ++y)
                ASSERT_EQ(img.pixel(under, y), img.pixel(other, y)) << "row " << y;
        }
    }
}

// A caption longer than its tab is drawn whole inside it, smaller; the tab
// keeps its width.
TEST(TabStrip, ACaptionLongerThanItsTabStaysInsideIt)
{
    ctlTabs t;
    t.resize(400, 120);
    t.setThemed(false);
    t.setTabs(2);
    t.setTabsWidth(60);
    QFont f = t.font();
    f.setPointSizeF(9);
    t.setFont(f);
    t.setCaption(1, QStringLiteral("Una leyenda muy larga"));
    t.setCaption(2, QString());
    t.setSelectedTab(2);
    const QImage &img = t.Backing();
    // Nothing but the tab's fill beyond the first tab's right edge in the
    // band: tab 2 has no caption, the rest of the band is the background.
    const QRgb tab2 = img.pixel(60 + 30, 10);
    for (int x = 62; x < 118; ++x)
        for (int y = 3; y < 18; ++y)
            ASSERT_EQ(img.pixel(x, y), tab2) << x << "," << y;
    // And the caption is drawn whole inside its own tab, clear of its edges.
    int ink = 0, leftmost = 60, rightmost = 0;
    const QRgb fill = img.pixel(2, 2);
    for (int x = 1; x < 60; ++x)
        for (int y = 2; y < 19; ++y)
            if (img.pixel(x, y) != fill) {
                ++ink;
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    EXPECT_GT(ink, 20);
    EXPECT_GE(leftmost, 2);
    EXPECT_LE(rightmost, 57);
}
