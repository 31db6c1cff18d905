// The control panel across the top and the status bar along the bottom.
#pragma once

void SetStatusText();  // the status bar text of this frame, from the player state and the cursor
void DrawPanels();
