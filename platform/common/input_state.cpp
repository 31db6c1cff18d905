// Polled input shared by both platforms. The event pumps report presses and releases in one
// batch per frame; the program asks for counts once per frame.
#include "input_state.h"

#include <array>

#include "platform/platform.h"

namespace {

constexpr int MOUSE_BUTTON_SLOTS = 3;  // index 1 left, 2 right
constexpr int MODIFIERS[] = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU};
constexpr int CTRL_KEYS[] = {VK_LCONTROL, VK_RCONTROL};

struct KeyState {
    int hitsWithCtrl = 0;  // presses made while Ctrl was down, not asked for yet
    int hitsWithoutCtrl = 0;
    bool down = false;             // as the events last said
    bool releaseHeldBack = false;  // released in this batch, still reads as held
    bool downInBatch = false;      // went down in this batch
    bool pressedUnder = false;     // a modifier: another key went down under it in this batch
    // A key held across ClearKeyState reads as up and is not counted until released.
    bool ignoredUntilRelease = false;
};

struct InputState {
    std::array<KeyState, KEY_CODE_COUNT> keys{};
    bool asked = false;
    std::array<int, MOUSE_BUTTON_SLOTS> mouseHits{};
    int mouseX = 0, mouseY = 0;
    int closeRequests = 0;
};

InputState Input;

bool IsKeyCode(int key) { return key >= 0 && key < KEY_CODE_COUNT; }
bool IsMouseButton(int button) { return button == MOUSE_LEFT || button == MOUSE_RIGHT; }

bool IsModifier(int key) {
    for (const int modifier : MODIFIERS)
        if (modifier == key) return true;
    return false;
}

// Down now as the program sees keys: a key forgotten by ClearKeyState is up.
bool DownNow(int key) { return Input.keys[key].down && !Input.keys[key].ignoredUntilRelease; }

bool CtrlDownNow() {
    for (const int ctrl : CTRL_KEYS)
        if (DownNow(ctrl)) return true;
    return false;
}

void MarkPressedUnderModifiers() {
    for (const int modifier : MODIFIERS)
        if (DownNow(modifier)) Input.keys[modifier].pressedUnder = true;
}

int TakeCount(int key, int KeyState::*count) {
    Input.asked = true;
    if (!IsKeyCode(key)) return 0;
    const int hits = Input.keys[key].*count;
    Input.keys[key].*count = 0;
    return hits;
}

}  // namespace

void InputStartEvents() {
    for (KeyState& k : Input.keys) k.releaseHeldBack = k.downInBatch = k.pressedUnder = false;
    Input.asked = false;
}

bool InputAskedSinceEvents() { return Input.asked; }

void InputKeyPressed(int key) {
    if (!IsKeyCode(key)) return;
    KeyState& k = Input.keys[key];
    // A press without a release in between is a repeat, whatever the event pump believed.
    if (k.down) return;
    if (!IsModifier(key)) MarkPressedUnderModifiers();
    ++(CtrlDownNow() ? k.hitsWithCtrl : k.hitsWithoutCtrl);
    k.down = k.downInBatch = true;
    k.releaseHeldBack = false;
}

void InputKeyReleased(int key) {
    if (!IsKeyCode(key)) return;
    KeyState& k = Input.keys[key];
    const bool heldBack = IsModifier(key) ? k.pressedUnder : k.downInBatch;
    k.releaseHeldBack = DownNow(key) && heldBack;
    k.down = false;
    k.ignoredUntilRelease = false;
}

void InputMouseMoved(int x, int y) {
    Input.mouseX = x;
    Input.mouseY = y;
}

void InputMousePressed(int button) {
    if (IsMouseButton(button)) ++Input.mouseHits[button];
}

void InputCloseRequested() { ++Input.closeRequests; }

void InputReset() { Input = InputState{}; }

int KeyHitCount(int key) {
    return TakeCount(key, &KeyState::hitsWithCtrl) + TakeCount(key, &KeyState::hitsWithoutCtrl);
}

int KeyHitCountWithCtrl(int key) { return TakeCount(key, &KeyState::hitsWithCtrl); }

int IsKeyDown(int key) {
    Input.asked = true;
    return IsKeyCode(key) && (DownNow(key) || Input.keys[key].releaseHeldBack) ? 1 : 0;
}

void ClearKeyState() {
    Input.asked = true;
    for (KeyState& k : Input.keys) {
        if (k.down) k.ignoredUntilRelease = true;
        k.releaseHeldBack = false;
        k.hitsWithCtrl = k.hitsWithoutCtrl = 0;
    }
}

int MouseHitCount(int button) {
    if (!IsMouseButton(button)) return 0;
    const int hits = Input.mouseHits[button];
    Input.mouseHits[button] = 0;
    return hits;
}

int GetMouseX() { return Input.mouseX; }
int GetMouseY() { return Input.mouseY; }

// Any number of requests since the previous call is one answer of 1: the program needs to know
// only that the user wants to close.
int CloseRequested() {
    const int requested = Input.closeRequests > 0 ? 1 : 0;
    Input.closeRequests = 0;
    return requested;
}
