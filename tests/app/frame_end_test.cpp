/*
 * Checks the end-of-frame steps: SampleMouse turning the presses since the last frame into
 * LeftClick and RightClick counts, HandleQuitKeys choosing between quitting, stopping playback and
 * nothing, and ShowFrame pacing and flipping. HandleQuitKeys returns 1 to quit; Esc during pattern
 * or song play instead sets PlayerState back to editing.
 */
#include <gtest/gtest.h>

#include "app/frame_end.h"
#include "app/state.h"
#include "support/fresh_program.h"

namespace {

using FrameEnd = FreshProgram;

TEST_F(FrameEnd, MouseSamplingTakesThePressesSinceTheLastFrame) {
    HeadlessMouseClick(MOUSE_LEFT);
    HeadlessMouseClick(MOUSE_LEFT);
    HeadlessMouseClick(MOUSE_RIGHT);
    SampleMouse();
    // Two left presses since the last sample count as 2.
    EXPECT_EQ(LeftClick, 2);
    EXPECT_EQ(RightClick, 1);
    SampleMouse();  // an unused click is dropped, not carried
    EXPECT_EQ(LeftClick, 0);
    EXPECT_EQ(RightClick, 0);
}

TEST_F(FrameEnd, QuitTests) {
    struct Case {
        const char* name;
        int state;
        bool esc, f4, leftAlt, rightAlt, close;
        int quit;
        int stateAfter;
    };
    const Case cases[] = {
        {"Esc while editing quits", STATE_EDITING, true, false, false, false, false, 1, STATE_EDITING},
        {"Esc in pattern play only stops", STATE_PATTERN, true, false, false, false, false, 0, STATE_EDITING},
        {"Esc in song play only stops", STATE_SONG, true, false, false, false, false, 0, STATE_EDITING},
        {"left Alt+F4 quits while playing", STATE_SONG, false, true, true, false, false, 1, STATE_SONG},
        {"right Alt+F4 quits", STATE_EDITING, false, true, false, true, false, 1, STATE_EDITING},
        {"F4 alone does nothing", STATE_EDITING, false, true, false, false, false, 0, STATE_EDITING},
        {"Alt alone does nothing", STATE_EDITING, false, false, true, false, false, 0, STATE_EDITING},
        {"close request quits while playing", STATE_PATTERN, false, false, false, false, true, 1, STATE_PATTERN},
        {"Esc stop and close request", STATE_PATTERN, true, false, false, false, true, 1, STATE_EDITING},
    };
    for (const Case& c : cases) {
        // Every case starts from a reset platform and program, so keys, clicks and a close request
        // cannot carry over from an earlier case.
        HeadlessReset();
        ResetProgramState();
        PlayerState = c.state;
        // A pending click lets each case see whether a stopping Esc clears it; only Esc that stops
        // playback sets it to 0.
        LeftClick = 1;
        if (c.esc) HeadlessTapKey(VK_ESCAPE);
        if (c.leftAlt) HeadlessKeyDown(VK_LMENU);
        if (c.rightAlt) HeadlessKeyDown(VK_RMENU);
        if (c.f4) HeadlessKeyDown(VK_F4);  // after Alt: F4 quits only with Alt down at its press
        if (c.close) HeadlessRequestClose();
        EXPECT_EQ(HandleQuitKeys(), c.quit) << c.name;
        EXPECT_EQ(PlayerState, c.stateAfter) << c.name;
        EXPECT_EQ(LeftClick, (c.esc && c.state != STATE_EDITING) ? 0 : 1) << c.name;
    }
}

TEST_F(FrameEnd, EscThatStopsIsUsedUpAndTheNextOneQuits) {
    PlayerState = STATE_SONG;
    HeadlessTapKey(VK_ESCAPE);
    EXPECT_EQ(HandleQuitKeys(), 0);
    // The Esc that stopped playback is used up: without a new press a second call neither stops
    // nor quits.
    EXPECT_EQ(HandleQuitKeys(), 0);
    HeadlessTapKey(VK_ESCAPE);
    EXPECT_EQ(HandleQuitKeys(), 1);
}

TEST_F(FrameEnd, CloseRequestIsNotAskedWhileAltF4IsHeld) {
    HeadlessKeyDown(VK_LMENU);
    HeadlessKeyDown(VK_F4);
    HeadlessRequestClose();
    EXPECT_EQ(HandleQuitKeys(), 1);
    // When Alt+F4 already quits, the close request is left unread and stays pending.
    EXPECT_EQ(CloseRequested(), 1);  // still pending: it was not asked
}

TEST_F(FrameEnd, ShowFrameWaitsAndPaces) {
    const int before = ClockMillis();
    ShowFrame();
    // ShowFrame lets at least 5 ms pass and flips exactly one frame.
    EXPECT_GE(ClockMillis() - before, 5);
    EXPECT_EQ(HeadlessFramesFlipped(), 1);
}

}  // namespace
