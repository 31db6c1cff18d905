// The control panel across the top and the status bar along the bottom.
#pragma once

// The panel's background colour.
inline constexpr int PANEL_RED = 0, PANEL_GREEN = 0, PANEL_BLUE = 120;

void SetStatusText();  // the status bar text of this frame, from the player state and the cursor
void DrawPanels();
