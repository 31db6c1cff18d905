/*
 * Drives PlayRow, one channel's step for one pattern row, and checks the per-channel arrays it
 * leaves: voice handle, level, volume and rate. SetUp writes every instrument file and loads a
 * set, so channels have samples. PlayRow takes channel, note, volume, effect and value, and an
 * all-zero row only advances the fade. The level counts down each row, and once it is below 1 it
 * scales the channel's volume. Mute, early entry, song-play transposition and pitch effects change
 * how a row starts or bends a voice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/instruments.h"
#include "app/row_playback.h"
#include "app/state.h"
#include "app/wav_files.h"
#include "support/fresh_program.h"

namespace {

// LEAD is channel 2; 13 is the note shown as C-4, 30 the full volume value and 31 the cut.
constexpr int LEAD = 2;
constexpr int NOTE_C4 = 13;
constexpr int FULL = 30;
constexpr int CUT = 31;

class RowPlayback : public FreshProgram {
protected:
    void SetUp() override {
        FreshProgram::SetUp();
        WriteAllInstruments();
        LoadInstruments(4, 3, 3, 4);  // channel 0 plays kit 2, channel 1 kit 1
    }
    static void Empty(int channel) { PlayRow(channel, 0, 0, 0, 0); }
};

// Levels and volumes are given as stored, to nine digits where the stored value needs them.
TEST_F(RowPlayback, AMelodicNoteFadesRowByRow) {
    struct Row {
        float level, volume;
    };
    // The level starts at 1.4 and falls 0.1 a row. The volume stays 1 until the level drops below
    // 1, then each row multiplies it by the new level: row 6 gives 0.9 × 0.8 = 0.72, row 7 gives
    // 0.72 × 0.7 = 0.504. The level reaches 0 on row 14.
    const Row rows[] = {
        {1.39999998f, 1.0f},
        {1.29999995f, 1.0f},
        {1.19999993f, 1.0f},
        {1.0999999f, 1.0f},
        {0.99999988f, 0.99999988f},
        {0.89999986f, 0.89999974f},
        {0.799999833f, 0.71999961f},
        {0.699999809f, 0.50399959f},
        {0.599999785f, 0.30239964f},
        {0.499999791f, 0.15119976f},
        {0.399999797f, 0.0604798719f},
        {0.299999803f, 0.01814395f},
        {0.199999809f, 0.00362878665f},
        {0.0999998078f, 0.000362877967f},
        {0.0f, 0.0f},
    };
    PlayRow(LEAD, NOTE_C4, FULL, 0, 0);
    ASSERT_TRUE(ChannelVoice[LEAD]);
    for (int row = 0; row < static_cast<int>(std::size(rows)); ++row) {
        if (row > 0) Empty(LEAD);
        EXPECT_EQ(ChannelLevel[LEAD], rows[row].level) << "row " << row;
        EXPECT_EQ(ChannelVolume[LEAD], rows[row].volume) << "row " << row;
    }
    EXPECT_TRUE(ChannelVoice[LEAD]);  // a faded loop runs on silently
    EXPECT_EQ(ChannelRate[LEAD], 1.0f);
}

TEST_F(RowPlayback, BackChannelsStartAtThreeQuarters) {
    for (int channel : {3, 4}) {
        // Channels 3 and 4 get the same 1.4 level as a lead note but start at volume 0.75.
        PlayRow(channel, NOTE_C4, FULL, 0, 0);
        EXPECT_EQ(ChannelVolume[channel], 0.75f) << channel;
        EXPECT_EQ(ChannelLevel[channel], 1.39999998f) << channel;
    }
}

// A drum hit with volume value 0 starts the level at 3.9 and keeps the volume last set. After 29
// rows the level is still just above 1, so the volume is still 0.5. Row 30 brings it to 0.9 and
// scales the volume to 0.45. Ten more rows reach 0.
TEST_F(RowPlayback, ADrumHitHoldsItsLevelThroughRow29) {
    ChannelVolume[0] = 0.5f;  // the volume last set on the channel, scaled once the level is below 1
    PlayRow(0, NOTE_C4, 0, 0, 0);
    ASSERT_TRUE(ChannelVoice[0]);
    EXPECT_EQ(ChannelRate[0], 1.0f);
    EXPECT_EQ(ChannelLevel[0], 3.9000001f);
    for (int row = 1; row <= 29; ++row) Empty(0);
    EXPECT_EQ(ChannelLevel[0], 1.0000017f);
    EXPECT_EQ(ChannelVolume[0], 0.5f);
    Empty(0);
    EXPECT_EQ(ChannelLevel[0], 0.900001645f);
    EXPECT_EQ(ChannelVolume[0], static_cast<float>(0.5 * 0.900001645f));
    for (int row = 31; row <= 40; ++row) Empty(0);
    EXPECT_EQ(ChannelLevel[0], 0.0f);
    EXPECT_EQ(ChannelVolume[0], 0.0f);
}

TEST_F(RowPlayback, AKeyboardDrumHitFadesLikeANote) {
    ChannelLevel[1] = 4.0f;
    // Channel 1 with a volume value takes a note's 1.4 level and volume 1, replacing the 4.0 left
    // there.
    PlayRow(1, NOTE_C4, FULL, 0, 0);
    EXPECT_EQ(ChannelLevel[1], 1.39999998f);
    EXPECT_EQ(ChannelVolume[1], 1.0f);
}

TEST_F(RowPlayback, AMutedVoiceFadesWithinFourteenRows) {
    PlayRow(LEAD, NOTE_C4, FULL, 0, 0);
    ChannelMuted[LEAD] = 1;
    ChannelLevel[LEAD] = 4.0f;
    // While muted, the level falls 0.3 a row, from 4.0 to 1.0 in ten rows, and the row's note,
    // volume and effect are ignored, so the rate stays 1 despite effect 1. Four more rows take it
    // to 0, multiplying the volume each row.
    for (int call = 1; call <= 10; ++call) PlayRow(LEAD, NOTE_C4, FULL, 1, 31);  // notes, volumes, effects all unheard
    EXPECT_EQ(ChannelLevel[LEAD], 1.00000012f);
    EXPECT_EQ(ChannelVolume[LEAD], 1.0f);
    EXPECT_EQ(ChannelRate[LEAD], 1.0f);
    float volume = 1.0f;
    for (float level : {0.700000107f, 0.400000095f, 0.100000098f, 0.0f}) {
        Empty(LEAD);
        volume = static_cast<float>(static_cast<double>(volume) * level);
        EXPECT_EQ(ChannelLevel[LEAD], level);
        EXPECT_EQ(ChannelVolume[LEAD], volume);
    }
    EXPECT_EQ(ChannelVolume[LEAD], 0.0f);
    EXPECT_TRUE(ChannelVoice[LEAD]);  // muting never stops a voice
}

TEST_F(RowPlayback, APreviewOnAMutedChannelStartsNothing) {
    ChannelMuted[LEAD] = 1;
    ChannelLevel[LEAD] = 4.0f;
    // The level still falls 0.3, from 4.0 to 3.7, but no voice starts and the rate stays 0.
    PlayRow(LEAD, NOTE_C4, FULL, 0, 0);
    EXPECT_FALSE(ChannelVoice[LEAD]);
    EXPECT_EQ(ChannelLevel[LEAD], 3.70000005f);
    EXPECT_EQ(ChannelRate[LEAD], 0.0f);
}

// The conditions under which a muted channel comes in over the last rows of a section.
struct EarlyEntryCase {
    const char* name;
    int playerState, repeatsLeft, row, earlyEntry, nextMuted;
    bool plays;
};
const EarlyEntryCase EARLY_ENTRY_CASES[] = {
    {"all hold", STATE_SONG, 1, 56, 1, 0, true},
    {"last row", STATE_SONG, 1, 63, 1, 0, true},
    {"muted next section", STATE_SONG, 1, 56, 1, 1, false},
    {"no early entry", STATE_SONG, 1, 56, 0, 0, false},
    {"row 55", STATE_SONG, 1, 55, 1, 0, false},
    {"not the last pass", STATE_SONG, 2, 56, 1, 0, false},
    {"pattern play", STATE_PATTERN, 1, 56, 1, 0, false},
};

// An entry needs song play, RepeatsLeft 1, a row of 56 or later, EarlyEntry set and NextMuted
// clear; each failing case breaks one condition. The channel stays muted either way.
TEST_F(RowPlayback, EarlyEntryNeedsAllFiveConditions) {
    for (const EarlyEntryCase& c : EARLY_ENTRY_CASES) {
        SCOPED_TRACE(c.name);
        // The voice is dropped so one started in an earlier case cannot pass for this case's
        // entry.
        ChannelVoice[LEAD].reset();
        PlayerState = c.playerState;
        RepeatsLeft = c.repeatsLeft;
        CurrentRow = c.row;
        ChordQueue = "q";
        ChannelMuted[LEAD] = 1;
        EarlyEntry[LEAD] = c.earlyEntry;
        NextMuted[LEAD] = c.nextMuted;
        ChannelRate[LEAD] = 0.0f;
        PlayRow(LEAD, NOTE_C4, FULL, 0, 0);
        EXPECT_EQ(static_cast<bool>(ChannelVoice[LEAD]), c.plays);
        EXPECT_EQ(ChannelRate[LEAD], c.plays ? 1.0f : 0.0f);
        EXPECT_EQ(ChannelMuted[LEAD], 1);
    }
}

// An early entry starts its level at 1.2 rather than 1.4, then falls 0.3 a row to 0 after four
// rows.
TEST_F(RowPlayback, AnEarlyEntryFadesByThreeTenthsARow) {
    PlayerState = STATE_SONG;
    RepeatsLeft = 1;
    CurrentRow = 56;
    ChordQueue = "q";
    ChannelMuted[LEAD] = 1;
    EarlyEntry[LEAD] = 1;
    PlayRow(LEAD, NOTE_C4, FULL, 0, 0);
    EXPECT_EQ(ChannelLevel[LEAD], 1.19999993f);
    EXPECT_EQ(ChannelVolume[LEAD], 1.0f);
    Empty(LEAD);
    EXPECT_EQ(ChannelLevel[LEAD], 0.899999917f);
    EXPECT_EQ(ChannelVolume[LEAD], 0.899999917f);
    Empty(LEAD);
    EXPECT_EQ(ChannelLevel[LEAD], 0.599999905f);
    Empty(LEAD);
    EXPECT_EQ(ChannelLevel[LEAD], 0.299999893f);
    Empty(LEAD);
    EXPECT_EQ(ChannelLevel[LEAD], 0.0f);
    EXPECT_EQ(ChannelVolume[LEAD], 0.0f);
}

TEST_F(RowPlayback, TheCutSilencesAtOnce) {
    PlayRow(LEAD, NOTE_C4, FULL, 0, 0);
    // The cut zeroes the volume at once, but a live voice keeps its 1.4 level.
    PlayRow(LEAD, 0, CUT, 0, 0);
    EXPECT_EQ(ChannelVolume[LEAD], 0.0f);
    EXPECT_EQ(ChannelLevel[LEAD], 1.39999998f);
    EXPECT_TRUE(ChannelVoice[LEAD]);

    // On a muted channel no voice takes the value: the level drops and the envelope sends 0.
    PlayRow(3, NOTE_C4, FULL, 0, 0);
    ChannelMuted[3] = 1;
    PlayRow(3, 0, CUT, 0, 0);
    EXPECT_EQ(ChannelLevel[3], 0.0f);
    EXPECT_EQ(ChannelVolume[3], 0.0f);

    // Also with no voice at all.
    ChannelLevel[4] = 3.0f;
    PlayRow(4, 0, CUT, 0, 0);
    EXPECT_EQ(ChannelLevel[4], 0.0f);
}

TEST_F(RowPlayback, VolumeValuesSetTheVoiceAndReArmTheLevel) {
    struct Case {
        int channel, volume;
        float sent;
    };
    // The sent values fit (value − 1) / 29 on channels 0 to 2, times 0.75 on channels 3 and 4. For
    // example, 16 gives 15/29 ≈ 0.5172, or ≈ 0.3879 on a back channel; 1 gives 0; 30 gives 1 or
    // 0.75. The volume is set to 0.25 beforehand so a value left untouched would show, and each
    // value also re-arms the level to 1.4.
    const Case cases[] = {
        {0, 16, 0.517241359f}, {1, 16, 0.517241359f}, {2, 16, 0.517241359f}, {3, 16, 0.387931019f},
        {4, 16, 0.387931019f}, {0, 1, 0.0f},          {2, 1, 0.0f},          {4, 1, 0.0f},
        {2, 30, 1.0f},         {3, 30, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " volume " << c.volume);
        PlayRow(c.channel, NOTE_C4, 0, 0, 0);  // a voice to take the value
        ChannelVolume[c.channel] = 0.25f;
        PlayRow(c.channel, 0, c.volume, 0, 0);
        EXPECT_EQ(ChannelVolume[c.channel], c.sent);
        EXPECT_EQ(ChannelLevel[c.channel], 1.39999998f);
    }
}

TEST_F(RowPlayback, VolumeZeroLeavesTheVolumeLastSet) {
    PlayRow(LEAD, NOTE_C4, 16, 0, 0);
    Empty(LEAD);
    PlayRow(LEAD, NOTE_C4, 0, 0, 0);
    for (int row = 1; row <= 3; ++row) Empty(LEAD);
    EXPECT_EQ(ChannelVolume[LEAD], 0.517241359f);
    Empty(LEAD);
    EXPECT_EQ(ChannelVolume[LEAD], 0.517241299f);
}

TEST_F(RowPlayback, ADrumNoteWithoutAHitStopsThePreviousOne) {
    for (int volume : {0, 1, 16, 30, 31}) {
        SCOPED_TRACE(volume);
        PlayRow(0, NOTE_C4, 0, 0, 0);
        ASSERT_TRUE(ChannelVoice[0]);
        // Note 12 is not a hit on channel 0: the earlier voice stops, the rate resets to 1 and the
        // level goes to 3.9, or to 0 when the volume is the cut.
        PlayRow(0, 12, volume, 0, 0);
        EXPECT_FALSE(ChannelVoice[0]);
        EXPECT_EQ(ChannelRate[0], 1.0f);
        EXPECT_EQ(ChannelLevel[0], volume == CUT ? 0.0f : 3.9000001f);
    }
}

TEST_F(RowPlayback, EveryWhiteKeyFromC4ToC5PlaysItsHit) {
    // On channel 1 only these eight notes start a voice, and each PlayRow replaces the last
    // result.
    const int hitNotes[] = {13, 15, 17, 18, 20, 22, 24, 25};
    for (int note = 1; note <= 31; ++note) {
        PlayRow(1, note, 0, 0, 0);
        const bool hit = std::find(std::begin(hitNotes), std::end(hitNotes), note) != std::end(hitNotes);
        EXPECT_EQ(static_cast<bool>(ChannelVoice[1]), hit) << "note " << note;
    }
}

TEST_F(RowPlayback, MissingSamplesAreSilentWithoutError) {
    // With these two slots emptied, drum note 15 still plays, but note 13 stops it and leaves no
    // voice, though the level is re-armed as for a hit. The lead keeps a handle and its rate
    // bends, yet after rendering the mixer has no active voice.
    SampleBank[DrumSlot(InstrumentVariant[1], 1)].reset();
    SampleBank[MelodicSlot(2, InstrumentVariant[3])].reset();
    PlayRow(0, 15, 0, 0, 0);
    ASSERT_TRUE(ChannelVoice[0]);
    PlayRow(0, NOTE_C4, FULL, 0, 0);
    EXPECT_FALSE(ChannelVoice[0]);
    EXPECT_EQ(ChannelRate[0], 1.0f);
    EXPECT_EQ(ChannelLevel[0], 3.9000001f);

    PlayRow(LEAD, NOTE_C4, FULL, 1, 9);
    EXPECT_TRUE(ChannelVoice[LEAD]);  // a prepared channel that plays nothing
    EXPECT_EQ(ChannelRate[LEAD], 1.04999995f);
    HeadlessRenderAudio(4800);
    EXPECT_EQ(HeadlessActiveVoices(), 0);
}

TEST_F(RowPlayback, PitchEffectsFormedInDoubleAndBoundedEachByItsOwnLimit) {
    struct Case {
        const char* name;
        float start;
        int effect, value;
        float rate;
    };
    // Effect 1 moves the rate up and effect 2 down, by value/180, so 31 gives ±0.17222. Upward
    // effects stop at 4.0, effect 4 at a floor of 0.25, and effect 1 raises a rate of 0 to 0.1.
    // Effect 2 has no ceiling, so 8.47 stays. Effects 8, 27 and 5 leave the rate alone.
    const Case cases[] = {
        {"up 31", 1.0f, 1, 31, 1.17222226f},
        {"up fast 31 from 3", 3.0f, 3, 31, 4.0f},
        {"down fast 31 from 1", 1.0f, 4, 31, 0.25f},
        {"down 31", 1.0f, 2, 31, 0.827777803f},
        {"up 0 above the ceiling", 8.47268867f, 1, 0, 4.0f},
        {"down 0 above the ceiling", 8.47268867f, 2, 0, 8.47268867f},
        {"down fast 0 below the floor", 0.0f, 4, 0, 0.25f},
        {"up from 0", 0.0f, 1, 18, 0.1f},
        {"up fast below the floor", 0.1f, 3, 0, 0.1f},
        {"break", 1.5f, 8, 3, 1.5f},
        {"order", 1.5f, 27, 1, 1.5f},
        {"other", 1.5f, 5, 31, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayRow(LEAD, NOTE_C4, FULL, 0, 0);
        ChannelRate[LEAD] = c.start;
        PlayRow(LEAD, 0, 0, c.effect, c.value);
        EXPECT_EQ(ChannelRate[LEAD], c.rate);
    }
}

TEST_F(RowPlayback, ARunOfPitchUpBendsStepByStep) {
    PlayRow(LEAD, NOTE_C4, FULL, 1, 9);
    EXPECT_EQ(ChannelRate[LEAD], 1.04999995f);
    // Each row of effect 1 with value 9 adds 0.05, and float sums drift to 1.24999976. A new note
    // resets the rate to 1.
    for (float rate : {1.0999999f, 1.14999986f, 1.19999981f, 1.24999976f}) {
        PlayRow(LEAD, 0, 0, 1, 9);
        EXPECT_EQ(ChannelRate[LEAD], rate);
    }
    PlayRow(LEAD, NOTE_C4, 0, 0, 0);
    EXPECT_EQ(ChannelRate[LEAD], 1.0f);
    PlayRow(0, NOTE_C4, 0, 3, 15);
    EXPECT_EQ(ChannelRate[0], 2.0f);  // bends the drum hit too
    PlayRow(0, 15, 0, 0, 0);
    EXPECT_EQ(ChannelRate[0], 1.0f);
}

TEST_F(RowPlayback, PitchEffectsOnAMutedChannelChangeNothing) {
    PlayRow(LEAD, NOTE_C4, FULL, 0, 0);
    ChannelMuted[LEAD] = 1;
    // Effect 3 at 31 would raise the rate, but on a muted channel it stays at 1.
    PlayRow(LEAD, 0, 0, 3, 31);
    EXPECT_EQ(ChannelRate[LEAD], 1.0f);
}

TEST_F(RowPlayback, SongPlayTransposesByTheFirstChordLetter) {
    struct Case {
        int playerState;
        const char* queue;
        int note;
        float transpose, rate;
    };
    // In song play the first chord letter sets Transpose, and a C-4 plays at exactly that rate;
    // other states use 1. An empty queue or a leading space gives 0 and rate 0. Note 31 under ']'
    // reaches 8.47, past the 4.0 ceiling, and note 1 under 'z' gives 0.25, half of 0.5.
    const Case cases[] = {
        {STATE_SONG, "JJ", NOTE_C4, 0.891f, 0.890999973f},
        {STATE_PATTERN, "JJ", NOTE_C4, 1.0f, 1.0f},
        {STATE_EDITING, "JJ", NOTE_C4, 1.0f, 1.0f},
        {STATE_SONG, "]", 31, 2.996f, 8.47268867f},
        {STATE_SONG, "z", 1, 0.5f, 0.25f},
        {STATE_SONG, "", NOTE_C4, 0.0f, 0.0f},
        {STATE_SONG, " wer", NOTE_C4, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.playerState << " queue '" << c.queue << "'");
        PlayerState = c.playerState;
        ChordQueue = c.queue;
        PlayRow(LEAD, c.note, FULL, 0, 0);
        EXPECT_EQ(Transpose, c.transpose);
        EXPECT_EQ(ChannelRate[LEAD], c.rate);
    }
}

TEST_F(RowPlayback, AHighNoteUnderAHighChordIsBoundOnlyByAnUpwardEffect) {
    PlayerState = STATE_SONG;
    ChordQueue = "]";
    PlayRow(LEAD, 31, FULL, 0, 0);
    EXPECT_EQ(ChannelRate[LEAD], 8.47268867f);
    // Only effect 1 clamps the rate to 4.0; effect 2 with value 0 leaves 8.47.
    PlayRow(LEAD, 31, FULL, 1, 0);
    EXPECT_EQ(ChannelRate[LEAD], 4.0f);
    PlayRow(LEAD, 31, FULL, 2, 0);
    EXPECT_EQ(ChannelRate[LEAD], 8.47268867f);
}

// The two drum channels sit left and right of the middle.
TEST_F(RowPlayback, DrumChannelsArePannedApart) {
    // Plays a hit and sums absolute values of the rendered samples, even indices as left and odd
    // as right. Stopping the channels and rendering again keeps one channel's tail out of the next
    // measurement.
    auto loudness = [](int channel) {
        PlayRow(channel, NOTE_C4, 0, 0, 0);
        const std::vector<float> sound = HeadlessRenderAudio(2400);
        double left = 0, right = 0;
        for (size_t i = 0; i + 1 < sound.size(); i += 2) {
            left += std::fabs(sound[i]);
            right += std::fabs(sound[i + 1]);
        }
        StopAllChannels();
        HeadlessRenderAudio(4800);
        return std::pair<double, double>{left, right};
    };
    const auto [left0, right0] = loudness(0);
    const auto [left1, right1] = loudness(1);
    EXPECT_GT(left0, 0.0);
    // The 1.2 factor asks for at least 20% more on the panned side.
    EXPECT_GT(left0, right0 * 1.2);
    EXPECT_GT(right1, left1 * 1.2);
}

}  // namespace
