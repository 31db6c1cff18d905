// File commands (New, Save, Save As, Load) and the clipboard (Cut, Copy, Paste of one channel).
#pragma once

void HandleFileCommands();
void HandleClipboardKeys();
