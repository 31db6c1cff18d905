// Polled input: counts since the last question, held keys, ClearKeyState, the mouse and closing.
#include <gtest/gtest.h>

#include "platform/common/input_state.h"
#include "support/fresh_program.h"

namespace {

// No members of its own; input starts empty as FreshProgram leaves it.
class PlatformInput : public FreshProgram {};

// Three taps give 3. The read resets the count to 0, and other keys keep their own counts.
TEST_F(PlatformInput, KeyHitCountCountsPressesSinceAskedAndResets) {
    HeadlessTapKey(VK_SPACE);
    HeadlessTapKey(VK_SPACE);
    HeadlessTapKey(VK_SPACE);
    EXPECT_EQ(KeyHitCount(VK_SPACE), 3);
    EXPECT_EQ(KeyHitCount(VK_SPACE), 0);
    EXPECT_EQ(KeyHitCount(VK_RETURN), 0);
}

// A repeated down without an up counts once. The second 1 is a new press after the up, because the
// first read already took the earlier press.
TEST_F(PlatformInput, RepeatedPressesWithoutReleaseCountOnce) {
    HeadlessKeyDown(VK_A);
    HeadlessKeyDown(VK_A);
    HeadlessKeyDown(VK_A);
    EXPECT_EQ(KeyHitCount(VK_A), 1);
    EXPECT_EQ(IsKeyDown(VK_A), 1);
    HeadlessKeyUp(VK_A);
    EXPECT_EQ(IsKeyDown(VK_A), 0);
    HeadlessKeyDown(VK_A);
    EXPECT_EQ(KeyHitCount(VK_A), 1);
}

// Left and right Ctrl are tracked as separate keys.
TEST_F(PlatformInput, HeldFlagFollowsDownAndUp) {
    EXPECT_EQ(IsKeyDown(VK_LCONTROL), 0);
    HeadlessKeyDown(VK_LCONTROL);
    EXPECT_EQ(IsKeyDown(VK_LCONTROL), 1);
    EXPECT_EQ(IsKeyDown(VK_RCONTROL), 0);
    EXPECT_EQ(KeyHitCount(VK_LCONTROL), 1);
    EXPECT_EQ(IsKeyDown(VK_LCONTROL), 1);  // asking the count does not release
    HeadlessKeyUp(VK_LCONTROL);
    EXPECT_EQ(IsKeyDown(VK_LCONTROL), 0);
}

// After ClearKeyState, a key that is still held reads up. Further downs count nothing until it has
// been released and pressed again.
TEST_F(PlatformInput, ClearKeyStateForgetsPressesAndHeldKeysUntilPressedAnew) {
    HeadlessTapKey(VK_F5);
    HeadlessKeyDown(VK_LSHIFT);  // a modifier is not forgotten: it reads down while held
    HeadlessKeyDown(VK_DOWN);
    ClearKeyState();
    EXPECT_EQ(KeyHitCount(VK_F5), 0);
    EXPECT_EQ(KeyHitCount(VK_DOWN), 0);
    EXPECT_EQ(IsKeyDown(VK_DOWN), 0);
    EXPECT_EQ(IsKeyDown(VK_LSHIFT), 1);
    HeadlessKeyDown(VK_DOWN);  // still the same hold, as a repeating keyboard would report it
    EXPECT_EQ(IsKeyDown(VK_DOWN), 0);
    EXPECT_EQ(KeyHitCount(VK_DOWN), 0);
    HeadlessKeyUp(VK_DOWN);
    HeadlessKeyDown(VK_DOWN);
    EXPECT_EQ(IsKeyDown(VK_DOWN), 1);
    EXPECT_EQ(KeyHitCount(VK_DOWN), 1);
}

// Codes below 0 or at or above KEY_CODE_COUNT are dropped by both the event and the query side. 0
// and KEY_CODE_COUNT - 1 are the first and last codes accepted.
TEST_F(PlatformInput, KeyCodesOutsideTheTableAreIgnored) {
    HeadlessTapKey(-1);
    HeadlessTapKey(KEY_CODE_COUNT);
    HeadlessKeyDown(1000);
    EXPECT_EQ(KeyHitCount(-1), 0);
    EXPECT_EQ(KeyHitCount(KEY_CODE_COUNT), 0);
    EXPECT_EQ(IsKeyDown(1000), 0);
    HeadlessTapKey(0);
    HeadlessTapKey(KEY_CODE_COUNT - 1);
    EXPECT_EQ(KeyHitCount(0), 1);
    EXPECT_EQ(KeyHitCount(KEY_CODE_COUNT - 1), 1);
}

// Position starts at (0, 0). Each button keeps its own count, which resets when read; button 3 is
// never counted.
TEST_F(PlatformInput, MouseCountsPerButtonAndPosition) {
    EXPECT_EQ(GetMouseX(), 0);
    EXPECT_EQ(GetMouseY(), 0);
    HeadlessMouseMove(240, 16);
    HeadlessMouseClick(MOUSE_LEFT);
    HeadlessMouseClick(MOUSE_LEFT);
    HeadlessMouseClick(MOUSE_RIGHT);
    HeadlessMouseClick(3);
    EXPECT_EQ(GetMouseX(), 240);
    EXPECT_EQ(GetMouseY(), 16);
    EXPECT_EQ(MouseHitCount(MOUSE_LEFT), 2);
    EXPECT_EQ(MouseHitCount(MOUSE_LEFT), 0);
    EXPECT_EQ(MouseHitCount(MOUSE_RIGHT), 1);
    EXPECT_EQ(MouseHitCount(MOUSE_RIGHT), 0);
    EXPECT_EQ(MouseHitCount(3), 0);
    ClearKeyState();  // keys only: the mouse keeps its place
    EXPECT_EQ(GetMouseX(), 240);
}

// Several close requests before one question are reported as a single 1.
TEST_F(PlatformInput, CloseRequestsAreReportedOnceSinceTheLastQuestion) {
    EXPECT_EQ(CloseRequested(), 0);
    HeadlessRequestClose();
    EXPECT_EQ(CloseRequested(), 1);
    EXPECT_EQ(CloseRequested(), 0);
    HeadlessRequestClose();
    HeadlessRequestClose();
    EXPECT_EQ(CloseRequested(), 1);
    EXPECT_EQ(CloseRequested(), 0);
}

// A reset clears held keys, counts, mouse position, clicks and close requests together.
TEST_F(PlatformInput, ResetForgetsEverything) {
    HeadlessKeyDown(VK_A);
    HeadlessMouseMove(5, 6);
    HeadlessMouseClick(MOUSE_LEFT);
    HeadlessRequestClose();
    HeadlessReset();
    EXPECT_EQ(IsKeyDown(VK_A), 0);
    EXPECT_EQ(KeyHitCount(VK_A), 0);
    EXPECT_EQ(GetMouseX(), 0);
    EXPECT_EQ(GetMouseY(), 0);
    EXPECT_EQ(MouseHitCount(MOUSE_LEFT), 0);
    EXPECT_EQ(CloseRequested(), 0);
    HeadlessKeyDown(VK_A);  // a fresh press after the reset
    EXPECT_EQ(KeyHitCount(VK_A), 1);
}

}  // namespace
