// The help button control: its one button always fills it, each click of
// the button raises Click once, and the enhanced look makes it flat.
#include "controls/help_button.h"

#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(HelpButton, TheButtonFillsTheControlAndEachClickIsReportedOnce)
{
    QWidget dialog;
    hP hp(&dialog);
    dialog.show();
    auto *b = hp.findChild<QPushButton *>(QStringLiteral("b"));
    ASSERT_EQ(b, hp.b());
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_FALSE(b->icon().isNull());
    for (const QSize s : {QSize(25, 25), QSize(40, 18), QSize(1, 1)}) {
        hp.resize(s);
        EXPECT_EQ(b->geometry(), QRect(QPoint(0, 0), s));
    }
    QSignalSpy spy(&hp, &hP::Click);
    b->click();
    b->click();
    EXPECT_EQ(spy.count(), 2);
    // A disabled control raises nothing.
    hp.setEnabled(false);
    b->click();
    EXPECT_EQ(spy.count(), 2);
}

TEST(HelpButton, EnhancedLookOnlyWithTheEnhancedMenus)
{
    hP classic(nullptr, false);
    hP enhanced(nullptr, true);
    EXPECT_FALSE(classic.b()->isFlat());
    EXPECT_TRUE(enhanced.b()->isFlat());
}
