/*
 * Tests ProgramStateInRange, the per-frame check of the program's globals. A fresh program and the
 * top and bottom edge of each range must pass. One stray write per checked item must fail,
 * including a stray in a cell that playback or the cursor reads first. Cells that nothing reads
 * first are left unchecked. Each out-of-range case starts from ResetProgramState, so only its own
 * write decides the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/state.h"
#include "support/fresh_program.h"

namespace {

using State = FreshProgram;

TEST_F(State, AFreshProgramAndItsEdgesAreInRange) {
    EXPECT_TRUE(ProgramStateInRange());
    CursorRow = 63;
    CursorChannel = 4;
    CursorColumn = 2;
    CursorStep = 16;
    EditPattern = 63;
    PlayerState = STATE_SONG;
    ChannelPattern[4] = 63;
    CurrentRow = 63;
    TempoSetting = 320;
    ChannelLevel[0] = 4.0f;
    ChannelVolume[0] = 1.0f;
    // With the cursor on pattern 63, channel 4, row 63, this cell is one of those checked, and 31
    // passes where a cursor cell value of 32 is caught below.
    SongData[CellStart(63, 4, 63) + 7] = 31;
    EXPECT_TRUE(ProgramStateInRange());
    // Tempo 5 is accepted as the low end; 0 and the off-step 96 are caught below.
    TempoSetting = 5;
    EXPECT_TRUE(ProgramStateInRange());
}

// One named stray write; the name goes to SCOPED_TRACE, so a failing case reports which item
// slipped through.
struct OutOfRangeCase {
    const char* what;
    std::function<void()> stray;
};

TEST_F(State, EveryCheckedItemOutOfItsRangeIsCaught) {
    const OutOfRangeCase cases[] = {
        {"cursor row above 63", [] { CursorRow = 64; }},
        {"cursor row below 0", [] { CursorRow = -1; }},
        {"cursor channel 5", [] { CursorChannel = 5; }},
        {"cursor channel below 0", [] { CursorChannel = -1; }},
        {"cursor column 3", [] { CursorColumn = 3; }},
        {"cursor column below 0", [] { CursorColumn = -1; }},
        {"cursor step 2", [] { CursorStep = 2; }},
        {"cursor step 0", [] { CursorStep = 0; }},
        {"edit pattern 64", [] { EditPattern = 64; }},
        {"edit pattern below 0", [] { EditPattern = -1; }},
        {"player state 3", [] { PlayerState = 3; }},
        {"player state below 0", [] { PlayerState = -1; }},
        {"tempo setting 0", [] { TempoSetting = 0; }},
        {"tempo setting 325", [] { TempoSetting = 325; }},
        {"tempo setting off its step", [] { TempoSetting = 96; }},
        {"current row 64", [] { CurrentRow = 64; }},
        {"current row below 0", [] { CurrentRow = -1; }},
        {"channel pattern 64 in song play",
         [] {
             // Song play is set together with the stray pattern; the below-0 case that follows is
             // caught while editing.
             PlayerState = STATE_SONG;
             ChannelPattern[1] = 64;
         }},
        {"channel pattern below 0 while editing", [] { ChannelPattern[2] = -3; }},
        {"level above a drum hit's", [] { ChannelLevel[3] = 4.5f; }},
        {"level below 0", [] { ChannelLevel[0] = -0.1f; }},
        {"level not a number", [] { ChannelLevel[4] = std::nanf(""); }},
        {"volume above 1", [] { ChannelVolume[2] = 1.5f; }},
        {"volume infinite", [] { ChannelVolume[1] = INFINITY; }},
        {"cursor cell value 32",
         [] {
             CursorRow = 9;
             SongData[CellStart(0, 0, 9) + 1] = 32;
         }},
        {"cursor cell kept column below 0", [] { SongData[CellStart(0, 0, 0) + 6] = -1; }},
        {"cursor cell in the edited pattern",
         [] {
             // Once the edit pattern is 7 and the channel 3, CellStart(7, 3, 0) is the cursor
             // cell, so its first value is read.
             EditPattern = 7;
             CursorChannel = 3;
             SongData[CellStart(7, 3, 0)] = 40;
         }},
        {"played row of the edited pattern",
         [] {
             // In pattern play the row at CurrentRow of the edited pattern is read on each
             // channel, here channel 4 at row 5 of pattern 2.
             PlayerState = STATE_PATTERN;
             EditPattern = 2;
             CurrentRow = 5;
             SongData[CellStart(2, 4, 5) + 3] = 99;
         }},
        {"played row of a channel's own pattern in song play",
         [] {
             // In song play each channel reads its own ChannelPattern at CurrentRow, so row 17 of
             // pattern 40 on channel 2 is checked.
             PlayerState = STATE_SONG;
             ChannelPattern[2] = 40;
             CurrentRow = 17;
             SongData[CellStart(40, 2, 17)] = 33;
         }},
    };
    for (const OutOfRangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting and asserting before each stray keeps an earlier case's write from deciding
        // this case's result.
        ResetProgramState();
        ASSERT_TRUE(ProgramStateInRange());
        c.stray();
        EXPECT_FALSE(ProgramStateInRange());
    }
}

// Only the cells read first are checked each frame; a stray value elsewhere is left to the code
// that reads it.
TEST_F(State, CellsAwayFromTheCursorAndThePlayedRowsAreNotRead) {
    SongData[CellStart(0, 0, 1)] = 40;  // a row below the cursor
    SongData[CellStart(5, 0, 0)] = 40;  // another pattern
    SongData[CellStart(0, 6, 0)] = 40;  // a kept channel
    // Each write lies outside the cursor cell and outside the rows played from the reset state, so
    // none of them is read by the check.
    EXPECT_TRUE(ProgramStateInRange());
}

}  // namespace
