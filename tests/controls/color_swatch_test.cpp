// The colour swatch control: drawing in both styles and Click on release.
#include "controls/color_swatch.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QRgb At(const ctlColorSel &c, int x, int y)
{
    return c.Backing().pixel(x, y);
}

} // namespace

TEST(ColorSwatch, FreshInstanceShowsABlackSwatchOnAButton)
{
    ctlColorSel c;
    c.resize(40, 22);
    EXPECT_EQ(c.Color(), 0);
    EXPECT_EQ(c.Style(), 0);
    EXPECT_EQ(c.PressState(), 1);
    EXPECT_EQ(At(c, 10, 10), qRgb(0, 0, 0));
    // Swatch from (6, 6) to (W - 16, H - 6), corners included, its outer
    // pixels covered by the edge that sinks it into the button.
    c.setColor(0x0000FF);  // red in the low byte
    EXPECT_EQ(At(c, 7, 7), qRgb(255, 0, 0));
    EXPECT_EQ(At(c, 23, 15), qRgb(255, 0, 0));
    EXPECT_NE(At(c, 24, 16), qRgb(255, 0, 0));
    EXPECT_NE(At(c, 25, 15), qRgb(255, 0, 0));
    c.setStyle(1);  // flat: no edges over the swatch
    EXPECT_EQ(At(c, 6, 6), qRgb(255, 0, 0));
    EXPECT_EQ(At(c, 24, 16), qRgb(255, 0, 0));
    EXPECT_NE(At(c, 25, 16), qRgb(255, 0, 0));
    c.setStyle(0);
    // Drop arrow: x0 = W - 11, y0 = H / 2 - 1.
    for (int x = 29; x <= 33; ++x)
        EXPECT_EQ(At(c, x, 10), qRgb(0, 0, 0)) << x;
    EXPECT_EQ(At(c, 31, 12), qRgb(0, 0, 0));
    EXPECT_NE(At(c, 29, 12), qRgb(0, 0, 0));
}

TEST(ColorSwatch, BackColorShowsOnlyInTheFlatStyle)
{
    ctlColorSel c;
    c.resize(40, 22);
    c.setBackColor(0x00FF00);
    EXPECT_NE(At(c, 2, 2), qRgb(0, 255, 0));
    c.setStyle(1);
    c.setBorderColor(0xFF0000);  // blue
    EXPECT_EQ(At(c, 2, 2), qRgb(0, 255, 0));
    EXPECT_EQ(At(c, 0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(At(c, 39, 21), qRgb(0, 0, 255));
}

TEST(ColorSwatch, AnyButtonPressesAndClickComesOnTheReleaseEvenOutside)
{
    ctlColorSel c;
    c.resize(40, 22);
    QSignalSpy clicks(&c, &ctlColorSel::Click);
    const QRgb raised = At(c, 0, 0);
    QTest::mousePress(&c, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(c.PressState(), 3);
    EXPECT_NE(At(c, 0, 0), raised);  // the sunken look
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseRelease(&c, Qt::RightButton, {}, QPoint(200, 200));
    EXPECT_EQ(c.PressState(), 1);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(At(c, 0, 0), raised);
}
