// Immediate-mode screen controls: aligned text, hover boxes and icon buttons.
#pragma once
#include <string>

// The icon strip: ICON_FRAMES frames of ICON_SIZE x ICON_SIZE pixels side by side.
inline constexpr int ICON_SIZE = 32, ICON_FRAMES = 20;

void DrawTextAligned(int x, int y, const std::string& text, double alignX, double alignY);
int HoverBox(int centreX, int centreY, int width, int height);    // draws; 1 when the mouse is inside
int MouseInBox(int centreX, int centreY, int width, int height);  // 1 when the mouse is inside; draws nothing
int IconButton(int x, int y, int frame);                          // 1 when clicked (the click is used up)
