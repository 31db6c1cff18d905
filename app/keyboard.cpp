// Keyboard editing: the pattern keys and the modifiers in every state; while editing, the cursor
// keys and the entry keys of the cursor's column. The presses are taken in the order typed, each
// with the modifiers down at its press.
#include "keyboard.h"

#include "commands.h"
#include "frame_end.h"
#include "keys.h"
#include "panel.h"
#include "row_playback.h"
#include "state.h"
#include "transport.h"

namespace {

// A two-row piano: Z..M the lower octave, Q.. with the digits above it the upper one; comma,
// L, full stop, semicolon and slash repeat 13..17 on the bottom row.
struct NumberKey {
    int number, key, alternative;
};
constexpr int NO_KEY = 0;  // an alternative that is not there
constexpr NumberKey NUMBER_KEYS[] = {
    {1, 'Z', NO_KEY},    {2, 'S', NO_KEY},    {3, 'X', NO_KEY},        {4, 'D', NO_KEY},  {5, 'C', NO_KEY},
    {6, 'V', NO_KEY},    {7, 'G', NO_KEY},    {8, 'B', NO_KEY},        {9, 'H', NO_KEY},  {10, 'N', NO_KEY},
    {11, 'J', NO_KEY},   {12, 'M', NO_KEY},   {13, 'Q', VK_OEM_COMMA}, {14, '2', 'L'},    {15, 'W', VK_OEM_PERIOD},
    {16, '3', VK_OEM_1}, {17, 'E', VK_OEM_2}, {18, 'R', NO_KEY},       {19, '5', NO_KEY}, {20, 'T', NO_KEY},
    {21, '6', NO_KEY},   {22, 'Y', NO_KEY},   {23, '7', NO_KEY},       {24, 'U', NO_KEY}, {25, 'I', NO_KEY},
    {26, '9', NO_KEY},   {27, 'O', NO_KEY},   {28, '0', NO_KEY},       {29, 'P', NO_KEY}, {30, VK_OEM_4, NO_KEY},
};

struct PatternKey {
    int key, step;
};
constexpr PatternKey PATTERN_KEYS[] = {{VK_OEM_PLUS, 1}, {VK_ADD, 1}, {VK_OEM_MINUS, -1}, {VK_SUBTRACT, -1}};

constexpr int LAST_PATTERN = PatternCount - 1;
constexpr int NO_NUMBER = 0;
constexpr int NO_VOLUME = 0;
constexpr int DECIMAL = 10;
constexpr int KEYPAD_DIGITS = DECIMAL;
constexpr int NO_DIGIT = -1;
constexpr int TWO_DIGITS = DECIMAL * DECIMAL;  // a keypad digit keeps the last two decimal digits
constexpr float PREVIEW_LEVEL = DRUM_LEVEL;    // a typed note starts at the top of its envelope

int PatternStepOf(int key) {
    for (const PatternKey& entry : PATTERN_KEYS)
        if (entry.key == key) return entry.step;
    return 0;
}

int NumberOf(int key) {
    for (const NumberKey& entry : NUMBER_KEYS)
        if (entry.key == key || (entry.alternative != NO_KEY && entry.alternative == key)) return entry.number;
    return NO_NUMBER;
}

int KeypadDigitOf(int key) {
    return key >= VK_NUMPAD0 && key < VK_NUMPAD0 + KEYPAD_DIGITS ? key - VK_NUMPAD0 : NO_DIGIT;
}

bool IsCursorKey(int key) { return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT; }

bool IsEntryKey(int key) {
    return key == VK_RETURN || key == VK_BACK || NumberOf(key) != NO_NUMBER || KeypadDigitOf(key) != NO_DIGIT;
}

// Everything that no later stage of the frame owns is the editor's, if only to be dropped.
bool IsEditorPress(const TKeyPress& press) {
    return !IsCommandPress(press) && !IsTransportPress(press) && !IsQuitPress(press);
}

bool Held(int left, int right) { return IsKeyDown(left) || IsKeyDown(right); }

// The platform reports a modifier let go within the frame as held when keys of this frame went
// down under it, so the flags say what was down when this frame's keys were pressed.
void SampleModifiers() {
    CtrlHeld = Held(VK_LCONTROL, VK_RCONTROL) ? 1 : 0;
    ShiftHeld = Held(VK_LSHIFT, VK_RSHIFT) ? 1 : 0;
    CursorStep = CURSOR_STEPS[ShiftHeld][CtrlHeld];
}

void StepPattern(int step) {
    if (step > 0 && EditPattern < LAST_PATTERN) ++EditPattern;
    if (step < 0 && EditPattern > 0) --EditPattern;
}

// Entries go into the pattern the grid showed this frame, not one the pattern keys choose.
void UpdateCursorCell(int shownPattern) {
    CellIndex = CellStart(shownPattern, CursorChannel, CursorRow) + CursorColumn;
}

// Left and Right drop every pending key, so nothing typed after them acts.
void MoveCursor(int key) {
    constexpr int LAST_COLUMN = CURSOR_COLUMNS - 1;
    if (key == VK_UP) CursorRow = (CursorRow + ROW_COUNT - CursorStep) % ROW_COUNT;
    if (key == VK_DOWN) CursorRow = (CursorRow + CursorStep) % ROW_COUNT;
    if (key == VK_LEFT) {
        ClearKeyState();
        if (--CursorColumn < 0) {
            CursorColumn = LAST_COLUMN;
            CursorChannel = (CursorChannel + ChannelCount - 1) % ChannelCount;
        }
    }
    if (key == VK_RIGHT) {
        ClearKeyState();
        if (++CursorColumn > LAST_COLUMN) {
            CursorColumn = NOTE_COLUMN;
            CursorChannel = (CursorChannel + 1) % ChannelCount;
        }
    }
}

// Keypad digits enter from the right; only the last two decimal digits remain.
void ShiftInKeypadDigit(int& value, int key) {
    if (KeypadDigitOf(key) != NO_DIGIT) value = (value * DECIMAL + KeypadDigitOf(key)) % TWO_DIGITS;
}

void KeepInRange(int& value) {
    if (value > MAX_VALUE) value %= DECIMAL;  // the last digit typed stays
}

void EditNoteColumn(int key) {
    if (key == VK_RETURN) EnterNote(0, CUT_VOLUME);
    if (key == VK_BACK) EnterNote(0, NO_VOLUME);
    if (NumberOf(key) != NO_NUMBER) EnterNote(NumberOf(key), FULL_VOLUME);
}

void EditVolumeColumn(int key) {
    int& volume = SongData[CellIndex];
    if (key == VK_RETURN) volume = CUT_VOLUME;
    if (key == VK_BACK) volume = NO_VOLUME;
    if (NumberOf(key) != NO_NUMBER) volume = NumberOf(key);
    ShiftInKeypadDigit(volume, key);
    KeepInRange(volume);
}

void EditEffectColumn(int key) {
    int& effect = SongData[CellIndex];
    int& value = SongData[CellIndex + VALUE_COLUMN - EFFECT_COLUMN];
    if (key == VK_RETURN || key == VK_BACK) effect = value = 0;
    if (NumberOf(key) != NO_NUMBER) effect = NumberOf(key);
    ShiftInKeypadDigit(value, key);
    KeepInRange(value);
}

void (*const COLUMN_EDITORS[])(int key) = {EditNoteColumn, EditVolumeColumn, EditEffectColumn};

// A press made with Ctrl down that is no command does nothing, then or later: Ctrl+Z is no note.
void HandleEditPress(const TKeyPress& press, int shownPattern) {
    if (PatternStepOf(press.key) != 0) {
        StepPattern(PatternStepOf(press.key));
        return;
    }
    if (PlayerState != STATE_EDITING) return;
    CursorStep = CURSOR_STEPS[WithShift(press)][WithCtrl(press)];
    if (IsCursorKey(press.key)) {
        MoveCursor(press.key);
        UpdateCursorCell(shownPattern);
        SetStatusText();
        return;
    }
    if (WithCtrl(press)) return;
    UpdateCursorCell(shownPattern);
    COLUMN_EDITORS[CursorColumn](press.key);
}

}  // namespace

// The status text is set before the entries, so in the effect column it follows the value from
// before this frame's keys; no press of this stage starts or stops playback.
void HandleEditKeys() {
    const int shownPattern = EditPattern;
    if (PlayerState == STATE_EDITING) UpdateCursorCell(shownPattern);
    SetStatusText();
    TKeyPress press;
    while (TakeNextPress(IsEditorPress, press)) HandleEditPress(press, shownPattern);
    SampleModifiers();
}

void EnterNote(int note, int volume) {
    SongData[CellIndex] = note;
    SongData[CellIndex + VOLUME_COLUMN] = volume;
    CursorRow = (CursorRow + CursorStep) % ROW_COUNT;
    ChannelLevel[CursorChannel] = PREVIEW_LEVEL;
    PlayRow(CursorChannel, note, volume, 0, 0);
}

bool EditorKeepsWaiting(const TKeyPress& press) {
    if (!IsCursorKey(press.key) && !IsEntryKey(press.key)) return false;
    if (PlayerState != STATE_EDITING) return IsCursorKey(press.key) || !WithCtrl(press);
    return CursorColumn == NOTE_COLUMN && KeypadDigitOf(press.key) != NO_DIGIT && !WithCtrl(press);
}
