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

int HandleQuitKeys() {
    int quit = 0;
    bool esc = Pressed(VK_ESCAPE);
    if (esc && PlayerState > STATE_EDITING) {
        StopPlayback();
        LeftClick = 0;  // a click made while Esc stopped playback must not act next frame
        esc = false;    // this press is used up: it stops, it does not also quit
    }
    if (esc && PlayerState == STATE_EDITING) quit = 1;
    const bool altHeld = IsKeyDown(VK_LMENU) || IsKeyDown(VK_RMENU);
    if (IsKeyDown(VK_F4) && altHeld) {
        quit = 1;
    } else if (CloseRequested()) {
        quit = 1;
    }
    return quit;
}
