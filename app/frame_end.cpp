#include "frame_end.h"

#include "keys.h"
#include "state.h"
#include "transport.h"

namespace {
constexpr int FRAME_WAIT_MILLIS = 5;
}  // namespace

void SampleMouse() {
    LeftClick = MouseHitCount(MOUSE_LEFT);
    RightClick = MouseHitCount(MOUSE_RIGHT);
}

void ShowFrame() {
    SleepMillis(FRAME_WAIT_MILLIS);
    Flip(FLIP_PACED);
}

bool IsQuitPress(const TKeyPress& press) { return press.key == VK_ESCAPE || (press.key == VK_F4 && WithAlt(press)); }

// Quitting loses the unsaved song, so F4 quits only when Alt was down at its own press. Esc
// while something plays only stops, and that press is used up; the next Esc quits.
int HandleQuitKeys() {
    bool altF4 = false, esc = false;
    TKeyPress press;
    while (TakeNextPress(IsQuitPress, press)) {
        if (press.key == VK_F4) {
            altF4 = true;
        } else if (PlayerState > STATE_EDITING) {
            StopPlayback();
            LeftClick = 0;  // a click made while Esc stopped playback must not act next frame
        } else {
            esc = true;
        }
    }
    // The close request is not asked in a frame that quits by Alt+F4: it stays for the next.
    return altF4 || CloseRequested() || esc ? 1 : 0;
}
