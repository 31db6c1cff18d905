// Key events within one frame: which releases still read as held, and which presses were made
// with Ctrl down.
#include <gtest/gtest.h>

#include <iterator>

#include "platform/common/input_state.h"
#include "support/fresh_program.h"
#include "support/key_events.h"

namespace {

// No members of its own; each test starts from FreshProgram's state.
class PlatformKeyTiming : public FreshProgram {};

// Takes the key's presses made with Ctrl down, as a command would.
int TakeCtrlPresses(int key) {
    // Walks the frame's press list and removes each press of the key that has Ctrl in its
    // modifiers.
    int hits = 0;
    // No increment on a take: TakeKeyPress moves the later presses up one place, so index i has to
    // be checked again.
    for (int i = 0; i < KeyPressCount();) {
        const TKeyPress press = KeyPressAt(i);
        if (press.key == key && (press.modifiers & MOD_CTRL) != 0) {
            TakeKeyPress(i);
            ++hits;
        } else {
            ++i;
        }
    }
    return hits;
}

// Each case scripts an earlier frame, then the frame under test. Per the cases, a modifier reads
// down if it was still down, or was down when another, non-modifier key was pressed in the frame.
// A modifier tapped alone, or with only modifiers, reads up. A non-modifier key pressed in the
// frame reads down even if it was released again.
TEST_F(PlatformKeyTiming, ModifiersReadAsDownWhenTheFramesKeysWerePressed) {
    struct Case {
        const char* name;
        KeyEvents before;  // an earlier frame
        // Events of the frame under test, scripted after the program has looked.
        KeyEvents frame;
        // Whether each key or pair of keys is expected to read down after the frame.
        int ctrlDown, shiftDown, altDown, f4Down;
        // S presses expected with Ctrl down, and the S presses left after those are taken.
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
        // The cases share one fixture, so each starts from a reset.
        HeadlessReset();
        ScriptKeys(c.before);
        IsKeyDown(VK_LCONTROL);  // the program looks: the next events are the next frame's
        ScriptKeys(c.frame);
        EXPECT_EQ(IsKeyDown(VK_LCONTROL) || IsKeyDown(VK_RCONTROL), c.ctrlDown);
        EXPECT_EQ(IsKeyDown(VK_LSHIFT) || IsKeyDown(VK_RSHIFT), c.shiftDown);
        EXPECT_EQ(IsKeyDown(VK_LMENU) || IsKeyDown(VK_RMENU), c.altDown);
        EXPECT_EQ(IsKeyDown(VK_F4), c.f4Down);
        // Taken before KeyHitCount, so the count covers only the presses made without Ctrl: "S
        // before and with Ctrl" gives 1 and 1.
        EXPECT_EQ(TakeCtrlPresses('S'), c.sWithCtrl);
        EXPECT_EQ(KeyHitCount('S'), c.sWithoutCtrl);
    }
}

// Releases held back for the tapped frame take effect when the next event, the N tap, arrives. N
// is therefore not marked with Ctrl.
TEST_F(PlatformKeyTiming, HeldBackReleasesTakeEffectWithTheNextFramesEvents) {
    ScriptKeys({Down(VK_LCONTROL), Down('S'), Up('S'), Up(VK_LCONTROL)});
    EXPECT_EQ(IsKeyDown(VK_LCONTROL), 1);
    EXPECT_EQ(IsKeyDown('S'), 1);
    HeadlessTapKey('N');
    EXPECT_EQ(IsKeyDown(VK_LCONTROL), 0);
    EXPECT_EQ(IsKeyDown('S'), 0);
    EXPECT_EQ(TakeCtrlPresses('N'), 0);
    EXPECT_EQ(KeyHitCount('N'), 1);
}

// Each press is logged in order, modifier presses included, with the modifiers down at that
// moment, not counting the key being pressed: VK_LCONTROL's own press carries 0. letter is
// NO_LETTER for keys without a letter.
TEST_F(PlatformKeyTiming, PressesKeepTheirOrderAndTheModifiersDownAtEach) {
    HeadlessTapKey('X');
    HeadlessKeyDown(VK_LCONTROL);
    HeadlessTapKey('X');
    HeadlessKeyDown(VK_RSHIFT);
    HeadlessTapKey(VK_DOWN);
    HeadlessKeyUp(VK_LCONTROL);
    HeadlessKeyDown(VK_LMENU);
    HeadlessTapKey(VK_F4);
    HeadlessLabelledKeyDown('Q', 'A');        // AZERTY: A printed on the Q position
    HeadlessLabelledKeyDown('W', NO_LETTER);  // a layout without Latin letters: the position's
    HeadlessTapKey(VK_F5);
    const struct {
        int key, letter, modifiers;
    } expected[] = {
        {'X', 'X', 0},
        {VK_LCONTROL, NO_LETTER, 0},
        {'X', 'X', MOD_CTRL},
        {VK_RSHIFT, NO_LETTER, MOD_CTRL},
        {VK_DOWN, NO_LETTER, MOD_CTRL | MOD_SHIFT},
        {VK_LMENU, NO_LETTER, MOD_SHIFT},
        {VK_F4, NO_LETTER, MOD_SHIFT | MOD_ALT},
        {'Q', 'A', MOD_SHIFT | MOD_ALT},
        {'W', 'W', MOD_SHIFT | MOD_ALT},
        {VK_F5, NO_LETTER, MOD_SHIFT | MOD_ALT},
    };
    // ASSERT so that expected[i] is never indexed beyond its ten entries.
    ASSERT_EQ(KeyPressCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < KeyPressCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(KeyPressAt(i).key, expected[i].key);
        EXPECT_EQ(KeyPressAt(i).letter, expected[i].letter);
        EXPECT_EQ(KeyPressAt(i).modifiers, expected[i].modifiers);
    }
    // Removes the VK_LCONTROL press, so the Ctrl-marked X moves from index 2 to index 1.
    TakeKeyPress(1);
    EXPECT_EQ(KeyPressAt(1).modifiers, MOD_CTRL);  // the later ones moved up
    // Indexes outside the list give a press with key 0.
    EXPECT_EQ(KeyPressAt(KeyPressCount()).key, 0);
    EXPECT_EQ(KeyPressAt(-1).key, 0);
    // KeyHitCount takes both X presses out of the list whatever their modifiers, which leaves
    // VK_RSHIFT at the front.
    EXPECT_EQ(KeyHitCount('X'), 2);
    EXPECT_EQ(KeyPressAt(0).key, VK_RSHIFT);
}

// ClearKeyState empties the press list, but a Ctrl that is still held keeps marking later presses.
TEST_F(PlatformKeyTiming, ACtrlHeldThroughClearKeyStateStillMarksThePresses) {
    HeadlessKeyDown(VK_LCONTROL);
    HeadlessKeyDown('S');
    ClearKeyState();
    EXPECT_EQ(KeyPressCount(), 0);
    EXPECT_EQ(IsKeyDown(VK_LCONTROL), 1);
    EXPECT_EQ(IsKeyDown('S'), 0);  // forgotten until let go
    HeadlessTapKey('N');
    EXPECT_EQ(TakeCtrlPresses('N'), 1);
}

TEST_F(PlatformKeyTiming, BeyondTheCapacityTheOldestPressesGo) {
    // capacity + 9 taps alternating Q and W from Q, then one space: capacity + 10 presses in all.
    for (int i = 0; i < KEY_PRESS_CAPACITY + 9; ++i) HeadlessTapKey(i % 2 == 0 ? 'Q' : 'W');
    HeadlessTapKey(VK_SPACE);
    EXPECT_EQ(KeyPressCount(), KEY_PRESS_CAPACITY);
    // The newest press kept first is the eleventh tap, i = 10, which is even and so a Q.
    EXPECT_EQ(KeyPressAt(0).key, 'Q');  // the ten oldest went, five Q and five W
    EXPECT_EQ(KeyPressAt(KEY_PRESS_CAPACITY - 1).key, VK_SPACE);
}

}  // namespace
