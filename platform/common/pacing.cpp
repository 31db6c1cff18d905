// Timed frame pacing: whole milliseconds that add up to exactly 1000 per hertz frames.
#include "pacing.h"

namespace {

int FrameStep(int frameIndex, int hertz) {
    const long long i = frameIndex;
    return static_cast<int>((i + 1) * 1000 / hertz - i * 1000 / hertz);
}

}  // namespace

int PacerWaitBeforeShow(FramePacer& pacer, int now) {
    const int hertz = pacer.hertz > 0 ? pacer.hertz : 60;
    // A late frame (or the first one) is shown at once; the schedule restarts from now.
    if (!pacer.started || now - pacer.due > 0) {
        pacer.started = true;
        pacer.frameIndex = 0;
        pacer.due = now + FrameStep(0, hertz);
        pacer.frameIndex = 1;
        return 0;
    }
    const int wait = pacer.due - now;
    pacer.due += FrameStep(pacer.frameIndex, hertz);
    pacer.frameIndex = (pacer.frameIndex + 1) % hertz;
    return wait;
}
