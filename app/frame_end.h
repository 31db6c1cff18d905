// The end of every frame: mouse sampling, the 5 ms wait, Flip, and the quit tests.
#pragma once

#include "platform/platform.h"

void SampleMouse();    // the presses since the previous frame, for the controls of the next
void ShowFrame();      // waits 5 ms, then shows the frame paced at 60 per second
int HandleQuitKeys();  // 1 when the program is to quit
// Esc, or F4 with Alt down at its press.
bool IsQuitPress(const TKeyPress& press);
