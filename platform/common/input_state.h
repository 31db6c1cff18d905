// Polled input shared by both platforms: the event pump of each feeds these calls, and the
// polled operations of platform.h (KeyHitCount, IsKeyDown, ClearKeyState, MouseHitCount,
// GetMouseX/Y, CloseRequested) answer from the counts kept here.
#pragma once

void InputKeyPressed(int key);    // a key went down (auto-repeat is never passed here)
void InputKeyReleased(int key);
void InputMouseMoved(int x, int y);
void InputMousePressed(int button);  // MOUSE_LEFT or MOUSE_RIGHT
void InputCloseRequested();
void InputReset();                // no keys, no presses, mouse at (0, 0), no close request
