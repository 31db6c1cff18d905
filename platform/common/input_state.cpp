// Polled input shared by both platforms. The event pumps report presses and releases in one
// batch per frame; the program takes the presses in order and asks for held keys.
#include "input_state.h"

#include <array>
#include <deque>

#include "platform/platform.h"

namespace {

constexpr int MOUSE_BUTTON_SLOTS = 3;  // index 1 left, 2 right

struct Modifier {
    int key, flag;
};
constexpr Modifier MODIFIERS[] = {{VK_LSHIFT, MOD_SHIFT},  {VK_RSHIFT, MOD_SHIFT}, {VK_LCONTROL, MOD_CTRL},
                                  {VK_RCONTROL, MOD_CTRL}, {VK_LMENU, MOD_ALT},    {VK_RMENU, MOD_ALT}};

struct KeyState {
    bool down = false;             // as the events last said
    bool releaseHeldBack = false;  // released in this batch, still reads as held
    bool downInBatch = false;      // went down in this batch
    bool pressedUnder = false;     // a modifier: another key went down under it in this batch
    // A key held across ClearKeyState reads as up and is not counted until released.
    bool ignoredUntilRelease = false;
};

struct InputState {
    std::array<KeyState, KEY_CODE_COUNT> keys{};
    std::deque<TKeyPress> presses;  // oldest first
    bool asked = false;
    std::array<int, MOUSE_BUTTON_SLOTS> mouseHits{};
    int mouseX = 0, mouseY = 0;
    int closeRequests = 0;
};

InputState Input;

bool IsKeyCode(int key) { return key >= 0 && key < KEY_CODE_COUNT; }
bool IsMouseButton(int button) { return button == MOUSE_LEFT || button == MOUSE_RIGHT; }

// Down now as the program sees keys: a key forgotten by ClearKeyState is up.
bool DownNow(int key) { return Input.keys[key].down && !Input.keys[key].ignoredUntilRelease; }

int ModifiersDownNow() {
    int flags = 0;
    for (const Modifier& modifier : MODIFIERS)
        if (DownNow(modifier.key)) flags |= modifier.flag;
    return flags;
}

void MarkPressedUnderModifiers() {
    for (const Modifier& modifier : MODIFIERS)
        if (DownNow(modifier.key)) Input.keys[modifier.key].pressedUnder = true;
}

bool IsPressIndex(int index) { return index >= 0 && index < static_cast<int>(Input.presses.size()); }

}  // namespace

void InputStartEvents() {
    for (KeyState& k : Input.keys) k.releaseHeldBack = k.downInBatch = k.pressedUnder = false;
    Input.asked = false;
}

bool InputAskedSinceEvents() { return Input.asked; }

void InputKeyPressed(int key, int letter) {
    if (!IsKeyCode(key)) return;
    KeyState& k = Input.keys[key];
    // A press without a release in between is a repeat, whatever the event pump believed.
    if (k.down) return;
    if (!IsModifierKey(key)) MarkPressedUnderModifiers();
    if (static_cast<int>(Input.presses.size()) == KEY_PRESS_CAPACITY) Input.presses.pop_front();
    Input.presses.push_back(TKeyPress{key, letter, ModifiersDownNow()});
    k.down = k.downInBatch = true;
    k.releaseHeldBack = false;
}

void InputKeyReleased(int key) {
    if (!IsKeyCode(key)) return;
    KeyState& k = Input.keys[key];
    const bool heldBack = IsModifierKey(key) ? k.pressedUnder : k.downInBatch;
    k.releaseHeldBack = DownNow(key) && heldBack;
    k.down = false;
    k.ignoredUntilRelease = false;
}

void InputModifierHeld(int key, bool down) {
    if (!IsModifierKey(key)) return;
    KeyState& k = Input.keys[key];
    k.down = down;
    k.releaseHeldBack = false;
    k.ignoredUntilRelease = false;
}

int InputPositionLetter(int key) { return key >= 'A' && key <= 'Z' ? key : NO_LETTER; }

void InputMouseMoved(int x, int y) {
    Input.mouseX = x;
    Input.mouseY = y;
}

void InputMousePressed(int button) {
    if (IsMouseButton(button)) ++Input.mouseHits[button];
}

void InputCloseRequested() { ++Input.closeRequests; }

void InputReset() { Input = InputState{}; }

bool IsModifierKey(int key) {
    for (const Modifier& modifier : MODIFIERS)
        if (modifier.key == key) return true;
    return false;
}

int KeyPressCount() {
    Input.asked = true;
    return static_cast<int>(Input.presses.size());
}

TKeyPress KeyPressAt(int index) {
    Input.asked = true;
    return IsPressIndex(index) ? Input.presses[index] : TKeyPress{};
}

void TakeKeyPress(int index) {
    Input.asked = true;
    if (IsPressIndex(index)) Input.presses.erase(Input.presses.begin() + index);
}

int KeyHitCount(int key) {
    Input.asked = true;
    int hits = 0;
    for (auto press = Input.presses.begin(); press != Input.presses.end();) {
        if (press->key != key) {
            ++press;
            continue;
        }
        ++hits;
        press = Input.presses.erase(press);
    }
    return hits;
}

int IsKeyDown(int key) {
    Input.asked = true;
    return IsKeyCode(key) && (DownNow(key) || Input.keys[key].releaseHeldBack) ? 1 : 0;
}

// A modifier that is still held stays down: a Ctrl held through Ctrl+Right still makes the next
// key a Ctrl key, as the hand on it means.
void ClearKeyState() {
    Input.asked = true;
    Input.presses.clear();
    for (int key = 0; key < KEY_CODE_COUNT; ++key) {
        KeyState& k = Input.keys[key];
        if (k.down && !IsModifierKey(key)) k.ignoredUntilRelease = true;
        if (!IsModifierKey(key)) k.releaseHeldBack = false;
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
