// What both platforms keep about the window: the back ends, the one selected, and the pacing.
#pragma once

#include "platform/platform.h"
#include "pacing.h"

struct TRenderer {
    const char* name;  // "direct3d9", "direct3d7", "opengl"
};

TRenderer* SelectedRenderer();      // the back end the next window opens with (direct3d9 at first)
int SelectedRendererFlags();        // default flags given with it
FramePacer& WindowPacer();          // the pacing of Flip(-1) at the open window's hertz
void WindowStateReset();
