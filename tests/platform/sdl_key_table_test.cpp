// The key positions of the real platform: every physical key the program reads gives the US
// virtual-key code the program expects, whatever the keyboard layout.
#include <gtest/gtest.h>

#include <map>

#include "platform/sdl/key_table.h"

namespace {

struct KeyCase {
    SDL_Scancode scancode;
    int key;
};

// Written out key by key, apart from the table under test, so a slip in a run shows here.
constexpr KeyCase PROGRAM_KEYS[] = {
    {SDL_SCANCODE_A, 65},
    {SDL_SCANCODE_B, 66},
    {SDL_SCANCODE_M, 77},
    {SDL_SCANCODE_Q, 81},
    {SDL_SCANCODE_Z, 90},
    {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_1, 49},
    {SDL_SCANCODE_5, 53},
    {SDL_SCANCODE_9, 57},
    {SDL_SCANCODE_F1, 112},
    {SDL_SCANCODE_F4, 115},
    {SDL_SCANCODE_F5, 116},
    {SDL_SCANCODE_F12, 123},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_1, 97},
    {SDL_SCANCODE_KP_9, 105},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_LSHIFT, 160},
    {SDL_SCANCODE_RSHIFT, 161},
    {SDL_SCANCODE_LCTRL, 162},
    {SDL_SCANCODE_RCTRL, 163},
    {SDL_SCANCODE_LALT, 164},
    {SDL_SCANCODE_RALT, 165},
};

TEST(SdlKeyTable, EveryKeyOfTheProgramGivesItsUsCode) {
    for (const KeyCase& c : PROGRAM_KEYS)
        EXPECT_EQ(VirtualKeyOfScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
}

TEST(SdlKeyTable, KeysWithoutACodeAndCodesOutsideTheTableGiveNone) {
    EXPECT_EQ(VirtualKeyOfScancode(SDL_SCANCODE_UNKNOWN), NO_VIRTUAL_KEY);
    EXPECT_EQ(VirtualKeyOfScancode(SDL_SCANCODE_F13), NO_VIRTUAL_KEY);
    EXPECT_EQ(VirtualKeyOfScancode(SDL_SCANCODE_AUDIOPLAY), NO_VIRTUAL_KEY);
    EXPECT_EQ(VirtualKeyOfScancode(-1), NO_VIRTUAL_KEY);
    EXPECT_EQ(VirtualKeyOfScancode(SDL_NUM_SCANCODES), NO_VIRTUAL_KEY);
}

// Two positions share a code only where a keyboard has two keys for one thing.
TEST(SdlKeyTable, NoTwoKeysShareACodeExceptEnterAndTheIsoBackslash) {
    std::map<int, int> positionsOfCode;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
        if (VirtualKeyOfScancode(scancode) != NO_VIRTUAL_KEY) ++positionsOfCode[VirtualKeyOfScancode(scancode)];
    for (const auto& [code, positions] : positionsOfCode) {
        const int expected = (code == VK_RETURN || code == 220) ? 2 : 1;
        EXPECT_EQ(positions, expected) << "code " << code;
    }
}

// The command letters follow the layout's printed letter; without a Latin letter there, the
// position's letter; keys off the letters have none.
TEST(SdlKeyTable, PrintedLetterFollowsTheLayoutAndFallsBackToThePosition) {
    const struct {
        const char* layout;
        SDL_Keycode symbol;
        int key, letter;
    } cases[] = {
        {"US Q", SDLK_q, 'Q', 'Q'},
        {"AZERTY A on the Q position", SDLK_a, 'Q', 'A'},
        {"AZERTY Z on the W position", SDLK_z, 'W', 'Z'},
        {"AZERTY W on the Z position", SDLK_w, 'Z', 'W'},
        {"QWERTZ Z on the Y position", SDLK_z, 'Y', 'Z'},
        {"Cyrillic on the S position", 0x044B, 'S', 'S'},
        {"Greek on the N position", 0x03BD, 'N', 'N'},
        {"AZERTY M on the semicolon position", SDLK_m, VK_OEM_1, 'M'},
        {"a digit", SDLK_1, '1', NO_LETTER},
        {"AZERTY's ampersand on the 1 position", SDLK_AMPERSAND, '1', NO_LETTER},
        {"F4", SDLK_F4, VK_F4, NO_LETTER},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintedLetter(c.symbol, c.key), c.letter) << c.layout;
}

}  // namespace
