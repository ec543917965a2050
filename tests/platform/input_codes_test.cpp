// Whole wheel notches taken out of what the wheel turned.
#include "platform/input_codes.h"

#include <gtest/gtest.h>

TEST(WheelNotches, WholeNotchesAreTakenAndTheRestKeepsItsSign)
{
    struct Case
    {
        // Each row keeps rest + delta = 120 * notches + restAfter, cut toward zero: -80 - 50 =
        // -130 gives -1 and leaves -10, where rounding down would give -2 and 110.
        int rest, delta;
        int notches, restAfter;
    } cases[] = {
        {0, 120, 1, 0},     {0, -120, -1, 0},  {0, 250, 2, 10},   {0, -250, -2, -10},
        {0, 40, 0, 40},     {80, 40, 1, 0},    {-80, -50, -1, -10}, {100, -30, 0, 70},
        {0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        int rest = c.rest;
        EXPECT_EQ(rf::WheelNotches(rest, c.delta), c.notches) << c.rest << " + " << c.delta;
        EXPECT_EQ(rest, c.restAfter) << c.rest << " + " << c.delta;
    }
}
