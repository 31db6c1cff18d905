// Key events within one frame: which releases still read as held, and which presses were made
// with Ctrl down.
#include <gtest/gtest.h>

#include "support/fresh_program.h"
#include "support/key_events.h"

namespace {

class PlatformKeyTiming : public FreshProgram {};

TEST_F(PlatformKeyTiming, ModifiersReadAsDownWhenTheFramesKeysWerePressed) {
    struct Case {
        const char* name;
        KeyEvents before;  // an earlier frame
        KeyEvents frame;
        int ctrlDown, shiftDown, altDown, f4Down;
        int sWithCtrl, sWithoutCtrl;
    };
    const Case cases[] = {
        {"Ctrl+S tapped", {}, {Down(VK_LCONTROL), Down('S'), Up('S'), Up(VK_LCONTROL)}, 1, 0, 0, 0, 1, 0},
        {"S tapped under a Ctrl held from before, then Ctrl let go",
         {Down(VK_RCONTROL)},
         {Down('S'), Up('S'), Up(VK_RCONTROL)},
         1,
         0,
         0,
         0,
         1,
         0},
        {"Ctrl let go, then S", {Down(VK_LCONTROL)}, {Up(VK_LCONTROL), Down('S'), Up('S')}, 0, 0, 0, 0, 0, 1},
        {"Ctrl tapped alone, then S", {}, {Down(VK_LCONTROL), Up(VK_LCONTROL), Down('S'), Up('S')}, 0, 0, 0, 0, 0, 1},
        {"S, then Ctrl down", {}, {Down('S'), Down(VK_LCONTROL), Up('S')}, 1, 0, 0, 0, 0, 1},
        {"S before and with Ctrl",
         {},
         {Down('S'), Up('S'), Down(VK_LCONTROL), Down('S'), Up('S'), Up(VK_LCONTROL)},
         1,
         0,
         0,
         0,
         1,
         1},
        {"Ctrl+S, then S without Ctrl",
         {},
         {Down(VK_LCONTROL), Down('S'), Up('S'), Up(VK_LCONTROL), Down('S'), Up('S')},
         1,
         0,
         0,
         0,
         1,
         1},
        {"Shift let go, then Down", {Down(VK_LSHIFT)}, {Up(VK_LSHIFT), Down(VK_DOWN), Up(VK_DOWN)}, 0, 0, 0, 0, 0, 0},
        {"Shift+Down tapped", {}, {Down(VK_RSHIFT), Down(VK_DOWN), Up(VK_DOWN), Up(VK_RSHIFT)}, 0, 1, 0, 0, 0, 0},
        {"Ctrl+Shift+S tapped",
         {},
         {Down(VK_LCONTROL), Down(VK_LSHIFT), Down('S'), Up('S'), Up(VK_LSHIFT), Up(VK_LCONTROL)},
         1,
         1,
         0,
         0,
         1,
         0},
        {"Shift tapped under Ctrl holds neither",
         {},
         {Down(VK_LCONTROL), Down(VK_LSHIFT), Up(VK_LSHIFT), Up(VK_LCONTROL)},
         0,
         0,
         0,
         0,
         0,
         0},
        {"Alt+F4 tapped", {}, {Down(VK_LMENU), Down(VK_F4), Up(VK_F4), Up(VK_LMENU)}, 0, 0, 1, 1, 0, 0},
        {"Alt let go, then F4", {Down(VK_RMENU)}, {Up(VK_RMENU), Down(VK_F4), Up(VK_F4)}, 0, 0, 0, 1, 0, 0},
        {"held Ctrl still down", {Down(VK_LCONTROL)}, {}, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessReset();
        ScriptKeys(c.before);
        IsKeyDown(VK_LCONTROL);  // the program looks: the next events are the next frame's
        ScriptKeys(c.frame);
        EXPECT_EQ(IsKeyDown(VK_LCONTROL) || IsKeyDown(VK_RCONTROL), c.ctrlDown);
        EXPECT_EQ(IsKeyDown(VK_LSHIFT) || IsKeyDown(VK_RSHIFT), c.shiftDown);
        EXPECT_EQ(IsKeyDown(VK_LMENU) || IsKeyDown(VK_RMENU), c.altDown);
        EXPECT_EQ(IsKeyDown(VK_F4), c.f4Down);
        EXPECT_EQ(KeyHitCountWithCtrl('S'), c.sWithCtrl);
        EXPECT_EQ(KeyHitCount('S'), c.sWithoutCtrl);
    }
}

TEST_F(PlatformKeyTiming, HeldBackReleasesTakeEffectWithTheNextFramesEvents) {
    ScriptKeys({Down(VK_LCONTROL), Down('S'), Up('S'), Up(VK_LCONTROL)});
    EXPECT_EQ(IsKeyDown(VK_LCONTROL), 1);
    EXPECT_EQ(IsKeyDown('S'), 1);
    HeadlessTapKey('N');
    EXPECT_EQ(IsKeyDown(VK_LCONTROL), 0);
    EXPECT_EQ(IsKeyDown('S'), 0);
    EXPECT_EQ(KeyHitCountWithCtrl('N'), 0);
    EXPECT_EQ(KeyHitCount('N'), 1);
}

TEST_F(PlatformKeyTiming, KeyHitCountTakesBothKindsAndTheCtrlCountOnlyItsOwn) {
    HeadlessTapKey('X');
    HeadlessKeyDown(VK_LCONTROL);
    HeadlessTapKey('X');
    HeadlessTapKey('X');
    EXPECT_EQ(KeyHitCountWithCtrl('X'), 2);
    EXPECT_EQ(KeyHitCountWithCtrl('X'), 0);
    EXPECT_EQ(KeyHitCount('X'), 1);
    HeadlessTapKey('X');
    EXPECT_EQ(KeyHitCount('X'), 1);
    EXPECT_EQ(KeyHitCountWithCtrl('X'), 0);
    EXPECT_EQ(KeyHitCountWithCtrl(-1), 0);
    EXPECT_EQ(KeyHitCountWithCtrl(KEY_CODE_COUNT), 0);
}

TEST_F(PlatformKeyTiming, ACtrlForgottenByClearKeyStateGivesPressesWithoutCtrl) {
    HeadlessKeyDown(VK_LCONTROL);
    ClearKeyState();
    HeadlessTapKey('N');
    EXPECT_EQ(KeyHitCountWithCtrl('N'), 0);
    EXPECT_EQ(KeyHitCount('N'), 1);
    EXPECT_EQ(IsKeyDown(VK_LCONTROL), 0);
}

}  // namespace
