// Key presses as the program asks for them: a key, or a key and its alternative, pressed since
// the last poll, with or without Ctrl down at the press.
#pragma once

constexpr int NO_KEY = 0;  // an alternative that is not there

bool Pressed(int key);          // a press since the key was last asked
bool PressedWithCtrl(int key);  // a press made while Ctrl was down
// The alternative (NO_KEY for none) is asked only when the key had no press, so its presses
// stay counted for later.
bool PressedEither(int key, int alternative);
bool PressedEitherWithCtrl(int key, int alternative);
