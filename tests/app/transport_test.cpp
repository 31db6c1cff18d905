/*
 * Tests the transport stage. Space, F5, the modifiers and two icons move PlayerState between
 * editing, pattern play and song play. The tests also cover what a start sets up (row, next row
 * time, tempo, seed, the scratch image and MaxPattern) and what stopping and the edit-mode fade
 * leave behind. Each frame is driven through the headless key, mouse and clock calls on a
 * FreshProgram, then HandleTransport is run once.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/file_size_limit.h"
#include "app/instruments.h"
#include "app/log_lines.h"
#include "app/row_playback.h"
#include "app/song_image.h"
#include "app/state.h"
#include "app/transport.h"
#include "app/wav_files.h"
#include "support/fresh_program.h"

namespace fs = std::filesystem;

namespace {

// Index into iconY in RunTransport; NO_ICON's entry is never used as a position because a frame
// without a click moves the mouse elsewhere.
enum Icon { NO_ICON, PATTERN_ICON, SONG_ICON };

// The defaults make an idle frame, so RunTransport({}) presses nothing and clicks nothing.
struct Frame {
    bool space = false, f5 = false, ctrl = false, shift = false;
    Icon click = NO_ICON;
};

// One frame's input as the transport stage sees it: presses since the last frame, each made with
// the modifiers of the frame down, and a click sampled at the end of the previous frame.
void RunTransport(const Frame& frame) {
    // Modifiers go down before the taps, so the taps are made with them held. They are released
    // after the taps, so the next frame starts with none held.
    if (frame.ctrl) HeadlessKeyDown(VK_LCONTROL);
    if (frame.shift) HeadlessKeyDown(VK_RSHIFT);
    if (frame.space) HeadlessTapKey(VK_SPACE);
    if (frame.f5) HeadlessTapKey(VK_F5);
    HeadlessKeyUp(VK_LCONTROL);
    HeadlessKeyUp(VK_RSHIFT);
    // Both icons sit at x 636 with these y values; a frame without a click parks the mouse at
    // (400, 300), away from them.
    const int iconY[] = {0, 32, 72};
    HeadlessMouseMove(frame.click == NO_ICON ? 400 : 636, frame.click == NO_ICON ? 300 : iconY[frame.click]);
    // The click is set directly, as if sampled at the end of the previous frame.
    LeftClick = frame.click == NO_ICON ? 0 : 1;
    HandleTransport();
}

class Transport : public FreshProgram {};

TEST_F(Transport, KeysAndIconsMoveThePlayerState) {
    struct Case {
        const char* name;
        int from;
        Frame frame;
        int to;
    };
    // Presses in one frame act in order, and the key acts before the click. Space then F5 from
    // editing starts pattern play and then stops it. Space and the song icon from pattern play
    // stop it and then start a song.
    const Case cases[] = {
        {"Space", STATE_EDITING, {.space = true}, STATE_PATTERN},
        {"Ctrl+Space", STATE_EDITING, {.space = true, .ctrl = true}, STATE_SONG},
        {"Ctrl+Shift+Space", STATE_EDITING, {.space = true, .ctrl = true, .shift = true}, STATE_SONG},
        {"Shift+Space", STATE_EDITING, {.space = true, .shift = true}, STATE_EDITING},
        {"F5", STATE_EDITING, {.f5 = true}, STATE_SONG},
        {"Shift+F5", STATE_EDITING, {.f5 = true, .shift = true}, STATE_SONG},
        {"Ctrl+F5", STATE_EDITING, {.f5 = true, .ctrl = true}, STATE_SONG},
        {"Space and F5: each press acts, in order", STATE_EDITING, {.space = true, .f5 = true}, STATE_EDITING},
        {"pattern icon", STATE_EDITING, {.click = PATTERN_ICON}, STATE_PATTERN},
        {"song icon", STATE_EDITING, {.click = SONG_ICON}, STATE_SONG},
        {"Space and the pattern icon", STATE_EDITING, {.space = true, .click = PATTERN_ICON}, STATE_EDITING},
        {"nothing", STATE_EDITING, {}, STATE_EDITING},
        {"Space stops pattern play", STATE_PATTERN, {.space = true}, STATE_EDITING},
        {"Ctrl+Space stops pattern play", STATE_PATTERN, {.space = true, .ctrl = true}, STATE_EDITING},
        {"Shift+Space stops pattern play", STATE_PATTERN, {.space = true, .shift = true}, STATE_EDITING},
        {"Shift+F5 stops pattern play", STATE_PATTERN, {.f5 = true, .shift = true}, STATE_EDITING},
        {"Space stops pattern play, then F5 starts a song", STATE_PATTERN, {.space = true, .f5 = true}, STATE_SONG},
        {"song icon stops pattern play", STATE_PATTERN, {.click = SONG_ICON}, STATE_EDITING},
        {"pattern icon stops pattern play", STATE_PATTERN, {.click = PATTERN_ICON}, STATE_EDITING},
        {"Space stops pattern play, the song icon starts a song",
         STATE_PATTERN,
         {.space = true, .click = SONG_ICON},
         STATE_SONG},
        {"nothing keeps pattern play", STATE_PATTERN, {}, STATE_PATTERN},
        {"Space stops song play", STATE_SONG, {.space = true}, STATE_EDITING},
        {"Ctrl+Space stops song play", STATE_SONG, {.space = true, .ctrl = true}, STATE_EDITING},
        {"F5 stops song play", STATE_SONG, {.f5 = true}, STATE_EDITING},
        {"Ctrl+F5 stops song play", STATE_SONG, {.f5 = true, .ctrl = true}, STATE_EDITING},
        {"pattern icon stops song play", STATE_SONG, {.click = PATTERN_ICON}, STATE_EDITING},
        {"song icon stops song play", STATE_SONG, {.click = SONG_ICON}, STATE_EDITING},
        {"nothing keeps song play", STATE_SONG, {}, STATE_SONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // StopPlayback returns each case to editing before the start call sets its own starting
        // state.
        StopPlayback();
        if (c.from == STATE_PATTERN) StartPatternPlay();
        if (c.from == STATE_SONG) StartSongPlay();
        ASSERT_EQ(PlayerState, c.from);
        RunTransport(c.frame);
        EXPECT_EQ(PlayerState, c.to);
        // A click on an icon is used up, so later controls never see it.
        EXPECT_EQ(LeftClick, 0);
        // A second idle frame must not replay any press, so the state stays put.
        RunTransport({});  // the presses were used up
        EXPECT_EQ(PlayerState, c.to);
    }
}

// A click away from both icons is left set for the controls handled later in the frame.
TEST_F(Transport, AnUnusedClickReachesLaterControls) {
    HeadlessMouseMove(100, 100);
    LeftClick = 1;
    HandleTransport();
    EXPECT_EQ(LeftClick, 1);
    EXPECT_EQ(PlayerState, STATE_EDITING);
}

TEST_F(Transport, PatternPlayStartsAtTheCursorRow) {
    HeadlessSetClock(2500);
    CursorRow = 37;
    RunTransport({.space = true});
    EXPECT_EQ(PlayerState, STATE_PATTERN);
    EXPECT_EQ(CurrentRow, 37);
    // The first row is due 100 after the start: a clock of 2500 gives 2600.
    EXPECT_EQ(NextRowTime, 2600);
}

TEST_F(Transport, TheFirstSongAfterStartUpPlaysTenSlower) {
    LoadInstruments(4, 3, 3, 4);
    HeadlessSetClock(4242);
    RunTransport({.f5 = true});
    EXPECT_EQ(PlayerState, STATE_SONG);
    // A panel setting of 95 gives a Tempo of 85, ten below. The song seed is the start clock of
    // 4242, and the first row is due 100 later, at 4342.
    EXPECT_EQ(Tempo, 85);
    EXPECT_EQ(TempoSetting, 95);
    EXPECT_EQ(SongSeed, 4242);
    EXPECT_EQ(NextRowTime, 4342);
    EXPECT_EQ(CurrentRow, 0);
    EXPECT_EQ(ChordQueue, "QQJJ");
}

TEST_F(Transport, SongTempoStaysWithinThreeStepsOfThePanel) {
    // Across 30 starts at each setting, Tempo stays on the panel's step of 5 and within 15 of the
    // setting, that is, within three steps either way.
    for (int setting : {5, 95, 320}) {
        TempoSetting = setting;
        for (int start = 0; start < 30; ++start) {
            StartSongPlay();
            EXPECT_GE(Tempo, setting - 15);
            EXPECT_LE(Tempo, setting + 15);
            EXPECT_EQ((Tempo - setting) % 5, 0);
            StopPlayback();
        }
    }
}

TEST_F(Transport, SongStartLogsTheScratchImageThenTheSong) {
    StartLog();
    HeadlessSetClock(1000);
    StartSongPlay();
    // A start saves the song to the scratch image and loads it back before playing, and logs both
    // steps in that order; the play line ends with the start clock of 1000.
    EXPECT_EQ(LoggedMessages(), (std::vector<std::string>{"Saving tunes/_Play.png", "   Preparing tunes/_Play.png",
                                                          "   Saved tunes/_Play.png", "Loading tunes/_Play.png",
                                                          "   Preparing tunes/_Play.png", "   Loaded tunes/_Play.png",
                                                          "Playing  Temp - 1000"}));
}

TEST_F(Transport, SongStartBringsMaxPatternUpToDate) {
    SongData[CellStart(9, 2, 4)] = 13;
    SongData[CellStart(40, 4, 63) + 3] = 2;
    const std::array<int, SONG_SIZE> song = SongData;
    StartSongPlay();
    // Channel 2 has data up to pattern 9 and channel 4 up to pattern 40, so MaxPattern records
    // those and 0 for the others. The save and reload leave SongData unchanged.
    EXPECT_EQ(MaxPattern, (std::array<int, 8>{0, 0, 9, 0, 40, 0, 0, 0}));
    EXPECT_TRUE(SongData == song);
    EXPECT_TRUE(fs::exists("tunes/_Play.png"));
}

// Without a song folder nothing can be written: the song stays and MaxPattern follows it.
TEST_F(Transport, SongStartWithoutASongFolderUsesTheSongInMemory) {
    fs::remove_all("tunes");
    SongData[CellStart(12, 3, 0) + 1] = 30;
    const std::array<int, SONG_SIZE> song = SongData;
    // MaxPattern is filled with 50 first, so the expected values show it was worked out again from
    // memory: 12 for channel 3 and 0 for the rest.
    MaxPattern.fill(50);
    StartSongPlay();
    EXPECT_EQ(PlayerState, STATE_SONG);
    EXPECT_TRUE(SongData == song);
    EXPECT_EQ(MaxPattern, (std::array<int, 8>{0, 0, 0, 12, 0, 0, 0, 0}));
    EXPECT_LE(ChannelPattern[3], 12);
    for (int channel : {0, 1, 2, 4}) EXPECT_EQ(ChannelPattern[channel], 0) << channel;
}

// Fills patterns 0 to lastPattern with values that compress poorly, the rest with 0.
void FillNoisily(uint32_t seed, int lastPattern) {
    SongData.fill(0);
    for (int index = 0; index < (lastPattern + 1) * PATTERN_SIZE; ++index) {
        // A linear congruential step. The top five bits give values 0 to 31, and the fill assumes
        // patterns lie one after another from index 0.
        seed = seed * 1664525u + 1013904223u;
        SongData[index] = static_cast<int>(seed >> 27);
    }
}

// When the scratch image cannot be written, an older one must not replace the song being edited.
TEST_F(Transport, AFailedScratchWriteNeverBringsBackAnOlderSong) {
    // A first song with 64 noisy patterns leaves a scratch image over 8192 bytes, far above the
    // 4096-byte cap used next.
    FillNoisily(99, 63);
    StartSongPlay();
    StopPlayback();
    const std::string oldScratch = ReadFile("tunes/_Play.png");
    ASSERT_GT(oldScratch.size(), 8192u);

    FillNoisily(7, 20);
    const std::array<int, SONG_SIZE> song = SongData;
    {
        // The limit is scoped, so only this start runs with writes capped at 4096 bytes.
        const FileSizeLimit diskFull(4096);
        StartSongPlay();
    }
    ASSERT_TRUE(ReadFile("tunes/_Play.png") == oldScratch);  // the write failed
    EXPECT_EQ(PlayerState, STATE_SONG);
    EXPECT_TRUE(SongData == song);
    // MaxPattern follows the 21-pattern song in memory, 20 on every channel, not the 63 that the
    // older image would give.
    EXPECT_EQ(MaxPattern, (std::array<int, 8>{20, 20, 20, 20, 20, 20, 20, 20}));
}

TEST_F(Transport, StoppingASongClearsTheMutesStoppingAPatternKeepsThem) {
    StartSongPlay();
    ChannelMuted = {1, 0, 1, 1, 1, 1, 1, 1};
    StopPlayback();
    // Stopping song play clears the mutes of channels 0 to 4 only; channels 5 to 7 keep what was
    // set.
    EXPECT_EQ(ChannelMuted, (std::array<int, 8>{0, 0, 0, 0, 0, 1, 1, 1}));

    ChannelMuted = {0, 1, 0, 1, 0, 0, 0, 0};
    StartPatternPlay();
    StopPlayback();
    // Stopping pattern play leaves every mute as it was.
    EXPECT_EQ(ChannelMuted, (std::array<int, 8>{0, 1, 0, 1, 0, 0, 0, 0}));
}

TEST_F(Transport, StoppingSilencesEveryVoiceAndKeepsTheRest) {
    PlayRow(2, 13, 30, 0, 0);
    ASSERT_TRUE(ChannelVoice[2]);
    StartPatternPlay();
    CurrentRow = 12;
    NextRowTime = 777;
    const float level = ChannelLevel[2];
    // The stop ends the voice but keeps the row, the next row time and the level.
    StopPlayback();
    EXPECT_FALSE(ChannelVoice[2]);
    EXPECT_EQ(CurrentRow, 12);
    EXPECT_EQ(NextRowTime, 777);
    EXPECT_EQ(ChannelLevel[2], level);
}

TEST_F(Transport, TheEditModeFadeLowersTheLevelsFrameByFrame) {
    PlayRow(2, 13, 30, 0, 0);
    ChannelLevel[2] = 1.0f;
    ChannelLevel[3] = 0.02f;
    const float volume = ChannelVolume[2];
    FadeChannels();
    // Each frame takes 0.05 off and stops at 0, so 1.0 becomes 0.95 and 0.02 becomes 0 rather than
    // a negative level.
    EXPECT_EQ(ChannelLevel[2], 0.95f);
    EXPECT_EQ(ChannelLevel[3], 0.0f);
    for (int frame = 2; frame <= 19; ++frame) FadeChannels();
    // After nineteen float subtractions of 0.05 from 1.0, the level is 0.0499998443 rather than
    // 0.05, and the test expects that exact float.
    EXPECT_EQ(ChannelLevel[2], 0.0499998443f);
    // The twentieth frame clamps the remainder to 0, and a further frame keeps it there.
    FadeChannels();
    EXPECT_EQ(ChannelLevel[2], 0.0f);
    FadeChannels();
    EXPECT_EQ(ChannelLevel[2], 0.0f);
    EXPECT_EQ(ChannelVolume[2], volume);  // the fade sends the level itself and keeps no volume
    EXPECT_TRUE(ChannelVoice[2]);
}

// The fade is heard: a held note at level 1 goes quiet over twenty frames.
TEST_F(Transport, TheFadeIsHeard) {
    WriteAllInstruments();
    LoadInstruments(4, 3, 3, 4);
    PlayRow(2, 13, 30, 0, 0);  // a looping lead
    auto loudness = [] {
        double sum = 0;
        // The sum of absolute samples over 2400 rendered frames serves as a rough loudness.
        for (float sample : HeadlessRenderAudio(2400)) sum += std::fabs(sample);
        return sum;
    };
    const double full = loudness();
    ChannelLevel[2] = 1.0f;
    for (int frame = 1; frame <= 10; ++frame) FadeChannels();
    loudness();  // past any ramp towards the new volume
    const double half = loudness();
    for (int frame = 11; frame <= 20; ++frame) FadeChannels();
    loudness();
    const double none = loudness();
    EXPECT_GT(full, 0.0);
    // Ten frames leave half the level, so loudness must land between 30% and 70% of the first
    // block; twenty frames leave none, so it must fall under 1%.
    EXPECT_LT(half, full * 0.7);
    EXPECT_GT(half, full * 0.3);
    EXPECT_LT(none, full * 0.01);
}

}  // namespace
