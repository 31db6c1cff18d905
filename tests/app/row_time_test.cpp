#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "app/row_time.h"

namespace {

TEST(Truncation, TowardZeroAndOutOfRangeToTheLowest) {
    struct Case {
        double value;
        int result;
    };
    const Case cases[] = {
        {84.21, 84},
        {-915.79, -915},
        {0.99, 0},
        {-0.99, 0},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {1e300, INT_MIN},
        {-1e300, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MIN},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(TruncateToInt(c.value), c.result) << c.value;
    EXPECT_EQ(WrappingSum(INT_MAX, 1), INT_MIN);
    EXPECT_EQ(WrappingSum(INT_MIN, -1), INT_MAX);
    EXPECT_EQ(WrappingSum(-5, 7), 2);
}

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
