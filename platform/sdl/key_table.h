// Physical key positions (SDL scancodes) to the Windows virtual-key codes of a US keyboard that
// the program speaks. Mapping positions rather than symbols keeps the piano layout in place on
// any keyboard layout; the letter printed on a key (SDL's key code) is kept beside it for the
// command letters.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/common/input_state.h"
#include "platform/platform.h"

// A run of keys whose scancodes and key codes both count up one by one.
struct ScancodeKeyRun {
    SDL_Scancode firstScancode;
    int firstKey;
    int count;
};

inline constexpr ScancodeKeyRun SCANCODE_KEY_RUNS[] = {
    {SDL_SCANCODE_A, VK_A, 26},
    {SDL_SCANCODE_1, VK_0 + 1, 9},
    {SDL_SCANCODE_0, VK_0, 1},
    {SDL_SCANCODE_F1, VK_F1, 12},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, 9},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 1},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 1},
    {SDL_SCANCODE_LEFT, VK_LEFT, 1},
    {SDL_SCANCODE_DOWN, VK_DOWN, 1},
    {SDL_SCANCODE_UP, VK_UP, 1},
    {SDL_SCANCODE_RETURN, VK_RETURN, 1},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 1},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 1},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 1},
    {SDL_SCANCODE_SPACE, VK_SPACE, 1},
    {SDL_SCANCODE_TAB, 9, 1},
    {SDL_SCANCODE_KP_MULTIPLY, 106, 1},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 1},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 1},
    {SDL_SCANCODE_KP_PERIOD, 110, 1},
    {SDL_SCANCODE_KP_DIVIDE, 111, 1},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 1},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 1},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 1},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 1},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 1},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 1},
    {SDL_SCANCODE_GRAVE, 192, 1},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 1},
    {SDL_SCANCODE_BACKSLASH, 220, 1},
    {SDL_SCANCODE_NONUSHASH, 220, 1},  // the ISO key beside Enter sits where US has backslash
    {SDL_SCANCODE_RIGHTBRACKET, 221, 1},
    {SDL_SCANCODE_APOSTROPHE, 222, 1},
    {SDL_SCANCODE_NONUSBACKSLASH, 226, 1},  // the ISO key left of Z
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT, 1},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT, 1},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL, 1},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL, 1},
    {SDL_SCANCODE_LALT, VK_LMENU, 1},
    {SDL_SCANCODE_RALT, VK_RMENU, 1},
    {SDL_SCANCODE_LGUI, 91, 1},
    {SDL_SCANCODE_RGUI, 92, 1},
    {SDL_SCANCODE_APPLICATION, 93, 1},
    {SDL_SCANCODE_CAPSLOCK, 20, 1},
    {SDL_SCANCODE_PAUSE, 19, 1},
    {SDL_SCANCODE_PAGEUP, 33, 1},
    {SDL_SCANCODE_PAGEDOWN, 34, 1},
    {SDL_SCANCODE_END, 35, 1},
    {SDL_SCANCODE_HOME, 36, 1},
    {SDL_SCANCODE_PRINTSCREEN, 44, 1},
    {SDL_SCANCODE_INSERT, 45, 1},
    {SDL_SCANCODE_DELETE, 46, 1},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144, 1},
    {SDL_SCANCODE_SCROLLLOCK, 145, 1},
};

constexpr int NO_VIRTUAL_KEY = 0;

// Key code of every scancode; NO_VIRTUAL_KEY for keys the program has no code for.
inline constexpr std::array<uint8_t, SDL_NUM_SCANCODES> KEY_OF_SCANCODE = [] {
    std::array<uint8_t, SDL_NUM_SCANCODES> table{};
    for (const ScancodeKeyRun& run : SCANCODE_KEY_RUNS)
        for (int i = 0; i < run.count; ++i) table[run.firstScancode + i] = static_cast<uint8_t>(run.firstKey + i);
    return table;
}();

inline int VirtualKeyOfScancode(int scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return NO_VIRTUAL_KEY;
    return KEY_OF_SCANCODE[scancode];
}

// The letter the layout prints on a key: SDL's key code where it is a Latin letter; where the
// layout puts none there (Cyrillic, Greek), the letter of the position, as desktop programs do.
inline int PrintedLetter(SDL_Keycode symbol, int key) {
    if (symbol >= SDLK_a && symbol <= SDLK_z) return VK_A + static_cast<int>(symbol - SDLK_a);
    return InputPositionLetter(key);
}
