// The wait before a frame is shown, slept in one piece. Each wake-up of a sleeping thread costs
// tens of microseconds of CPU (the context switches around it), so the frame loop's fixed sleep
// (SleepMillis) is not slept when asked for but owed, and slept together with the pacing's wait
// for the frame's due time: one wake-up a frame rather than two. Nothing runs between the two
// in the frame loop, and the clock pays the owed time first, so the program sees the same times.
#pragma once

#include "pacing.h"

constexpr long long NANOS_PER_MILLI = 1000000;

struct OwedSleep {
    long long nanos = 0;  // asked for by SleepMillis and not slept yet
};

long long MonotonicNanos();
// The millisecond counter at that monotonic time, cut to 32 bits: it wraps like the counter the
// program expects.
int ClockMillisAt(long long nanos);
// Sleeps until that monotonic time (at once when it has passed).
void SleepUntilNanos(long long nanos);

void OweSleep(OwedSleep& owed, int millis);
// Monotonic time at which the owed sleep, slept from now, ends; the debt is cleared.
long long TakeOwedSleep(OwedSleep& owed, long long now);
// Monotonic time at which to show the frame when asked at now: the owed sleep first, then, for a
// paced frame, on to its due time as the pacer reckons it from the clock at the end of that sleep
// (the schedule moves on). The debt is cleared.
long long FrameShowTime(OwedSleep& owed, FramePacer& pacer, long long now, bool paced);
