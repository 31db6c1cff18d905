// The wait before a frame is shown: the frame loop's owed sleep and the pacing's wait slept in
// one piece, ending where the two sleeps one after the other would have ended.
#include <gtest/gtest.h>

#include <climits>

#include "platform/common/frame_wait.h"

namespace {

constexpr long long MS = NANOS_PER_MILLI;
constexpr long long FRACTION = 300000;  // a time between two millisecond ticks

struct Frame {
    long long now;   // when the frame asks to be shown
    int owedMillis;  // what SleepMillis owes by then
    long long expectedShow;
};

// A paced run at 60 Hz, each frame owing the loop's 5 ms: on time, then late by its work.
constexpr Frame PACED_FRAMES[] = {
    {1000 * MS + FRACTION, 5, 1005 * MS + FRACTION},  // the first frame: shown once the sleep is over, due 1021 next
    {1010 * MS + FRACTION, 5, 1021 * MS + FRACTION},  // awake at 1015, waits on to 1021; next due 1038
    {1030 * MS + FRACTION, 5, 1038 * MS + FRACTION},  // awake at 1035, waits on to 1038; next due 1055
    {1052 * MS, 5, 1057 * MS},                        // awake at 1057, late: shown at once, due 1073 next
    {1060 * MS, 5, 1073 * MS},
    {1080 * MS, 0, 1090 * MS},  // nothing owed: only the pacing's wait
};

TEST(PlatformFrameWait, PacedFrameShowsAfterTheOwedSleepAndAtItsDueTime) {
    FramePacer pacer;
    OwedSleep owed;
    for (const Frame& frame : PACED_FRAMES) {
        OweSleep(owed, frame.owedMillis);
        EXPECT_EQ(FrameShowTime(owed, pacer, frame.now, true), frame.expectedShow) << frame.now;
        EXPECT_EQ(owed.nanos, 0) << frame.now;
    }
}

TEST(PlatformFrameWait, UnpacedFrameWaitsOnlyForTheOwedSleep) {
    FramePacer pacer;
    OwedSleep owed;
    OweSleep(owed, 5);
    EXPECT_EQ(FrameShowTime(owed, pacer, 200 * MS, false), 205 * MS);
    EXPECT_EQ(FrameShowTime(owed, pacer, 300 * MS, false), 300 * MS);
    EXPECT_FALSE(pacer.started);
}

TEST(PlatformFrameWait, SleepsAddUpAndNothingIsOwedForNoTime) {
    OwedSleep owed;
    OweSleep(owed, 2);
    OweSleep(owed, 0);
    OweSleep(owed, -7);
    OweSleep(owed, 3);
    EXPECT_EQ(TakeOwedSleep(owed, 40 * MS), 45 * MS);
    EXPECT_EQ(TakeOwedSleep(owed, 40 * MS), 40 * MS);
}

TEST(PlatformFrameWait, MillisecondCounterWrapsAt32Bits) {
    constexpr long long WRAP_MILLIS = 1LL << 32;
    EXPECT_EQ(ClockMillisAt(1234 * MS + MS - 1), 1234);
    EXPECT_EQ(ClockMillisAt((WRAP_MILLIS + 5) * MS), 5);
    EXPECT_EQ(ClockMillisAt((WRAP_MILLIS / 2) * MS), INT_MIN);
}

TEST(PlatformFrameWait, SleepsUntilTheDeadline) {
    const long long deadline = MonotonicNanos() + 2 * MS;
    SleepUntilNanos(deadline);
    EXPECT_GE(MonotonicNanos(), deadline);
}

}  // namespace
