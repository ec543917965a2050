// Truth-value texts and small number and text helpers.
#include "model/pobos.h"

#include <gtest/gtest.h>

namespace {

TEST(Pobos, CountOf)
{
    // Matches may overlap: "aa" is found in "aaa" at positions 0 and 1. Case counts, and an empty
    // pattern gives 0.
    struct Case { const char *text, *pattern; int count; } cases[] = {
        {"\\a\\b\\c", "\\", 3}, {"aaa", "aa", 2}, {"abc", "x", 0}, {"aAa", "a", 2},
        {"", "a", 0}, {"abc", "", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pobos::CountOf(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.count)
            << c.text << " / " << c.pattern;
}

TEST(Pobos, TruthValues)
{
    // Exactly "1" is true: the text is not trimmed or read as a number.
    EXPECT_TRUE(pobos::StrToBool(QStringLiteral("1")));
    for (const char *t : {" 1", "-1", "True", "", "1 ", "01"})
        EXPECT_FALSE(pobos::StrToBool(QString::fromUtf8(t))) << t;
    EXPECT_EQ(pobos::BoolToStr(false), QStringLiteral("0"));
    EXPECT_EQ(pobos::BoolToStr(true), QStringLiteral("1"));
    EXPECT_EQ(pobos::BoolToStr(-1), QStringLiteral("1"));
    // Among integers -1 is the true value and 1 is not, so a bool must not reach the integer rule
    // as 1.
    EXPECT_EQ(pobos::BoolToStr(1), QStringLiteral("0"));
    EXPECT_EQ(pobos::BoolToStr(0), QStringLiteral("0"));
    EXPECT_FALSE(pobos::NotFlag(true));
    EXPECT_FALSE(pobos::NotFlag(-1));
    EXPECT_TRUE(pobos::NotFlag(false));
    EXPECT_TRUE(pobos::NotFlag(0));
    EXPECT_TRUE(pobos::NotFlag(1));
    // 3 / (2 * 4) = 0.375, not 3 / 2 * 4 = 6.
    EXPECT_DOUBLE_EQ(pobos::RatioOf(3, 2, 4), 0.375);
}

} // namespace
