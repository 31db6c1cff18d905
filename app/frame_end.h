// The end of every frame: mouse sampling, the 5 ms wait, Flip, and the quit tests.
#pragma once

void SampleMouse();
int HandleQuitKeys();  // 1 when the program is to quit
