// Polled input shared by both platforms: the event pump of each feeds these calls, and the
// polled operations of platform.h (KeyPressCount, KeyPressAt, TakeKeyPress, KeyHitCount,
// IsKeyDown, ClearKeyState, MouseHitCount, GetMouseX/Y, CloseRequested) answer from the presses
// and states kept here.
//
// Every press is queued with the modifiers down at that moment, so the program takes presses in
// the order typed. Events arrive in batches, one batch per frame. A release normally reads as
// held until the next batch, so a tap shorter than a frame (F4 of Alt+F4) is still seen down. A
// modifier (Ctrl, Shift, Alt) is held back only when a key went down under it in this batch:
// Ctrl+S tapped within a frame reads as a combination, while Ctrl let go before N reads as up.
#pragma once

// Presses not taken yet (letters typed during a long playback wait for its stop) are kept up to
// this many; beyond it the oldest goes, so the queue cannot grow without end and the newest
// press, a Space that stops, still counts.
constexpr int KEY_PRESS_CAPACITY = 256;

void InputStartEvents();       // a new batch: the releases held back so far take effect
bool InputAskedSinceEvents();  // the program asked for a key since the batch began
// A key went down (auto-repeat is never passed here); letter: what the layout prints on it.
void InputKeyPressed(int key, int letter);
void InputKeyReleased(int key);
// The window system's word on whether a modifier is held, where events may have been lost (a
// dialog had the keyboard): the state changes, no press is counted.
void InputModifierHeld(int key, bool down);
int InputPositionLetter(int key);  // the letter of a key's US position; NO_LETTER off the letters
void InputMouseMoved(int x, int y);
void InputMousePressed(int button);  // MOUSE_LEFT or MOUSE_RIGHT
void InputCloseRequested();
void InputReset();  // no keys, no presses, mouse at (0, 0), no close request
