#include <gtest/gtest.h>

#include <climits>

#include "app/row_time.h"

namespace {

TEST(RowTime, NextDueTimeTruncatesTheSumAsAWhole) {
    struct Case {
        int dueTime, tempo, result;
    };
    const Case cases[] = {
        {0, 95, 84},        // 84.21 ms at 95
        {-1000, 95, -915},  // below zero the step comes out rounded up
        {1000, 320, 1025},
        {1000, 0, INT_MIN},  // an endless row period is out of range
        {INT_MAX, 95, INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(NextDueTime(c.dueTime, c.tempo), c.result) << c.dueTime << " at " << c.tempo;
}

TEST(RowTime, FirstRowIsDueAfterTheDelayAcrossAWrapOfTheClock) {
    EXPECT_EQ(FirstRowDueTime(5000), 5000 + FIRST_ROW_DELAY);
    EXPECT_EQ(FirstRowDueTime(INT_MAX), INT_MIN + FIRST_ROW_DELAY - 1);
}

}  // namespace
