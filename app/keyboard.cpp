// Keyboard editing: the pattern keys and the modifiers in every state; while editing, the cursor
// keys and the entry keys of the cursor's column. Every key is polled once per frame.
#include "keyboard.h"

#include "keys.h"
#include "panel.h"
#include "platform/platform.h"
#include "row_playback.h"
#include "state.h"

namespace {

// A two-row piano: Z..M the lower octave, Q.. with the digits above it the upper one; comma,
// L, full stop, semicolon and slash repeat 13..17 on the bottom row. The alternative is asked
// only when the main key had no press.
struct NumberKey {
    int number, key, alternative;
};
constexpr NumberKey NUMBER_KEYS[] = {
    {1, 'Z', NO_KEY},    {2, 'S', NO_KEY},    {3, 'X', NO_KEY},        {4, 'D', NO_KEY},  {5, 'C', NO_KEY},
    {6, 'V', NO_KEY},    {7, 'G', NO_KEY},    {8, 'B', NO_KEY},        {9, 'H', NO_KEY},  {10, 'N', NO_KEY},
    {11, 'J', NO_KEY},   {12, 'M', NO_KEY},   {13, 'Q', VK_OEM_COMMA}, {14, '2', 'L'},    {15, 'W', VK_OEM_PERIOD},
    {16, '3', VK_OEM_1}, {17, 'E', VK_OEM_2}, {18, 'R', NO_KEY},       {19, '5', NO_KEY}, {20, 'T', NO_KEY},
    {21, '6', NO_KEY},   {22, 'Y', NO_KEY},   {23, '7', NO_KEY},       {24, 'U', NO_KEY}, {25, 'I', NO_KEY},
    {26, '9', NO_KEY},   {27, 'O', NO_KEY},   {28, '0', NO_KEY},       {29, 'P', NO_KEY}, {30, VK_OEM_4, NO_KEY},
};

constexpr int LAST_PATTERN = PatternCount - 1;
constexpr int LAST_COLUMN = EFFECT_COLUMN;
constexpr int CUT_VOLUME = 31;  // silences the channel
constexpr int FULL_VOLUME = 30;
constexpr int NO_VOLUME = 0;
constexpr int DECIMAL = 10;
constexpr int KEYPAD_DIGITS = DECIMAL;
constexpr int TWO_DIGITS = DECIMAL * DECIMAL;  // a keypad digit keeps the last two decimal digits
constexpr float PREVIEW_LEVEL = DrumLevel;     // a typed note starts at the top of its envelope

// Rows a cursor key or an entered note moves, by [Shift][Ctrl].
constexpr int CURSOR_STEPS[2][2] = {{1, 4}, {8, 16}};

bool Held(int left, int right) { return IsKeyDown(left) || IsKeyDown(right); }

void HandlePatternKeys() {
    if (PressedEither(VK_OEM_PLUS, VK_ADD) && EditPattern < LAST_PATTERN) ++EditPattern;
    if (PressedEither(VK_OEM_MINUS, VK_SUBTRACT) && EditPattern > 0) --EditPattern;
}

// The platform reports a modifier let go within the frame as held when keys of this frame went
// down under it, so the flags say what was down when this frame's keys were pressed.
void SampleModifiers() {
    CtrlHeld = Held(VK_LCONTROL, VK_RCONTROL) ? 1 : 0;
    ShiftHeld = Held(VK_LSHIFT, VK_RSHIFT) ? 1 : 0;
    CursorStep = CURSOR_STEPS[ShiftHeld][CtrlHeld];
}

// Left and Right drop every pending key, so nothing else acts in the frame of a column move.
void HandleCursorKeys() {
    if (Pressed(VK_UP)) CursorRow = (CursorRow + RowCount - CursorStep) % RowCount;
    if (Pressed(VK_DOWN)) CursorRow = (CursorRow + CursorStep) % RowCount;
    if (Pressed(VK_LEFT)) {
        ClearKeyState();
        if (--CursorColumn < 0) {
            CursorColumn = LAST_COLUMN;
            CursorChannel = (CursorChannel + ChannelCount - 1) % ChannelCount;
        }
    }
    if (Pressed(VK_RIGHT)) {
        ClearKeyState();
        if (++CursorColumn > LAST_COLUMN) {
            CursorColumn = NOTE_COLUMN;
            CursorChannel = (CursorChannel + 1) % ChannelCount;
        }
    }
}

// Every number key with a press acts, in table order, so the later one wins.
template <typename Action>
void ForEachPressedNumber(Action act) {
    for (const NumberKey& entry : NUMBER_KEYS)
        if (PressedEither(entry.key, entry.alternative)) act(entry.number);
}

// Keypad digits enter from the right, keypad 0 first, so 1 and 3 together give 13.
void ShiftInKeypadDigits(int& value) {
    for (int digit = 0; digit < KEYPAD_DIGITS; ++digit)
        if (Pressed(VK_NUMPAD0 + digit)) value = (value * DECIMAL + digit) % TWO_DIGITS;
}

void KeepInRange(int& value) {
    if (value > MAX_VALUE) value %= DECIMAL;  // the last digit typed stays
}

void EditNoteColumn() {
    if (Pressed(VK_RETURN)) EnterNote(0, CUT_VOLUME);
    if (Pressed(VK_BACK)) EnterNote(0, NO_VOLUME);
    ForEachPressedNumber([](int number) { EnterNote(number, FULL_VOLUME); });
}

void EditVolumeColumn() {
    int& volume = SongData[CellIndex];
    if (Pressed(VK_RETURN)) volume = CUT_VOLUME;
    if (Pressed(VK_BACK)) volume = NO_VOLUME;
    ForEachPressedNumber([&volume](int number) { volume = number; });
    ShiftInKeypadDigits(volume);
    KeepInRange(volume);
}

void EditEffectColumn() {
    int& effect = SongData[CellIndex];
    int& value = SongData[CellIndex + VALUE_COLUMN - EFFECT_COLUMN];
    const auto clear = [&effect, &value] { effect = value = 0; };
    if (Pressed(VK_RETURN)) clear();
    if (Pressed(VK_BACK)) clear();
    ForEachPressedNumber([&effect](int number) { effect = number; });
    ShiftInKeypadDigits(value);
    KeepInRange(value);
}

void (*const COLUMN_EDITORS[])() = {EditNoteColumn, EditVolumeColumn, EditEffectColumn};

}  // namespace

void HandleEditKeys() {
    // Entries go into the pattern the grid showed this frame, not one the pattern keys choose.
    const int shownPattern = EditPattern;
    HandlePatternKeys();
    SampleModifiers();
    if (PlayerState != STATE_EDITING) {
        SetStatusText();
        return;
    }
    HandleCursorKeys();
    CellIndex = CellStart(shownPattern, CursorChannel, CursorRow) + CursorColumn;
    SetStatusText();
    if (CtrlHeld == 1) return;  // Ctrl keys belong to the commands; the presses stay counted
    COLUMN_EDITORS[CursorColumn]();
}

void EnterNote(int note, int volume) {
    SongData[CellIndex] = note;
    SongData[CellIndex + VOLUME_COLUMN] = volume;
    CursorRow = (CursorRow + CursorStep) % RowCount;
    ChannelLevel[CursorChannel] = PREVIEW_LEVEL;
    PlayRow(CursorChannel, note, volume, 0, 0);
}
