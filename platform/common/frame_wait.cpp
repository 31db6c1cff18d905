/*
 * Reads the monotonic clock, maps it to the program's wrapping millisecond counter, sleeps to
 * absolute deadlines, and adds owed sleep and the pacing wait into one wake-up time.
 */
#include "frame_wait.h"

#include <time.h>

#include <cerrno>
#include <cstdint>

namespace {

constexpr long long NANOS_PER_SECOND = 1000000000;

}  // namespace

long long MonotonicNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * NANOS_PER_SECOND + now.tv_nsec;
}

// Whole milliseconds keep their low 32 bits, so past 2^31 ms the counter reads negative, and it
// wraps after 2^32.
int ClockMillisAt(long long nanos) { return static_cast<int32_t>(static_cast<uint32_t>(nanos / NANOS_PER_MILLI)); }

// An absolute deadline: a signal that interrupts the sleep does not stretch it.
void SleepUntilNanos(long long nanos) {
    if (nanos <= MonotonicNanos()) return;
    const timespec until{static_cast<time_t>(nanos / NANOS_PER_SECOND), static_cast<long>(nanos % NANOS_PER_SECOND)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {}
}

void OweSleep(OwedSleep& owed, int millis) {
    // Non-positive asks owe nothing; the product is in long long, so it cannot overflow int.
    if (millis > 0) owed.nanos += millis * NANOS_PER_MILLI;
}

long long TakeOwedSleep(OwedSleep& owed, long long now) {
    const long long end = now + owed.nanos;
    owed.nanos = 0;
    return end;
}

long long FrameShowTime(OwedSleep& owed, FramePacer& pacer, long long now, bool paced) {
    const long long awake = TakeOwedSleep(owed, now);
    if (!paced) return awake;
    const int wait = PacerWaitBeforeShow(pacer, ClockMillisAt(awake));
    return wait > 0 ? awake + wait * NANOS_PER_MILLI : awake;
}
