// What both platforms keep about the window: the back ends, the one selected, and the pacing.
#pragma once

#include "pacing.h"
#include "platform/platform.h"

struct TRenderer {
    const char* name;  // "window surface", "software renderer", "opengl renderer"
};

// The back ends named for what they present through; platform.h gives the program's names for them.
TRenderer* WindowSurfaceBackEnd();     // the window's own surface, the default
TRenderer* SoftwareRendererBackEnd();  // SDL's software renderer
TRenderer* OpenGLRendererBackEnd();    // SDL's OpenGL renderer

TRenderer* SelectedRenderer();  // the back end the next window opens with (the window surface at first)
int SelectedRendererFlags();    // default flags given with it
FramePacer& WindowPacer();      // the pacing of Flip(FLIP_PACED) at the open window's hertz
void WindowStateReset();
