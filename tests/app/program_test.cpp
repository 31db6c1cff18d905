/*
 * Tests start-up, the frame loop and shut-down against the headless platform. StartUp opens the
 * window, reads the settings file and loads the start song and samples. RunFrame shows one frame
 * and returns nonzero once quit is asked for. ShutDown closes the debug log. Each test starts from
 * FreshProgram and checks globals, the headless window and the files written.
 */
#include <gtest/gtest.h>

#include "app/log_lines.h"
#include "app/program.h"
#include "app/state.h"
#include "support/fresh_program.h"

namespace {

using Program = FreshProgram;

TEST_F(Program, StartsWithItsTitleAndDefaultBackEnd) {
    StartUp();
    EXPECT_EQ(HeadlessWindowTitle(), "Ostinade");
    EXPECT_EQ(HeadlessRendererName(), "window surface");
    // RunFrame returns 0 to keep running, and each frame flips exactly once.
    EXPECT_EQ(RunFrame(), 0);
    EXPECT_EQ(HeadlessFramesFlipped(), 1);
}

TEST_F(Program, SettingsChooseTheBackEndBeforeTheWindowOpens) {
    // Settings are KEY=value lines; DEBUG=1 turns on the debug.txt log, which the later check
    // reads.
    WriteFile("Ostinade.ini", "GRAPHICS ENGINE=OpenGL\nDEBUG=1\n");
    StartUp();
    EXPECT_EQ(HeadlessRendererName(), "opengl renderer");
    ShutDown();
    // The back end was chosen before the log was open, so it is not in it.
    EXPECT_EQ(ReadFile("debug.txt").find("GL Driver"), std::string::npos);
}

TEST_F(Program, StartUpLoadsTheStartSongAndTheSamplesInOrder) {
    WriteFile("Ostinade.ini", "DEBUG=1\nTUNE=demo\nCHORD=qwer\n");
    StartUp();
    EXPECT_EQ(LoggedText(), "       0 :> Loading tunes/demo.png\r\n       0 :> xxxx-Load failed\r\n");
    EXPECT_EQ(TuneName, "demo");
    EXPECT_EQ(ChordCount, 1);
    // Only variants 1 to 5 are checked; the table's entry 0 is unused.
    const int firstVariants[] = {0, 2, 1, 3, 1, 3};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(InstrumentVariant[i], firstVariants[i]);
}

TEST_F(Program, RunsWithoutIconStrip) {
    StartUp();
    EXPECT_EQ(IconImage, nullptr);
    HeadlessMouseMove(636, 32);
    HeadlessMouseClick(MOUSE_LEFT);
    // With no icon image, a left click at 636,32 still lets three frames run without asking to
    // quit.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(RunFrame(), 0);
}

TEST_F(Program, QuitIsSeenOnlyAfterTheFrameWasShown) {
    StartUp();
    HeadlessTapKey(VK_ESCAPE);
    // Escape makes RunFrame return 1, but the frame is still flipped first.
    EXPECT_EQ(RunFrame(), 1);
    EXPECT_EQ(HeadlessFramesFlipped(), 1);
}

TEST_F(Program, FramesArePacedAtSixtyPerSecond) {
    StartUp();
    RunFrame();
    const int start = ClockMillis();
    for (int frame = 0; frame < 60; ++frame) RunFrame();
    // Sixty frames at sixty per second take 1000 ms; the tolerance of 17 allows about one frame's
    // 16.7 ms either way.
    EXPECT_NEAR(ClockMillis() - start, 1000, 17);
}

// What an earlier run left behind is gone: start-up gives every item its start value.
TEST_F(Program, StartUpBeginsFromTheStartValuesWhateverRanBefore) {
    TuneName = "left over";
    PlayerState = STATE_PATTERN;
    EditPattern = 7;
    CursorRow = 9;
    CursorStep = 16;
    StatusText = "old";
    Tempo = TempoSetting = 200;
    ChordList[0] = "qq";
    ChordCount = 1;
    AdditivePath = "art.png";
    SongData[CellStart(3, 2, 5)] = 13;
    Clipboard[8] = 4;
    ChannelMuted[2] = 1;
    ChannelLevel[1] = 2.0f;
    StartUp();
    EXPECT_EQ(TuneName, "Temp");
    EXPECT_EQ(PlayerState, STATE_EDITING);
    EXPECT_EQ(EditPattern, 0);
    EXPECT_EQ(CursorRow, 0);
    EXPECT_EQ(CursorStep, 1);
    EXPECT_EQ(StatusText, "");
    EXPECT_EQ(Tempo, 95);
    EXPECT_EQ(TempoSetting, 95);
    EXPECT_EQ(ChordList[0], "");
    EXPECT_EQ(ChordCount, 0);
    EXPECT_EQ(AdditivePath, "");
    EXPECT_EQ(SongData[CellStart(3, 2, 5)], 0);
    EXPECT_EQ(Clipboard[8], 0);
    EXPECT_EQ(ChannelMuted[2], 0);
    EXPECT_EQ(ChannelLevel[1], 0.0f);
}

TEST_F(Program, ShutDownClosesTheLogWithEveryLine) {
    WriteFile("Ostinade.ini", "DEBUG=on\n");
    StartUp();
    ShutDown();
    // "on" turns the log on as well as 1 does, and ShutDown sets DebugFile to null once the file
    // is closed.
    EXPECT_EQ(DebugFile, nullptr);
    EXPECT_NE(ReadFile("debug.txt").find(" :> Loading tunes/Temp.png\r\n"), std::string::npos);
}

}  // namespace
