// The generator's exact sequence, which the song arrangement replays from its seeds.
#include <gtest/gtest.h>

#include <cstdint>

#include "support/fresh_program.h"

namespace {

class PlatformGenerator : public FreshProgram {};

// The minimal standard step with multiplier 48271, in 64-bit arithmetic as a second opinion.
int64_t Step(int64_t state) { return state * 48271 % 2147483647; }

// Advances the state twice. The first value keeps 29 bits with the low two cleared; the second
// keeps 27 bits with the low three cleared and, divided by 2^27 = 134217728, becomes a fraction
// below 1. The sum is divided by 2^29 = 536870912, and because the first part is at most
// 0x1FFFFFFC, the result stays below 1.
double ExpectedDouble(int64_t& state) {
    const int64_t first = state = Step(state);
    const int64_t second = state = Step(state);
    return (static_cast<double>(first & 0x1FFFFFFC) + static_cast<double>(second & 0x1FFFFFF8) / 134217728.0) /
           536870912.0;
}

// A fresh program starts from state 4660, so these draws are the first it gives.
TEST_F(PlatformGenerator, StartsAt4660WithTheKnownSequence) {
    const struct {
        int low, high, expected;
    } draws[] = {{1, 4, 2}, {1, 4, 1}, {1, 3, 3}, {1, 3, 1}, {1, 4, 3}, {-3, 3, -2}};
    for (const auto& draw : draws) EXPECT_EQ(RandomInt(draw.low, draw.high), draw.expected);
}

TEST_F(PlatformGenerator, RealsFollowTheTwoStepFormula) {
    int64_t state = 4660;
    for (int i = 0; i < 1000; ++i) {
        const double x = RandomDouble();
        // Exact equality holds because both sides compute the same doubles from the same integers.
        EXPECT_EQ(x, ExpectedDouble(state));
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
}

TEST_F(PlatformGenerator, HeadlessResetReturnsToTheStartState) {
    const double first = RandomDouble();
    RandomDouble();
    HeadlessReset();
    EXPECT_EQ(RandomDouble(), first);
}

TEST_F(PlatformGenerator, SeedsZeroAndTheModulusBecome4660) {
    HeadlessReset();
    const double fromStart = RandomDouble();
    // Only the low 31 bits count: 0x80000000 becomes 0 and -1 becomes 0x7FFFFFFF, the modulus.
    // Each of these four leads back to 4660.
    for (int seed : {0, 0x7FFFFFFF, static_cast<int>(0x80000000u), -1}) {
        SeedRandom(seed);
        EXPECT_EQ(RandomDouble(), fromStart) << seed;
    }
}

TEST_F(PlatformGenerator, NegativeSeedsKeepTheirLow31Bits) {
    SeedRandom(-2);  // 0xFFFFFFFE keeps 0x7FFFFFFE
    const double masked = RandomDouble();
    SeedRandom(0x7FFFFFFE);
    EXPECT_EQ(RandomDouble(), masked);
    SeedRandom(static_cast<int>(0x80001234u));
    const double high = RandomDouble();
    SeedRandom(0x1234);
    EXPECT_EQ(RandomDouble(), high);
}

TEST_F(PlatformGenerator, SeedingReplaysTheSameDraws) {
    SeedRandom(987654321);
    int first[20];
    for (int& value : first) value = RandomInt(0, 63);
    SeedRandom(987654321);
    for (int value : first) EXPECT_EQ(RandomInt(0, 63), value);
}

// The result is the smaller bound plus x times the width of the closed range, rounded down. For
// example, x = 0.5 with bounds -2 and 1 gives -2 + 2 = 0, whichever order the bounds come in.
TEST_F(PlatformGenerator, IntegersCoverTheClosedRangeInEitherOrder) {
    int64_t state = 12345;
    SeedRandom(12345);
    for (int i = 0; i < 500; ++i) {
        const double x = ExpectedDouble(state);
        const int low = -3 + i % 5, high = low + i % 7;
        const int value = i % 2 ? RandomInt(low, high) : RandomInt(high, low);
        const int expected =
            high > low ? low + static_cast<int>(x * (high - low + 1)) : high + static_cast<int>(x * (low - high + 1));
        ASSERT_EQ(value, expected) << i;
        ASSERT_GE(value, low);
        ASSERT_LE(value, high);
    }
}

// RandomInt(7, 7) still uses one double, that is two steps, so the next RandomDouble matches the
// second draw from the start.
TEST_F(PlatformGenerator, EqualBoundsGiveThatValueAndStillStep) {
    EXPECT_EQ(RandomInt(7, 7), 7);
    HeadlessReset();
    RandomInt(7, 7);
    const double afterOne = RandomDouble();
    HeadlessReset();
    RandomDouble();
    EXPECT_EQ(RandomDouble(), afterOne);
}

}  // namespace
