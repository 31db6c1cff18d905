// Timed frame pacing of Flip(FLIP_PACED): the due time of the next frame moves on by 1000 / hertz
// milliseconds spread over whole milliseconds (16, 17, 17 at 60 Hz); a frame that is already late
// is shown at once and the schedule restarts from the current time.
#pragma once

struct FramePacer {
    int hertz = 60;
    bool started = false;
    int due = 0;         // clock time at which the next frame is due
    int frameIndex = 0;  // frames scheduled since the schedule (re)started, for the 16/17 spread
};

// Milliseconds to wait from now before showing the frame (0 when late), and moves the schedule on.
int PacerWaitBeforeShow(FramePacer& pacer, int now);
