// Reading the editor screen back in tests: colours as 0x00RRGGBB words, the set of ink colours
// in a rectangle, and whether a text drawn by the program lands on the same pixels as the same
// text drawn directly at a known place.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"

constexpr uint32_t Rgb(int red, int green, int blue) {
    return (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
}

// The colours in [left, left + width) x [top, top + height) other than the given backgrounds.
inline std::set<uint32_t> InkColours(int left, int top, int width, int height, const std::set<uint32_t>& backgrounds) {
    std::set<uint32_t> colours;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (!backgrounds.count(HeadlessPixel(x, y))) colours.insert(HeadlessPixel(x, y));
    return colours;
}

// The framebuffer's rectangle as 1 for ink (not the background) and 0 for background.
inline std::vector<int> InkMask(int left, int top, int width, int height, const std::set<uint32_t>& backgrounds) {
    std::vector<int> mask;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) mask.push_back(backgrounds.count(HeadlessPixel(x, y)) ? 0 : 1);
    return mask;
}

// The ink mask that the text alone leaves when drawn at (x, y) on black, in the same rectangle.
// It starts a frame of its own, so it is called after the frame under test has been read.
inline std::vector<int> ReferenceTextMask(const std::string& text, double x, double y, int left, int top, int width,
                                          int height) {
    Cls();
    SetColor(255, 255, 255);
    SetAlpha(1.0);
    DrawString(text, x, y);
    HeadlessRasterize();
    return InkMask(left, top, width, height, {Rgb(0, 0, 0)});
}

inline int InkCount(const std::vector<int>& mask) {
    int count = 0;
    for (int ink : mask) count += ink;
    return count;
}
