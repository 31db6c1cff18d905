// The CPU that waiting costs a frame at rest, at 60 frames a second: the loop's 5 ms sleep and
// the pacing's wait slept one after the other (two wake-ups) or in one piece (frame_wait.h).
// The figure to read is the CPU time per frame; the real time is the frame's length.
#include <benchmark/benchmark.h>

#include "platform/common/frame_wait.h"

namespace {

constexpr int LOOP_SLEEP_MILLIS = 5;
constexpr int FRAMES = 120;

void BM_FrameWaitTwoSleeps(benchmark::State& state) {
    FramePacer pacer;
    for (auto _ : state) {
        SleepUntilNanos(MonotonicNanos() + LOOP_SLEEP_MILLIS * NANOS_PER_MILLI);
        const int wait = PacerWaitBeforeShow(pacer, ClockMillisAt(MonotonicNanos()));
        if (wait > 0) SleepUntilNanos(MonotonicNanos() + wait * NANOS_PER_MILLI);
    }
}
BENCHMARK(BM_FrameWaitTwoSleeps)->Iterations(FRAMES)->Unit(benchmark::kMicrosecond);

void BM_FrameWaitOneSleep(benchmark::State& state) {
    FramePacer pacer;
    OwedSleep owed;
    for (auto _ : state) {
        OweSleep(owed, LOOP_SLEEP_MILLIS);
        SleepUntilNanos(FrameShowTime(owed, pacer, MonotonicNanos(), true));
    }
}
BENCHMARK(BM_FrameWaitOneSleep)->Iterations(FRAMES)->Unit(benchmark::kMicrosecond);

}  // namespace
