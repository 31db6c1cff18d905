#include "canvas.h"

#include "platform/platform.h"

bool CanvasFrameChanged() { return true; }
void CanvasRasterize(uint32_t*, int) {}
void CanvasMarkShown() {}
void CanvasReset() {}
void SetBlend(int) {}
void Cls() {}
void SetColor(int, int, int) {}
void CurrentColor(int& red, int& green, int& blue) { red = green = blue = 255; }
void SetAlpha(double) {}
void DrawRect(double, double, double, double) {}
void DrawString(const std::string&, double, double) {}
int StringWidth(const std::string& text) { return 8 * static_cast<int>(text.size()); }
int StringHeight(const std::string&) { return 16; }
void DrawImageFrame(const TImage*, double, double, int) {}
