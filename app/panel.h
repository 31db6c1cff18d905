// The control panel across the top and the status bar along the bottom.
#pragma once

// The panel's background colour.
inline constexpr int PANEL_RED = 0, PANEL_GREEN = 0, PANEL_BLUE = 120;

// The panel's height from the top of the screen; the labels' left edge and the file-name label's
// vertical centre; the status bar's top and the left edge of its text.
inline constexpr int PANEL_HEIGHT = 200;
inline constexpr int PANEL_LABEL_X = 8, FILE_LABEL_CENTRE_Y = 12;
inline constexpr int STATUS_BAR_TOP = 586, STATUS_TEXT_X = 2;

void SetStatusText();  // the status bar text of this frame, from the player state and the cursor
void DrawPanels();
