/*
 * Checks TruncateToInt, which drops the fraction toward zero and maps values beyond int range,
 * infinities and NaN to INT_MIN, and WrappingSum, which wraps around on overflow instead of
 * saturating.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "app/exact_arithmetic.h"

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
    // 2147483647.9 truncates to INT_MAX, still in range, while 2147483648.0 is one past it and
    // gives INT_MIN.
    for (const Case& c : cases) EXPECT_EQ(TruncateToInt(c.value), c.result) << c.value;
    // INT_MAX + 1 wraps to INT_MIN, as in 32-bit two's complement.
    EXPECT_EQ(WrappingSum(INT_MAX, 1), INT_MIN);
    EXPECT_EQ(WrappingSum(INT_MIN, -1), INT_MAX);
    EXPECT_EQ(WrappingSum(-5, 7), 2);
}

}  // namespace
