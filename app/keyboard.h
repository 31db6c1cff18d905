// Keyboard editing: pattern keys, modifiers, cursor keys and the entry keys of the cursor's column.
#pragma once

#include "platform/platform.h"

void HandleEditKeys();
void EnterNote(int note, int volume);
// A press the editor keeps for later, passed over by every stage until then: the cursor and entry
// keys typed during playback, and a keypad digit typed in the note column.
bool EditorKeepsWaiting(const TKeyPress& press);
