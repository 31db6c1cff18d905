// Timed frame pacing: whole milliseconds that add up to exactly 1000 per hertz frames
// (16, 17, 17 at 60 Hz).
#include "pacing.h"

#include <cstdint>

namespace {

constexpr int DEFAULT_HERTZ = 60;
constexpr long long MILLIS_PER_SECOND = 1000;

// floor((i + 1) x 1000 / hertz) - floor(i x 1000 / hertz): the spread never drifts.
int FrameStep(int frameIndex, int hertz) {
    const long long i = frameIndex;
    return static_cast<int>((i + 1) * MILLIS_PER_SECOND / hertz - i * MILLIS_PER_SECOND / hertz);
}

// Clock arithmetic wraps like the 32-bit counter itself.
int ClockDifference(int later, int earlier) {
    return static_cast<int>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

void MoveDueTimeOn(FramePacer& pacer, int hertz) {
    pacer.due =
        static_cast<int>(static_cast<uint32_t>(pacer.due) + static_cast<uint32_t>(FrameStep(pacer.frameIndex, hertz)));
    pacer.frameIndex = (pacer.frameIndex + 1) % hertz;
}

}  // namespace

int PacerWaitBeforeShow(FramePacer& pacer, int now) {
    const int hertz = pacer.hertz > 0 ? pacer.hertz : DEFAULT_HERTZ;
    const bool late = !pacer.started || ClockDifference(now, pacer.due) > 0;
    if (late) {
        pacer.started = true;
        pacer.frameIndex = 0;
        pacer.due = now;
    }
    const int wait = ClockDifference(pacer.due, now);
    MoveDueTimeOn(pacer, hertz);
    return wait;
}
