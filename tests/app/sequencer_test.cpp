/*
 * Drives PlayerTick on the headless clock and checks the sequencer's shared globals after each
 * call. The cases cover when a row falls due, how NextRowTime moves on and saturates, catching up
 * one row per call after a hold-up, pattern breaks, Order moves, the wrap after row 63, and an
 * hour of song play. Each test sets the globals it needs (Tempo, NextRowTime, CurrentRow,
 * RepeatsLeft), sets the clock, and then reads ChannelRate, ChannelPattern, CurrentRow, CursorRow
 * and SectionNumber. FreshProgram resets the program before each test, and the fixture starts in
 * pattern play.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "app/arrangement.h"
#include "app/note_tables.h"
#include "app/sequencer.h"
#include "app/song_image.h"
#include "app/state.h"
#include "support/fresh_program.h"
#include "support/song_cells.h"

namespace {

// The channel most cases write notes into and read ChannelRate or ChannelPattern back from.
constexpr int LEAD = 2;

class Sequencer : public FreshProgram {
protected:
    void SetUp() override {
        FreshProgram::SetUp();
        PlayerState = STATE_PATTERN;
        ChordQueue = std::string(1, 'q');  // song play at the chord of factor 1.0
    }
    // One call of the clock; gives whether it played a row.
    static bool TickPlayed() {
        // A played row either moves CurrentRow or reschedules NextRowTime. Checking both still
        // catches a row at tempo 0, where NextRowTime is INT_MIN both before and after the call.
        const int row = CurrentRow, dueTime = NextRowTime;
        PlayerTick();
        return CurrentRow != row || NextRowTime != dueTime;
    }
};

// A due time equal to the clock is not yet due. At clock 1001 row 0 plays, and the next due time
// is 1000 + 8000/95 = 1084.21, truncated to 1084.
TEST_F(Sequencer, ARowIsDueOnlyOnceTheClockIsPastItsTime) {
    WriteCell(0, LEAD, 0, 17, 30, 0, 0);
    NextRowTime = 1000;
    HeadlessSetClock(1000);
    EXPECT_FALSE(TickPlayed());
    EXPECT_FALSE(ChannelVoice[LEAD]);
    EXPECT_EQ(NextRowTime, 1000);
    HeadlessSetClock(1001);
    EXPECT_TRUE(TickPlayed());
    EXPECT_EQ(ChannelRate[LEAD], NoteRatio(17));
    EXPECT_EQ(CurrentRow, 1);
    EXPECT_EQ(CursorRow, 1);
    EXPECT_EQ(NextRowTime, 1084);
}

TEST_F(Sequencer, DueTimesMoveOnFromThePreviousDueTime) {
    struct Case {
        const char* name;
        int tempo, start, clock;
        std::vector<int> dueTimes;
    };
    // The whole sum is truncated toward zero. For example, -1000 + 84.21 = -915.79 gives -915, so
    // below zero each step is 85. Past the top, INT_MAX - 10 + 84.21 is out of range and gives
    // INT_MIN, and INT_MIN + 84.21 then truncates to INT_MIN + 85. At tempo -10 the step is -800:
    // INT_MIN + 1000 - 800 = INT_MIN + 200, and the next step falls below the range and stays at
    // INT_MIN.
    const Case cases[] = {
        {"tempo 95", 95, 1000, 2000000, {1084, 1168, 1252}},
        {"tempo 5", 5, 0, 2000000, {1600, 3200, 4800}},
        {"tempo 320", 320, 0, 2000000, {25, 50, 75}},
        {"tempo 335", 335, 0, 2000000, {23, 46, 69}},
        {"below zero rounds each step up", 95, -1000, 2000000, {-915, -830, -745}},
        {"tempo 0", 0, 1000, 2000000, {INT_MIN, INT_MIN, INT_MIN}},
        {"tempo -5", -5, 1000, 2000000, {-600, -2200, -3800}},
        {"tempo -10 at the bottom", -10, INT_MIN + 1000, 2000000, {INT_MIN + 200, INT_MIN, INT_MIN}},
        {"past the top of the range", 95, INT_MAX - 10, INT_MAX, {INT_MIN, INT_MIN + 85, INT_MIN + 170}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tempo = c.tempo;
        NextRowTime = c.start;
        // A clock far past every listed due time means each call must play exactly one row, never
        // zero or several.
        HeadlessSetClock(c.clock);
        for (int dueTime : c.dueTimes) {
            EXPECT_TRUE(TickPlayed());
            EXPECT_EQ(NextRowTime, dueTime);
        }
    }
}

// INT_MIN is always before the clock, so every call plays, but only one row. Seventy calls carry
// CurrentRow round through row 0 again.
TEST_F(Sequencer, TempoZeroPlaysOneRowPerCall) {
    Tempo = 0;
    NextRowTime = 5000;
    HeadlessSetClock(5001);
    for (int call = 1; call <= 70; ++call) {
        EXPECT_TRUE(TickPlayed());
        EXPECT_EQ(NextRowTime, INT_MIN);
        EXPECT_EQ(CurrentRow, call % ROW_COUNT);
    }
}

TEST_F(Sequencer, AHoldUpIsCaughtUpOneRowPerCallInOrder) {
    Tempo = 95;
    // Each row gets its own note, so ChannelRate shows which row a call played.
    for (int row = 0; row < ROW_COUNT; ++row) WriteCell(0, LEAD, row, row % 30 + 1, 30, 0, 0);
    NextRowTime = 1000;
    HeadlessSetClock(1001);
    ASSERT_TRUE(TickPlayed());
    // The clock is now 2001 while row 1 was due at 1084.
    HeadlessAdvanceClock(1000);  // the frame loop held up for a second
    int expectedRow = 1;
    int catchUpCalls = 0;
    // Each call moves the due time by 84.21 ms and the clock by 16 ms, closing the gap by about 68
    // ms. After 14 calls the due time is 1000 + 84.21 × 15 = 2263 and the clock is 2001 + 224 =
    // 2225, so the loop ends there.
    while (NextRowTime < ClockMillis()) {
        const int played = CurrentRow;
        ASSERT_TRUE(TickPlayed());
        EXPECT_EQ(played, expectedRow);
        EXPECT_EQ(ChannelRate[LEAD], NoteRatio(played % 30 + 1));
        expectedRow = (expectedRow + 1) % ROW_COUNT;
        ++catchUpCalls;
        HeadlessAdvanceClock(16);
    }
    EXPECT_GE(catchUpCalls, 12);
    EXPECT_LE(catchUpCalls, 16);
    EXPECT_FALSE(TickPlayed());
    EXPECT_EQ(CurrentRow, expectedRow);
}

TEST_F(Sequencer, APatternBreakEndsThePassAfterItsRow) {
    for (int row : {10, 63}) {
        SCOPED_TRACE(row);
        // These arrays are cleared so the row-63 pass starts without the row-10 pass's notes or
        // voices.
        SongData.fill(0);
        ChannelVoice.fill(nullptr);
        ChannelRate.fill(0.0f);
        // The break's value 5 is never used as the next row: both passes continue at row 0.
        WriteCell(0, 0, row, 0, 0, EFFECT_PATTERN_BREAK, 5);
        for (int channel = 1; channel < ChannelCount; ++channel) {
            WriteCell(0, channel, 10, 15, 30, 0, 0);
            WriteCell(0, channel, 63, 20, 30, 0, 0);
        }
        SectionNumber = 0;
        RepeatsLeft = 0;
        CurrentRow = row;
        NextRowTime = 0;
        HeadlessSetClock(1);
        ASSERT_TRUE(TickPlayed());
        // The break ends the pass only after its own row has played; channels from 2 up are
        // checked for that row's note.
        for (int channel = 2; channel < ChannelCount; ++channel)
            EXPECT_EQ(ChannelRate[channel], NoteRatio(row == 10 ? 15 : 20)) << channel;
        EXPECT_EQ(CurrentRow, 0);
        EXPECT_EQ(CursorRow, 0);
        // At row 63 the break and the natural wrap together still end the pass once, leaving
        // SectionNumber at 1, not 2.
        EXPECT_EQ(SectionNumber, 1);  // EndOfPass ran: the pass end before any song starts a section
    }
}

// In pattern play the row is read from EditPattern. Changing EditPattern between rows makes row 1
// come from pattern 4. The second clock of 100 is past the due time of 84.
TEST_F(Sequencer, PatternPlayFollowsTheEditedPattern) {
    WriteCell(3, LEAD, 0, 15, 30, EFFECT_ORDER, 1);
    WriteCell(4, LEAD, 1, 20, 30, 0, 0);
    EditPattern = 3;
    RepeatsLeft = 3;
    NextRowTime = 0;
    HeadlessSetClock(1);
    ASSERT_TRUE(TickPlayed());
    EXPECT_EQ(ChannelRate[LEAD], NoteRatio(15));
    EXPECT_EQ(ChannelPattern[LEAD], 0);  // Order does nothing in pattern play
    EditPattern = 4;
    HeadlessSetClock(100);
    ASSERT_TRUE(TickPlayed());
    EXPECT_EQ(ChannelRate[LEAD], NoteRatio(20));
}

// Value 1 moves up when RepeatsLeft is odd and value 2 moves down when it is even. Other values
// never move, and the pattern is held within 0 to 63.
TEST_F(Sequencer, OrderMovesAChannelByTheParityOfThePass) {
    struct Case {
        const char* name;
        int pattern, value, repeatsLeft, movedTo;
    };
    const Case cases[] = {
        {"up on an odd pass", 5, 1, 3, 6},
        {"up on the last pass", 5, 1, 1, 6},
        {"not up on an even pass", 5, 1, 4, 5},
        {"down on an even pass", 5, 2, 2, 4},
        {"not down on an odd pass", 5, 2, 3, 5},
        {"value 3 never", 5, 3, 3, 5},
        {"value 0 never", 5, 0, 4, 5},
        {"held at the last pattern", 63, 1, 3, 63},
        {"held at the first pattern", 0, 2, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongData.fill(0);
        PlayerState = STATE_SONG;
        // Each pattern's row 0 carries note pattern % 30 + 1, so ChannelRate identifies which
        // pattern's cell was played.
        for (int pattern = 0; pattern < PatternCount; ++pattern)
            WriteCell(pattern, LEAD, 0, pattern % 30 + 1, 30, 0, 0);
        WriteCell(c.pattern, LEAD, 0, c.pattern % 30 + 1, 30, EFFECT_ORDER, c.value);
        // The cell moved to is not tested for Order again in the same row.
        if (c.movedTo != c.pattern) WriteCell(c.movedTo, LEAD, 0, c.movedTo % 30 + 1, 30, EFFECT_ORDER, c.value);
        ChannelPattern[LEAD] = c.pattern;
        RepeatsLeft = c.repeatsLeft;
        CurrentRow = 0;
        NextRowTime = 0;
        HeadlessSetClock(1);
        ASSERT_TRUE(TickPlayed());
        EXPECT_EQ(ChannelPattern[LEAD], c.movedTo);
        // The cell of the pattern moved to is the one heard in that same row.
        EXPECT_EQ(ChannelRate[LEAD], NoteRatio(c.movedTo % 30 + 1));
    }
}

// The first call plays row 62 and puts the cursor on 63. The second plays row 63, then wraps both
// rows to 0 and starts section 1.
TEST_F(Sequencer, AfterRow63TheCursorAndTheRowAreBackAtZero) {
    CurrentRow = 62;
    NextRowTime = 0;
    HeadlessSetClock(10000);
    ASSERT_TRUE(TickPlayed());
    EXPECT_EQ(CursorRow, 63);
    EXPECT_EQ(SectionNumber, 0);
    ASSERT_TRUE(TickPlayed());
    EXPECT_EQ(CurrentRow, 0);
    EXPECT_EQ(CursorRow, 0);
    EXPECT_EQ(SectionNumber, 1);
}

// An hour of song play on the virtual clock, over a song full of Order cells and breaks.
TEST_F(Sequencer, AnHourOfSongPlayKeepsEveryChannelInTheSong) {
    for (int pattern = 0; pattern < PatternCount; ++pattern)
        for (int channel = 0; channel < ChannelCount; ++channel)
            for (int row = 0; row < ROW_COUNT; row += 4) {
                // Rows 0 and 32 carry Order value 1, rows 16 and 48 carry value 2, and row 40 of
                // every third pattern carries a break. Every other fourth row carries effect 1
                // with value 3.
                const int effect =
                    row % 16 == 0 ? EFFECT_ORDER : (row == 40 && pattern % 3 == 0 ? EFFECT_PATTERN_BREAK : 1);
                const int value = effect == EFFECT_ORDER ? (row / 16) % 2 + 1 : 3;
                WriteCell(pattern, channel, row, (pattern + row) % 31 + 1, row % 31, effect, value);
            }
    ComputeMaxPattern();
    ChordList[0] = "wer";
    ChordList[1] = "q";
    ChordList[2] = "zx";
    ChordCount = 3;
    PlayerState = STATE_SONG;
    HeadlessSetClock(777);
    StartSong(777, 95);
    // 8000 / 95 = 84 ms, so an hour is 3600000 / 84 = 42857 calls.
    const int rowPeriod = 8000 / 95;
    const int rowsInAnHour = 3600 * 1000 / rowPeriod;
    int rows = 0, outside = 0, sectionsSeen = 0, lastSection = -1;
    bool reachedTop = false, reachedBottom = false;
    HeadlessAdvanceClock(101);
    for (int call = 0; call < rowsInAnHour + 100; ++call) {
        if (TickPlayed()) ++rows;
        for (int channel = 0; channel < ChannelCount; ++channel) {
            const int pattern = ChannelPattern[channel];
            if (pattern < 0 || pattern >= PatternCount) ++outside;
            reachedTop |= pattern == PatternCount - 1;
            reachedBottom |= pattern == 0;
        }
        if (SectionNumber != lastSection) {
            ++sectionsSeen;
            lastSection = SectionNumber;
        }
        EXPECT_GE(RepeatsLeft, 1);
        EXPECT_LE(RepeatsLeft, 4);
        // Each call advances the clock by 85 ms, more than the real 84.21 ms period, so the clock
        // never falls behind and rows can reach at least one per call.
        HeadlessAdvanceClock(rowPeriod + 1);
        // Audio is rendered every 256 calls, so mixing runs alongside the sequencer as it changes
        // patterns.
        if (call % 256 == 0) HeadlessRenderAudio(16);
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GE(rows, rowsInAnHour);
    EXPECT_TRUE(reachedTop);
    EXPECT_TRUE(reachedBottom);
    EXPECT_GT(sectionsSeen, 100);
}

}  // namespace
