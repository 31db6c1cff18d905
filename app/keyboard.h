// Keyboard editing: pattern keys, modifiers, cursor keys and the entry keys of the cursor's column.
#pragma once

void HandleEditKeys();
void EnterNote(int note, int volume);
