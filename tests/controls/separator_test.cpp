// The etched separator and the tab-pane theming of the tab strip.
#include "controls/separator.h"
#include "controls/tab_pane.h"
#include "controls/tab_strip.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QImage Shot(QWidget &w)
{
    return w.grab().toImage();
}

// A 40 x 2 widget leaves one pixel row for the dark line and one for the light; the upright one
// has a column for each. Only the order of brightness is compared, not exact colours.
TEST(FlatApply, TwoPixelGroovesAreDarkThenLight)
{
    FlatApply h;
    h.show();
    h.resize(40, 2);  // 600 x 30 twips
    const QImage img = Shot(h);
    const QRgb dark = img.pixel(10, 0), light = img.pixel(10, 1);
    EXPECT_NE(dark, light);
    EXPECT_LT(qGray(dark), qGray(light));

    FlatApply v;
    v.show();
    v.resize(2, 40);
    const QImage vi = Shot(v);
    EXPECT_LT(qGray(vi.pixel(0, 20)), qGray(vi.pixel(1, 20)));

    // Widening moves the right line to the new edge and stretches the rest.
    h.resize(80, 2);
    QApplication::processEvents();
    EXPECT_EQ(h.LineRect(2), QRectF(80 * 15 - 15, 0, 15, 30));
    EXPECT_EQ(h.LineRect(1).width(), 80 * 15);
    EXPECT_EQ(h.LineRect(3), QRectF(0, 15, 80 * 15, 15));
}

TEST(FlatApply, ColoursAndHover)
{
    FlatApply s;
    EXPECT_EQ(s.FlatColor1(), FlatApply::kButtonShadow);
    EXPECT_EQ(s.FlatColor4(), FlatApply::kButtonHighlight);
    EXPECT_TRUE(s.ChangedKeys().isEmpty());
    // Red is the low byte here, so 0x0000FF must be painted as qRgb(255, 0, 0).
    s.setFlatColor2(0x0000FF);
    EXPECT_EQ(s.ChangedKeys(), QStringList{QStringLiteral("FlatColor2")});
    s.resize(40, 2);
    EXPECT_EQ(Shot(s).pixel(10, 0), qRgb(255, 0, 0));

    // Hover is raised only where no line covers the surface.
    FlatApply big;
    big.show();
    big.resize(40, 40);
    QApplication::processEvents();
    QSignalSpy spy(&big, &FlatApply::FlatHover);
    // (20, 20) is clear of the edge lines and raises the event; (0, 20) lies on the left line and
    // adds nothing.
    QTest::mouseMove(&big, QPoint(20, 20));
    QTest::mouseMove(&big, QPoint(0, 20));
    EXPECT_EQ(spy.count(), 1);
}

TEST(TabPane, InitThemesEveryPageAndEndsWithTheStrip)
{
    // The hook count belongs to the class, not to one strip, so the test measures from its value
    // at the start.
    const int before = cTabStripPane::HookCount();
    {
        ctlTabs strip;
        strip.resize(300, 200);
        auto *page1 = new QFrame(&strip);
        auto *page2 = new QFrame(&strip);
        page1->setAutoFillBackground(true);
        auto *inner = new QFrame(page2);
        inner->setAutoFillBackground(true);
        new QCheckBox(QStringLiteral("x"), inner);
        strip.Init();
        ASSERT_EQ(strip.Panes().size(), 2u);
        EXPECT_FALSE(page1->autoFillBackground());
        EXPECT_FALSE(inner->autoFillBackground());
        EXPECT_EQ(strip.Panes()[1]->hWndContainer(), page2);
        // Page 2's pane covers the frame inside it.
        ASSERT_EQ(strip.Panes()[1]->Children().size(), 1u);
        EXPECT_EQ(strip.Panes()[1]->Children()[0]->hWndContainer(), inner);
        // Two pages and the nested frame make three hooks; the check box gets none.
        EXPECT_EQ(cTabStripPane::HookCount(), before + 3);
        strip.Panes()[0]->Terminate();
        strip.Panes()[0]->Terminate();  // a second call does nothing
        EXPECT_TRUE(page1->autoFillBackground());
        EXPECT_EQ(cTabStripPane::HookCount(), before + 2);
    }
    // The strip is gone, and the two panes still attached must have given up their hooks with it.
    EXPECT_EQ(cTabStripPane::HookCount(), before);

    // Without pages there is nothing to attach.
    ctlTabs empty;
    empty.Init();
    EXPECT_TRUE(empty.Panes().empty());
}

TEST(TabPane, ThemedAndClassicLooksDiffer)
{
    ctlTabs strip;
    strip.resize(200, 100);
    EXPECT_TRUE(strip.Themed());
    // Held by value, so it keeps the themed look after setThemed.
    const QImage themed = strip.Backing();
    strip.setThemed(false);
    EXPECT_NE(strip.Backing(), themed);
    EXPECT_EQ(strip.HitTest(QPoint(10, 10)), 1);
}

} // namespace
