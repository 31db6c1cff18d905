// The frame's drawing, recorded as commands by the drawing operations of platform.h (Cls,
// SetColor, SetAlpha, DrawRect, DrawString, DrawImageFrame, ...) and rasterized on demand into an
// 800 x 600 framebuffer. Both platforms draw through this one code, so the headless pixels are
// the pixels a user sees.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// True when the commands recorded since the last Cls differ from those of the frame last marked
// shown (or when no frame has been shown yet).
bool CanvasFrameChanged();
// Draws the recorded frame into pixels: SCREEN_WIDTH x SCREEN_HEIGHT words 0x00RRGGBB, row by
// row, with the given row pitch in words. Everything is clipped to the canvas.
void CanvasRasterize(uint32_t* pixels, int pitchWords);
// Remembers the recorded frame as the one on screen, for CanvasFrameChanged.
void CanvasMarkShown();
// Forgets the drawing state and the recorded frames (colour white, opacity 1, blending off).
void CanvasReset();
