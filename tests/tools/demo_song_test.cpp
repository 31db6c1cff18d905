// The demo start song: its parts read, it gives song play several interchangeable patterns per
// channel with breaks and order moves that stay inside the song, and writing it never replaces
// a song that is already in the program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "../../tools/demo_song.h"
#include "app/song_image.h"
#include "support/fresh_program.h"

namespace {

namespace fs = std::filesystem;

// Column offsets inside a cell, in the order WriteDemoCell writes them: note, volume, effect,
// value. Effects 8 and 27 and order values 1 and 2 are the numbers that EFFECT_NUMBERS gives
// break, order and its two directions.
constexpr int NOTE = 0, EFFECT = 2, VALUE = 3;
constexpr int PATTERN_BREAK = 8, ORDER = 27;
constexpr int ORDER_UP = 1, ORDER_DOWN = 2;
// The note values of DRUM_NOTES; a note on channel 0 or 1 outside this set would name no hit.
const std::set<int> DRUM_HIT_NOTES = {13, 15, 17, 18, 20, 22, 24, 25};

int Value(int pattern, int channel, int row, int column) { return SongData[CellStart(pattern, channel, row) + column]; }

// Only a note above 0 counts, so a pattern holding nothing but volume or effect cells reads as
// empty.
bool HasNote(int pattern, int channel) {
    for (int row = 0; row < ROW_COUNT; ++row)
        if (Value(pattern, channel, row, NOTE) > 0) return true;
    return false;
}

class DemoSong : public FreshProgram {
protected:
    void SetUp() override {
        FreshProgram::SetUp();
        // An empty string means every cell of DEMO_PARTS was read. MaxPattern, which the tests
        // read, is computed only after the song is composed.
        ASSERT_EQ(ComposeDemoSong(), "");
        ComputeMaxPattern();
    }
};

TEST_F(DemoSong, EveryChannelHasSeveralPatternsWithNotes) {
    for (int channel = 0; channel < ChannelCount; ++channel) {
        // A highest pattern of at least 3 means four or more patterns; the loop then requires a
        // note in each of them, with no gaps.
        EXPECT_GE(MaxPattern[channel], 3) << "channel " << channel;
        for (int pattern = 0; pattern <= MaxPattern[channel]; ++pattern)
            EXPECT_TRUE(HasNote(pattern, channel)) << "channel " << channel << " pattern " << pattern;
    }
    for (int channel = ChannelCount; channel < MaxChannels; ++channel) EXPECT_EQ(MaxPattern[channel], 0);
}

TEST_F(DemoSong, ValuesLieInRangeAndDrumNotesNameHits) {
    for (int index = 0; index < SONG_SIZE; ++index) {
        ASSERT_GE(SongData[index], 0) << index;
        ASSERT_LE(SongData[index], MAX_VALUE) << index;
    }
    // Only channels 0 and 1 are drum channels and only DEMO_PATTERNS patterns hold parts, so the
    // hit check stops there.
    for (int pattern = 0; pattern < DEMO_PATTERNS; ++pattern)
        for (int channel = 0; channel < 2; ++channel)
            for (int row = 0; row < ROW_COUNT; ++row) {
                const int note = Value(pattern, channel, row, NOTE);
                if (note > 0) {
                    EXPECT_TRUE(DRUM_HIT_NOTES.count(note)) << pattern << "/" << channel << "/" << row;
                }
            }
}

// An order move must land on a pattern of the channel's own range, or the channel would fall
// silent (or leave the song) for the rest of the section.
TEST_F(DemoSong, BreaksAndOrdersAreThereAndOrdersStayWithinTheChannelsPatterns) {
    int breaks = 0, orders = 0;
    for (int pattern = 0; pattern < PatternCount; ++pattern)
        for (int channel = 0; channel < ChannelCount; ++channel)
            for (int row = 0; row < ROW_COUNT; ++row) {
                const int effect = Value(pattern, channel, row, EFFECT);
                const int value = Value(pattern, channel, row, VALUE);
                if (effect == PATTERN_BREAK) ++breaks;
                // Effects other than order only count towards breaks here.
                if (effect != ORDER) continue;
                ++orders;
                const std::string where = std::to_string(pattern) + "/" + std::to_string(channel);
                EXPECT_TRUE(value == ORDER_UP || value == ORDER_DOWN) << where;
                // An up move needs a higher pattern within MaxPattern: an up order in pattern 1 of
                // channel 1 passes only if MaxPattern[1] is 2 or more. A down move needs a pattern
                // below, so never pattern 0.
                if (value == ORDER_UP) {
                    EXPECT_LT(pattern, MaxPattern[channel]) << where;
                } else {
                    EXPECT_GT(pattern, 0) << where;
                }
            }
    EXPECT_GE(breaks, 1);
    EXPECT_GE(orders, 2);
}

TEST_F(DemoSong, CellsThatDoNotReadAreRefused) {
    const DemoPart lead{2, 0, ""};
    const DemoPart drums{0, 0, ""};
    struct Case {
        const DemoPart* part;
        const char* cell;
        bool reads;
        std::array<int, 4> values;
    };
    // Both parts are pattern 0, so a cell that reads lands at pattern 0, row 7 of the part's
    // channel. For "7:A-5::up:9" the empty volume gives 0, "up" gives effect 1 and the value is 9.
    // "7:C-4:1:2:3:4" has six fields, one more than a cell has; ":C-4" has no row, so ReadNumber
    // returns -1.
    const Case cases[] = {
        {&lead, "7:C-4:28", true, {13, 28, 0, 0}},
        {&lead, "7:A-4", true, {10, 0, 0, 0}},
        {&lead, "7:A-5::up:9", true, {22, 0, 1, 9}},
        {&lead, "7::31", true, {0, 31, 0, 0}},
        {&lead, "7:::order:2", true, {0, 0, 27, 2}},
        {&drums, "7:snare:12", true, {15, 12, 0, 0}},
        {&drums, "7:::break", true, {0, 0, 8, 0}},
        {&lead, "7:snare", false, {}},  // hit names only on the drum channels
        {&lead, "64:C-4", false, {}},   // no row 64
        {&lead, "7:H-4", false, {}},
        {&lead, "7:G-5", false, {}},  // note 32 cannot stand in a cell
        {&lead, "7:C-4:32", false, {}},
        {&lead, "7:C-4::slide", false, {}},
        {&lead, "7:C-4:1:2:3:4", false, {}},
        {&lead, ":C-4", false, {}},
    };
    for (const Case& c : cases) {
        // Clearing first makes the expected zeros meaningful: a column that this cell does not set
        // must still read 0.
        SongData.fill(0);
        EXPECT_EQ(WriteDemoCell(*c.part, c.cell), c.reads) << c.cell;
        if (!c.reads) continue;
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(Value(0, c.part->channel, 7, column), c.values[column]) << c.cell << " column " << column;
    }
}

TEST_F(DemoSong, IsWrittenIntoAFolderWithoutOneAndLoadsBack) {
    const fs::path program = folder() / "program";
    // The song from SetUp is kept for comparison. SongData is then cleared, so the saved file can
    // only match if WriteDemoSongIfMissing composes the song itself.
    const std::array<int, SONG_SIZE> composed = SongData;
    SongData.fill(0);

    ASSERT_EQ(WriteDemoSongIfMissing(program), DemoSongResult::WRITTEN);
    EXPECT_EQ(fs::current_path(), folder()) << "the working folder is restored";

    // Cleared again so the comparison passes only if LoadSong restores every value. The song is
    // loaded by name from inside the program folder, the same folder the writer changed into.
    SongData.fill(0);
    fs::current_path(program);
    LoadSong(DEMO_SONG_NAME);
    ASSERT_TRUE(LastLoadSucceeded);
    EXPECT_TRUE(SongData == composed);
}

TEST_F(DemoSong, NeverReplacesASongThatIsThere) {
    const fs::path program = folder() / "program";
    ASSERT_EQ(WriteDemoSongIfMissing(program), DemoSongResult::WRITTEN);
    const fs::path song = program / "tunes" / "Temp.png";
    WriteFile(song.string(), "the user's own song");

    // The second call finds the file at the song's path and leaves its bytes alone, even though
    // they are not a picture.
    EXPECT_EQ(WriteDemoSongIfMissing(program), DemoSongResult::KEPT);
    EXPECT_EQ(ReadFile(song.string()), "the user's own song");
}

TEST_F(DemoSong, ReportsAFolderThatCannotBeWritten) {
    const fs::path blocked = folder() / "blocked";
    // A plain file where the folder should be makes creating tunes and changing into it fail. The
    // writer returns before it changes folder, so the working folder is unchanged.
    WriteFile(blocked.string(), "a file where the program folder should be");
    EXPECT_EQ(WriteDemoSongIfMissing(blocked), DemoSongResult::FAILED);
    EXPECT_EQ(fs::current_path(), folder());
}

}  // namespace
