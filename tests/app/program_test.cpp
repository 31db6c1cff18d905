#include <gtest/gtest.h>

#include "app/program.h"
#include "app/state.h"
#include "support/fresh_program.h"

namespace {

class Program : public FreshProgram {
protected:
    std::string Log() {
        if (DebugFile) TIO::Close(DebugFile.get());
        return ReadFile("debug.txt");
    }
};

TEST_F(Program, StartsWithItsTitleAndDefaultBackEnd) {
    StartUp();
    EXPECT_EQ(HeadlessWindowTitle(), "Ostinade");
    EXPECT_EQ(HeadlessRendererName(), "window surface");
    EXPECT_EQ(RunFrame(), 0);
    EXPECT_EQ(HeadlessFramesFlipped(), 1);
}

TEST_F(Program, SettingsChooseTheBackEndBeforeTheWindowOpens) {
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
    EXPECT_EQ(Log(), "       0 :> Loading tunes/demo.png\r\n       0 :> xxxx-Load failed\r\n");
    EXPECT_EQ(TuneName, "demo");
    EXPECT_EQ(ChordCount, 1);
    const int firstVariants[] = {0, 2, 1, 3, 1, 3};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(InstrumentVariant[i], firstVariants[i]);
}

TEST_F(Program, RunsWithoutIconStrip) {
    StartUp();
    EXPECT_EQ(IconImage, nullptr);
    HeadlessMouseMove(636, 32);
    HeadlessMouseClick(MOUSE_LEFT);
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(RunFrame(), 0);
}

TEST_F(Program, QuitIsSeenOnlyAfterTheFrameWasShown) {
    StartUp();
    HeadlessTapKey(VK_ESCAPE);
    EXPECT_EQ(RunFrame(), 1);
    EXPECT_EQ(HeadlessFramesFlipped(), 1);
}

TEST_F(Program, FramesArePacedAtSixtyPerSecond) {
    StartUp();
    RunFrame();
    const int start = ClockMillis();
    for (int frame = 0; frame < 60; ++frame) RunFrame();
    EXPECT_NEAR(ClockMillis() - start, 1000, 17);
}

TEST_F(Program, ShutDownClosesTheLogWithEveryLine) {
    WriteFile("Ostinade.ini", "DEBUG=on\n");
    StartUp();
    ShutDown();
    EXPECT_EQ(DebugFile, nullptr);
    EXPECT_NE(ReadFile("debug.txt").find(" :> Loading tunes/Temp.png\r\n"), std::string::npos);
}

}  // namespace
