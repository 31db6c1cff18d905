// Polled input shared by both platforms: the event pump of each feeds these calls, and the
// polled operations of platform.h (KeyHitCount, KeyHitCountWithCtrl, IsKeyDown, ClearKeyState,
// MouseHitCount, GetMouseX/Y, CloseRequested) answer from the counts kept here.
//
// Events arrive in batches, one batch per frame. A release normally reads as held until the next
// batch, so a tap shorter than a frame (F4 of Alt+F4) is still seen down. A modifier (Ctrl,
// Shift, Alt) is held back only when a key went down under it in this batch: Ctrl+S tapped
// within a frame reads as a combination, while Ctrl let go before N reads as up. Every press
// also records whether Ctrl was down at that moment.
#pragma once

void InputStartEvents();        // a new batch: the releases held back so far take effect
bool InputAskedSinceEvents();   // the program asked for a key since the batch began
void InputKeyPressed(int key);  // a key went down (auto-repeat is never passed here)
void InputKeyReleased(int key);
void InputMouseMoved(int x, int y);
void InputMousePressed(int button);  // MOUSE_LEFT or MOUSE_RIGHT
void InputCloseRequested();
void InputReset();  // no keys, no presses, mouse at (0, 0), no close request
