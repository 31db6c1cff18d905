// Flip's timed pacing: 16, 17, 17 ms at 60 Hz, and a restart after a late frame.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/common/pacing.h"
#include "support/fresh_program.h"

namespace {

class PlatformPacing : public FreshProgram {};

// Time between frames of a program that is never late: each frame waits until it is due. The
// clock wraps like the real 32-bit counter.
std::vector<int> StepsOfPunctualFrames(FramePacer& pacer, int start, int frames) {
    std::vector<int> steps;
    uint32_t now = static_cast<uint32_t>(start);
    PacerWaitBeforeShow(pacer, static_cast<int>(now));
    uint32_t shown = now;
    for (int i = 0; i < frames; ++i) {
        now += static_cast<uint32_t>(PacerWaitBeforeShow(pacer, static_cast<int>(now)));
        steps.push_back(static_cast<int>(now - shown));
        shown = now;
    }
    return steps;
}

TEST_F(PlatformPacing, SixtyFramesTakeOneSecondIn16And17) {
    FramePacer pacer;
    const std::vector<int> steps = StepsOfPunctualFrames(pacer, 0, 120);
    int total = 0;
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(steps[i], i % 3 == 0 ? 16 : 17) << i;
        total += steps[i];
    }
    EXPECT_EQ(total, 1000);
    EXPECT_EQ(std::vector<int>(steps.begin() + 60, steps.end()), std::vector<int>(steps.begin(), steps.begin() + 60));
}

TEST_F(PlatformPacing, OtherRatesSpreadTheirMillisecondsEvenly) {
    FramePacer pacer;
    pacer.hertz = 30;
    const std::vector<int> steps = StepsOfPunctualFrames(pacer, 500, 30);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(steps[i], i % 3 == 2 ? 34 : 33) << i;
}

TEST_F(PlatformPacing, WaitsOnlyTheRestOfTheFrame) {
    FramePacer pacer;
    EXPECT_EQ(PacerWaitBeforeShow(pacer, 1000), 0);   // the first frame is shown at once
    EXPECT_EQ(PacerWaitBeforeShow(pacer, 1005), 11);  // due at 1016
    EXPECT_EQ(PacerWaitBeforeShow(pacer, 1033), 0);   // exactly due at 1033: not late
    EXPECT_EQ(PacerWaitBeforeShow(pacer, 1040), 10);  // due at 1050
}

TEST_F(PlatformPacing, LateFrameIsShownAtOnceAndRestartsTheSchedule) {
    FramePacer pacer;
    PacerWaitBeforeShow(pacer, 0);
    EXPECT_EQ(PacerWaitBeforeShow(pacer, 10), 6);   // due 16, next due 33
    EXPECT_EQ(PacerWaitBeforeShow(pacer, 100), 0);  // late: shown at 100, next due 116
    EXPECT_EQ(PacerWaitBeforeShow(pacer, 101), 15);
    EXPECT_EQ(PacerWaitBeforeShow(pacer, 120), 13);  // due 133 (17 after 116)
    EXPECT_EQ(PacerWaitBeforeShow(pacer, 140), 10);  // due 150
}

TEST_F(PlatformPacing, ScheduleCrossesTheClockWrap) {
    FramePacer pacer;
    const std::vector<int> steps = StepsOfPunctualFrames(pacer, INT_MAX - 20, 6);
    EXPECT_EQ(steps, (std::vector<int>{16, 17, 17, 16, 17, 17}));
}

TEST_F(PlatformPacing, FlipAdvancesTheVirtualClockToEachDueTime) {
    OpenGraphicsWindow(800, 600, 0, 60, 0);
    HeadlessSetClock(0);
    std::vector<int> shownAt;
    for (int frame = 0; frame < 61; ++frame) {
        SleepMillis(5);
        Flip(FLIP_PACED);
        shownAt.push_back(ClockMillis());
    }
    EXPECT_EQ(shownAt[0], 5);
    EXPECT_EQ(shownAt[1], 21);
    EXPECT_EQ(shownAt[2], 38);
    EXPECT_EQ(shownAt[60], 1005);
    EXPECT_EQ(HeadlessFramesFlipped(), 61);
}

TEST_F(PlatformPacing, FlipWithoutSyncDoesNotWait) {
    OpenGraphicsWindow(800, 600, 0, 60, 0);
    Flip(0);
    Flip(0);
    EXPECT_EQ(ClockMillis(), 0);
}

}  // namespace
