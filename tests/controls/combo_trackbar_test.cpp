// The edit box with a drop-down trackbar: text, value within its range, and
// the trackbar writing the text.
#include "controls/combo_trackbar.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ComboTrackbar, ValueIsTheTextsNumberWithinTheRange)
{
    ucComboTrackbar c;
    c.setMin(5);
    c.setMax(2000);
    const struct { const char *text; int value; } cases[] = {
        {"10", 10}, {"5", 5}, {"2000", 2000}, {"1", 5}, {"0", 5}, {"5000", 2000},
        {"12.5", 12}, {"13.5", 14}, {" 40 ", 40}, {"40MB", 40}, {"", 5}, {"x", 5}, {"-3", 5},
    };
    for (const auto &k : cases) {
        c.setText(QString::fromLatin1(k.text));
        EXPECT_EQ(c.Text(), QString::fromLatin1(k.text));  // shown as given
        EXPECT_EQ(c.Value(), k.value) << k.text;
    }
    c.setValue(7000);
    EXPECT_EQ(c.Text(), QStringLiteral("2000"));
}

TEST(ComboTrackbar, TheTrackbarWritesTheTextAndTypingTakesDigitsOnly)
{
    ucComboTrackbar c;
    c.setMin(5);
    c.setMax(2000);
    c.setText(QStringLiteral("10"));
    c.show();
    QSignalSpy changes(&c, &ucComboTrackbar::Change);
    c.ShowTrackbar();
    ASSERT_TRUE(c.dropDown()->isVisible());
    EXPECT_EQ(c.trackbar()->value(), 10);
    c.trackbar()->setValue(250);
    EXPECT_EQ(c.Text(), QStringLiteral("250"));
    EXPECT_EQ(c.Value(), 250);
    EXPECT_GE(changes.count(), 1);
    QTest::keyClick(c.trackbar(), Qt::Key_Return);
    EXPECT_FALSE(c.dropDown()->isVisible());
    // Letters are refused while typing; a number out of range is put back
    // in range when the box is left.
    c.editBox()->clear();
    QTest::keyClicks(c.editBox(), QStringLiteral("3a"));
    EXPECT_EQ(c.Text(), QStringLiteral("3"));
    emit c.editBox()->editingFinished();
    EXPECT_EQ(c.Text(), QStringLiteral("5"));
}

} // namespace
