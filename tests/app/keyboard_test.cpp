/*
 * Runs the editor's keyboard stage one frame at a time and checks the program's globals
 * afterwards: each Frame taps the listed keys through the headless platform, then calls
 * HandleEditKeys once. The cases cover the pattern keys, the cursor step chosen by the modifiers
 * and how it wraps, note, volume and effect entry into SongData, presses kept through Ctrl or
 * playback, and the status text. Keys that must read as held are pressed with HeadlessKeyDown
 * before the frame. Looping tests reset with ResetProgramState, and most also with HeadlessReset,
 * so keys and song data from one case do not reach the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/keyboard.h"
#include "app/state.h"
#include "support/fresh_program.h"

namespace {

using Keys = std::vector<int>;

class Keyboard : public FreshProgram {
protected:
    // One frame of the keyboard stage, with the given keys pressed (and released) before it.
    static void Frame(const Keys& taps = {}) {
        // Each key is pressed and released before HandleEditKeys runs, so the stage sees a hit for
        // it; held keys come only from HeadlessKeyDown calls in the tests.
        for (int key : taps) HeadlessTapKey(key);
        HandleEditKeys();
    }
    // Returns a reference into SongData at the cursor's cell plus its column, so a test can read
    // or set the value under the cursor; CellStart takes pattern, channel and row in that order.
    static int& CursorValue(int offset = 0) {
        return SongData[CellStart(EditPattern, CursorChannel, CursorRow) + CursorColumn + offset];
    }
};

// ---- Pattern keys --------------------------------------------------------------------------------

struct PatternCase {
    int start;
    Keys keys;
    int expected;
};

// Pattern keys clamp rather than wrap: from 63 a plus stays 63, from 0 a minus stays 0, and plus
// then minus from 63 gives 62 because the plus was clamped first. The same cases must hold while
// editing and in both playback states.
TEST_F(Keyboard, PatternKeysStepWithinZeroTo63InEveryState) {
    const PatternCase cases[] = {
        {5, {VK_OEM_PLUS}, 6},
        {5, {VK_ADD}, 6},
        {5, {VK_OEM_MINUS}, 4},
        {5, {VK_SUBTRACT}, 4},
        {63, {VK_OEM_PLUS}, 63},
        {63, {VK_ADD}, 63},
        {0, {VK_OEM_MINUS}, 0},
        {0, {VK_SUBTRACT}, 0},
        {5, {VK_OEM_PLUS, VK_OEM_MINUS}, 5},
        {63, {VK_OEM_PLUS, VK_OEM_MINUS}, 62},
        {0, {VK_OEM_PLUS, VK_SUBTRACT}, 0},
    };
    for (int state : {STATE_EDITING, STATE_PATTERN, STATE_SONG}) {
        for (const PatternCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "state " << state << " from " << c.start);
            ResetProgramState();
            PlayerState = state;
            EditPattern = c.start;
            Frame(c.keys);
            EXPECT_EQ(EditPattern, c.expected);
        }
    }
}

// Main and keypad plus in one frame raise 10 to 12, and the empty frame after changes nothing, so
// each tap counts once and is not repeated.
TEST_F(Keyboard, MainAndKeypadKeyTogetherStepTwiceInTheirFrame) {
    EditPattern = 10;
    Frame({VK_OEM_PLUS, VK_ADD});
    EXPECT_EQ(EditPattern, 12);
    Frame();
    EXPECT_EQ(EditPattern, 12);
    Frame({VK_OEM_MINUS, VK_SUBTRACT});
    EXPECT_EQ(EditPattern, 10);
}

// ---- Modifiers and the cursor --------------------------------------------------------------------

struct StepCase {
    Keys held;
    int ctrl, shift, step;
};

// The step follows the modifiers held at the frame: none gives 1, Ctrl 4, Shift 8, Ctrl and Shift
// 16, and Alt leaves 1.
TEST_F(Keyboard, ModifiersAreSampledEveryFrameAndSetTheStep) {
    const StepCase cases[] = {
        {{}, 0, 0, 1},          {{VK_LCONTROL}, 1, 0, 4}, {{VK_RCONTROL}, 1, 0, 4},
        {{VK_LSHIFT}, 0, 1, 8}, {{VK_RSHIFT}, 0, 1, 8},   {{VK_LCONTROL, VK_RSHIFT}, 1, 1, 16},
        {{VK_LMENU}, 0, 0, 1},
    };
    for (int state : {STATE_EDITING, STATE_SONG}) {
        for (const StepCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "state " << state << " step " << c.step);
            HeadlessReset();
            ResetProgramState();
            PlayerState = state;
            for (int key : c.held) HeadlessKeyDown(key);
            Frame();
            EXPECT_EQ(CtrlHeld, c.ctrl);
            EXPECT_EQ(ShiftHeld, c.shift);
            EXPECT_EQ(CursorStep, c.step);
        }
    }
}

struct CursorCase {
    int row, channel, column;
    Keys held;
    Keys taps;
    int expectedRow, expectedChannel, expectedColumn;
};

// Rows wrap modulo 64 (60 plus a Shift step of 8 is 68, so row 4; 2 minus a Ctrl step of 4 is -2,
// so row 62), and columns 0 to 2 wrap across channels 0 to 4, so Left from channel 0 column 0
// lands on channel 4 column 2.
TEST_F(Keyboard, CursorKeysWrapRowsColumnsAndChannels) {
    const CursorCase cases[] = {
        {0, 0, 0, {}, {VK_UP}, 63, 0, 0},
        {60, 0, 0, {VK_LSHIFT}, {VK_DOWN}, 4, 0, 0},
        {10, 0, 0, {VK_LCONTROL, VK_LSHIFT}, {VK_DOWN}, 26, 0, 0},
        {2, 0, 0, {VK_RCONTROL}, {VK_UP}, 62, 0, 0},
        {63, 0, 0, {}, {VK_DOWN}, 0, 0, 0},
        {5, 0, 0, {}, {VK_UP, VK_DOWN}, 5, 0, 0},
        {5, 0, 0, {}, {VK_LEFT}, 5, 4, 2},
        {5, 4, 2, {}, {VK_RIGHT}, 5, 0, 0},
        {5, 2, 1, {}, {VK_LEFT}, 5, 2, 0},
        {5, 1, 2, {}, {VK_RIGHT}, 5, 2, 0},
        {5, 2, 0, {}, {VK_LEFT}, 5, 1, 2},
        {5, 2, 1, {}, {VK_LEFT, VK_RIGHT}, 5, 2, 0},  // Left drops the Right press
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from row " << c.row << " channel " << c.channel << " column " << c.column);
        HeadlessReset();
        ResetProgramState();
        CursorRow = c.row;
        CursorChannel = c.channel;
        CursorColumn = c.column;
        for (int key : c.held) HeadlessKeyDown(key);
        Frame(c.taps);
        EXPECT_EQ(CursorRow, c.expectedRow);
        EXPECT_EQ(CursorChannel, c.expectedChannel);
        EXPECT_EQ(CursorColumn, c.expectedColumn);
    }
}

// A key held down over three frames moves the cursor once, so only a new press counts, not the
// held state.
TEST_F(Keyboard, HeldDownKeyMovesOnce) {
    HeadlessKeyDown(VK_DOWN);
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(CursorRow, 1);
}

// After Left or Right, the other presses of that frame are used up: the hit counts of Space,
// Escape and N read 0 afterwards, and Z enters nothing, so SongData stays all zero.
TEST_F(Keyboard, LeftAndRightDropEveryOtherPendingKey) {
    for (int move : {VK_LEFT, VK_RIGHT}) {
        SCOPED_TRACE(move);
        HeadlessReset();
        ResetProgramState();
        CursorColumn = 1;
        Frame({move, 'Z', VK_SPACE, VK_ESCAPE, 'N'});
        EXPECT_EQ(KeyHitCount(VK_SPACE), 0);
        EXPECT_EQ(KeyHitCount(VK_ESCAPE), 0);
        EXPECT_EQ(KeyHitCount('N'), 0);
        for (int value : SongData) ASSERT_EQ(value, 0);
    }
}

// Right moves from column 0 to the volume column while Ctrl stays sampled as 1 with step 4; Z with
// Ctrl enters nothing, and after the release Z enters 1 there without moving the row, so
// CursorValue reads the same cell.
TEST_F(Keyboard, CtrlHeldThroughACursorMoveStillReadsDown) {
    HeadlessKeyDown(VK_LCONTROL);
    Frame({VK_RIGHT});
    EXPECT_EQ(CtrlHeld, 1);
    Frame({'Z'});
    EXPECT_EQ(CtrlHeld, 1);
    EXPECT_EQ(CursorStep, 4);
    EXPECT_EQ(CursorColumn, 1);
    EXPECT_EQ(CursorValue(), 0);  // Ctrl+Z is no entry
    HeadlessKeyUp(VK_LCONTROL);
    Frame({'Z'});
    EXPECT_EQ(CtrlHeld, 0);
    EXPECT_EQ(CursorValue(), 1);
}

// ---- Note entry ----------------------------------------------------------------------------------

struct NumberCase {
    int key;
    int number;
};
// Z to M, with S, D, G, H and J between, give 1 to 12; Q to the VK_OEM_4 key, with digits between,
// give 13 to 30; comma, L, period, VK_OEM_1 and VK_OEM_2 repeat 13 to 17.
const NumberCase NUMBER_KEYS[] = {
    {'Z', 1},           {'S', 2},       {'X', 3},
    {'D', 4},           {'C', 5},       {'V', 6},
    {'G', 7},           {'B', 8},       {'H', 9},
    {'N', 10},          {'J', 11},      {'M', 12},
    {'Q', 13},          {'2', 14},      {'W', 15},
    {'3', 16},          {'E', 17},      {'R', 18},
    {'5', 19},          {'T', 20},      {'6', 21},
    {'Y', 22},          {'7', 23},      {'U', 24},
    {'I', 25},          {'9', 26},      {'O', 27},
    {'0', 28},          {'P', 29},      {VK_OEM_4, 30},
    {VK_OEM_COMMA, 13}, {'L', 14},      {VK_OEM_PERIOD, 15},
    {VK_OEM_1, 16},     {VK_OEM_2, 17},
};

// Each key writes its number to the note, 30 to the volume just after it, and moves one row down,
// the step with no modifier held.
TEST_F(Keyboard, EveryNumberKeyEntersItsNoteAtFullVolumeAndMovesDown) {
    for (const NumberCase& c : NUMBER_KEYS) {
        SCOPED_TRACE(c.number);
        HeadlessReset();
        ResetProgramState();
        CursorRow = 20;
        CursorChannel = 2;
        Frame({c.key});
        const int at = CellStart(0, 2, 20);
        EXPECT_EQ(SongData[at], c.number);
        EXPECT_EQ(SongData[at + 1], 30);
        EXPECT_EQ(CursorRow, 21);
    }
}

TEST_F(Keyboard, UnusedKeysEnterNothing) {
    // Keys missing from NUMBER_KEYS, a keypad digit in the note column and F1 neither enter nor
    // move.
    for (int key : Keys{'1', '4', '8', 'A', 'F', 'K', VK_NUMPAD0 + 5, VK_F1}) {
        SCOPED_TRACE(key);
        HeadlessReset();
        ResetProgramState();
        Frame({key});
        EXPECT_EQ(CursorRow, 0);
        for (int value : SongData) ASSERT_EQ(value, 0);
    }
}

struct EntryCase {
    const char* what;
    int column;
    // frames lists the frames to run, each with its own taps; rowsMoved is how far the cursor must
    // end below row 10.
    int start0, start1;  // the values at CellIndex and CellIndex + 1 before
    std::vector<Keys> frames;
    int expected0, expected1;
    int rowsMoved;
};

// In the note column Enter writes 0 with volume 31 and moves down; in the volume and effect
// columns no key moves the row. A keypad digit appends to the last digit already there (new = last
// digit * 10 + digit), and a result above 31 keeps only the new digit: 3 then 5 gives 35, so 5; 31
// then 5 gives 15. In the effect column, number keys set the effect and keypad digits build the
// value next to it.
TEST_F(Keyboard, EntryKeysOfEachColumn) {
    const EntryCase cases[] = {
        {"Enter cuts the note", 0, 13, 30, {{VK_RETURN}}, 0, 31, 1},
        {"Backspace clears note and volume", 0, 13, 30, {{VK_BACK}}, 0, 0, 1},
        {"two note keys: the first typed here, the next one row down", 0, 0, 0, {{'P', 'Z'}}, 29, 30, 2},
        {"Enter and a note: the cut here, the note one row down", 0, 0, 0, {{VK_RETURN, 'Q'}}, 0, 31, 2},
        {"main and alternative: both in their frame", 0, 0, 0, {{'Q', VK_OEM_COMMA}}, 13, 30, 2},
        {"keypad digits do nothing in the note column", 0, 0, 0, {{VK_NUMPAD0 + 5}}, 0, 0, 0},
        {"volume: Enter", 1, 7, 0, {{VK_RETURN}}, 31, 0, 0},
        {"volume: Backspace", 1, 7, 0, {{VK_BACK}}, 0, 0, 0},
        {"volume: a number key", 1, 7, 0, {{'O'}}, 27, 0, 0},
        {"volume: keypad 3 then 1", 1, 0, 0, {{VK_NUMPAD0 + 3}, {VK_NUMPAD0 + 1}}, 31, 0, 0},
        {"volume: keypad 3 then 5", 1, 0, 0, {{VK_NUMPAD0 + 3}, {VK_NUMPAD0 + 5}}, 5, 0, 0},
        {"volume: keypad 5 then 0", 1, 0, 0, {{VK_NUMPAD0 + 5}, {VK_NUMPAD0 + 0}}, 0, 0, 0},
        {"volume: from 31, keypad 5", 1, 31, 0, {{VK_NUMPAD0 + 5}}, 15, 0, 0},
        {"volume: keypad 3 and 1 in one frame, in the order typed",
         1,
         0,
         0,
         {{VK_NUMPAD0 + 3, VK_NUMPAD0 + 1}},
         31,
         0,
         0},
        {"volume: keypad 1 and 3 in one frame", 1, 0, 0, {{VK_NUMPAD0 + 1, VK_NUMPAD0 + 3}}, 13, 0, 0},
        {"volume: Enter and Backspace", 1, 7, 0, {{VK_RETURN, VK_BACK}}, 0, 0, 0},
        {"volume: Enter, Backspace and a number", 1, 7, 0, {{VK_RETURN, VK_BACK, 'R'}}, 18, 0, 0},
        {"volume: a number, then a keypad digit shifted in", 1, 0, 0, {{'Z', VK_NUMPAD0 + 5}}, 15, 0, 0},
        {"volume: the value column is left alone", 1, 4, 9, {{'Z'}}, 1, 9, 0},
        {"effect: a number key keeps the value", 2, 0, 12, {{'B'}}, 8, 12, 0},
        {"effect: Enter clears both", 2, 8, 12, {{VK_RETURN}}, 0, 0, 0},
        {"effect: Backspace clears both", 2, 8, 12, {{VK_BACK}}, 0, 0, 0},
        {"effect: keypad digits enter the value", 2, 27, 0, {{VK_NUMPAD0 + 1}, {VK_NUMPAD0 + 2}}, 27, 12, 0},
        {"effect: a value past 31 keeps its last digit", 2, 27, 0, {{VK_NUMPAD0 + 4}, {VK_NUMPAD0 + 0}}, 27, 0, 0},
        {"effect: Enter then a number and a digit", 2, 3, 5, {{VK_RETURN, 'X', VK_NUMPAD0 + 7}}, 3, 7, 0},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessReset();
        ResetProgramState();
        CursorRow = 10;
        CursorChannel = 3;
        CursorColumn = c.column;
        // The value next to the cursor's column is seeded too, so each case also shows whether
        // entry leaves it alone.
        const int at = CellStart(0, 3, 10) + c.column;
        SongData[at] = c.start0;
        SongData[at + 1] = c.start1;
        for (const Keys& frame : c.frames) Frame(frame);
        EXPECT_EQ(SongData[at], c.expected0);
        EXPECT_EQ(SongData[at + 1], c.expected1);
        EXPECT_EQ(CursorRow, 10 + c.rowsMoved);
        // No case moves the cursor sideways: entry keeps the column.
        EXPECT_EQ(CursorColumn, c.column);
    }
}

// Q and comma together enter 13 on rows 10 and 11 and leave the cursor on 12; an empty frame after
// moves it no further.
TEST_F(Keyboard, AlternativeKeyPressedWithTheMainKeyActsInTheSameFrame) {
    CursorRow = 10;
    Frame({'Q', VK_OEM_COMMA});
    EXPECT_EQ(CursorRow, 12);
    EXPECT_EQ(SongData[CellStart(0, 0, 10)], 13);
    EXPECT_EQ(SongData[CellStart(0, 0, 11)], 13);
    Frame();
    EXPECT_EQ(CursorRow, 12);
}

// Calling EnterNote directly: row 62 plus step 8 is 70, which wraps to 6; CellIndex stays on the
// written cell, and channel 4 gets a voice at rate 1.0, the NoteRatio of note 13.
TEST_F(Keyboard, EnterNoteWritesTheCellMovesAndSounds) {
    CursorRow = 62;
    CursorChannel = 4;
    CursorStep = 8;
    CellIndex = CellStart(0, 4, 62);
    EnterNote(13, 30);
    EXPECT_EQ(SongData[CellIndex], 13);
    EXPECT_EQ(SongData[CellIndex + 1], 30);
    EXPECT_EQ(CursorRow, 6);
    EXPECT_EQ(CellIndex, CellStart(0, 4, 62));  // not recomputed
    // The note played through the row trigger: a melodic voice at the note's rate.
    EXPECT_NE(ChannelVoice[4], nullptr);
    EXPECT_EQ(ChannelRate[4], 1.0f);
}

TEST_F(Keyboard, TypedDrumNoteStartsAtTheDrumLevel) {
    CellIndex = CellStart(0, 0, 0);
    ChannelLevel[0] = 0.0f;
    EnterNote(0, 0);  // starts no sound, but the level was set before the row trigger's step
    EXPECT_EQ(ChannelLevel[0], 3.9000001f);
}

// With Shift held, Z enters 1 on row 60 and then moves 8 rows, 68 wrapping to 4.
TEST_F(Keyboard, ShiftMovesAnEnteredNoteEightRows) {
    HeadlessKeyDown(VK_RSHIFT);
    CursorRow = 60;
    Frame({'Z'});
    EXPECT_EQ(CursorRow, 4);
    EXPECT_EQ(SongData[CellStart(0, 0, 60)], 1);
}

// Plus and Z in one frame put the note into pattern 3, the one at the frame's start, while
// EditPattern becomes 4; CellIndex stays in pattern 3, so the cell is chosen before the pattern
// keys act.
TEST_F(Keyboard, EntryGoesIntoThePatternShownThisFrame) {
    EditPattern = 3;
    Frame({VK_OEM_PLUS, 'Z'});
    EXPECT_EQ(EditPattern, 4);
    EXPECT_EQ(SongData[CellStart(3, 0, 0)], 1);
    EXPECT_EQ(SongData[CellStart(4, 0, 0)], 0);
    EXPECT_EQ(CellIndex, CellStart(3, 0, 0));
}

// Down in the same frame acts before CellIndex is computed: row 5 becomes 6, and pattern 2,
// channel 1, column 2 give 8192 + 512 + 48 + 2 = 8754, with 4096 ints per pattern, 512 per channel
// and 8 per row.
TEST_F(Keyboard, CellIndexFollowsTheCursorKeysOfThisFrame) {
    EditPattern = 2;
    CursorRow = 5;
    CursorChannel = 1;
    CursorColumn = 2;
    Frame({VK_DOWN});
    EXPECT_EQ(CellIndex, 2 * 4096 + 1 * 512 + 6 * 8 + 2);
}

// ---- Ctrl and playback keep the presses -----------------------------------------------------------

TEST_F(Keyboard, KeysPressedWithCtrlNeverEnterAnything) {
    CursorRow = 10;
    HeadlessKeyDown(VK_LCONTROL);
    // With Ctrl held none of these presses act, and none is kept: after the release, an empty
    // frame and a frame in the volume column still leave row 10 and SongData all zero.
    Frame({'Z', 'Q', 'Y', VK_RETURN, VK_NUMPAD0 + 4});
    EXPECT_EQ(CursorRow, 10);
    HeadlessKeyUp(VK_LCONTROL);
    Frame();
    CursorColumn = 1;  // as if moved by a click: no kept press waits for the volume column
    Frame();
    EXPECT_EQ(CursorRow, 10);
    for (int value : SongData) ASSERT_EQ(value, 0);
    Frame({'Z'});
    EXPECT_EQ(SongData[CellStart(0, 0, 10) + 1], 1);  // without Ctrl the keys enter again
}

// During playback nothing moves or is written; the first editing frame then replays the presses in
// the order typed, so Q writes 13 on row 10 and moves to 11, and then Down moves to 12.
TEST_F(Keyboard, KeysPressedDuringPlaybackActWhenItStops) {
    for (int state : {STATE_PATTERN, STATE_SONG}) {
        SCOPED_TRACE(state);
        HeadlessReset();
        ResetProgramState();
        PlayerState = state;
        CursorRow = 10;
        Frame({'Q', VK_DOWN});
        EXPECT_EQ(CursorRow, 10);
        EXPECT_EQ(SongData[CellStart(0, 0, 10)], 0);
        PlayerState = STATE_EDITING;
        Frame();
        EXPECT_EQ(SongData[CellStart(0, 0, 10)], 13);  // in the order typed: the note, then Down
        EXPECT_EQ(CursorRow, 12);
    }
}

// A keypad digit typed in the note column does nothing there but is kept; once the column is set
// to volume directly, the next frame enters the 7.
TEST_F(Keyboard, KeypadDigitInTheNoteColumnWaitsForAClickIntoTheVolume) {
    Frame({VK_NUMPAD0 + 7});
    CursorColumn = 1;
    Frame();
    EXPECT_EQ(CursorValue(), 7);
}

// Right reaching the volume column drops the kept digit, as Left and Right drop the other pending
// presses of their frame.
TEST_F(Keyboard, KeypadDigitIsDroppedWhenRightReachesTheVolume) {
    Frame({VK_NUMPAD0 + 7});
    Frame({VK_RIGHT});
    EXPECT_EQ(CursorColumn, 1);
    Frame();
    EXPECT_EQ(CursorValue(), 0);
}

// ---- Status text ---------------------------------------------------------------------------------

TEST_F(Keyboard, StatusTextIsSetBeforeTheEntryKeys) {
    CursorColumn = 2;
    Frame({'B'});
    EXPECT_EQ(CursorValue(), 8);
    EXPECT_EQ(StatusText, "Effect (Keyboard = effect, Numpad = value)");
    Frame();
    EXPECT_EQ(StatusText, " 8 [b] - Pattern Break");
    HeadlessKeyDown(VK_LCONTROL);
    Frame({VK_RIGHT});
    EXPECT_EQ(StatusText, "Note");
    PlayerState = STATE_PATTERN;
    Frame();
    EXPECT_EQ(StatusText, "Playing Pattern");
    PlayerState = STATE_SONG;
    Frame();
    EXPECT_EQ(StatusText, "Playing Song");
}

}  // namespace
