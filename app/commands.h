// File commands (New, Save, Save As, Load) and the clipboard (Cut, Copy, Paste of one channel).
#pragma once

#include "platform/platform.h"

void HandleFileCommands();
void HandleClipboardKeys();
// A press that starts one of these commands: its printed letter with Ctrl down at the press.
bool IsCommandPress(const TKeyPress& press);
