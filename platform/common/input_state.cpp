// Polled input shared by both platforms. The event pumps report presses and releases; the
// program asks for counts once per frame.
#include "input_state.h"

#include <array>

#include "platform/platform.h"

namespace {

constexpr int MOUSE_BUTTON_SLOTS = 3;  // index 1 left, 2 right

struct InputState {
    std::array<int, KEY_CODE_COUNT> keyHits{};
    std::array<bool, KEY_CODE_COUNT> keyHeld{};
    // A key held across ClearKeyState reads as up and is not counted until released.
    std::array<bool, KEY_CODE_COUNT> keyIgnoredUntilRelease{};
    std::array<int, MOUSE_BUTTON_SLOTS> mouseHits{};
    int mouseX = 0, mouseY = 0;
    int closeRequests = 0;
};

InputState Input;

bool IsKeyCode(int key) { return key >= 0 && key < KEY_CODE_COUNT; }
bool IsMouseButton(int button) { return button == MOUSE_LEFT || button == MOUSE_RIGHT; }

}  // namespace

void InputKeyPressed(int key) {
    if (!IsKeyCode(key)) return;
    // A press without a release in between is a repeat, whatever the event pump believed.
    if (Input.keyHeld[key] || Input.keyIgnoredUntilRelease[key]) return;
    Input.keyHeld[key] = true;
    ++Input.keyHits[key];
}

void InputKeyReleased(int key) {
    if (!IsKeyCode(key)) return;
    Input.keyHeld[key] = false;
    Input.keyIgnoredUntilRelease[key] = false;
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
    if (!IsKeyCode(key)) return 0;
    const int hits = Input.keyHits[key];
    Input.keyHits[key] = 0;
    return hits;
}

int IsKeyDown(int key) { return IsKeyCode(key) && Input.keyHeld[key] ? 1 : 0; }

void ClearKeyState() {
    for (int key = 0; key < KEY_CODE_COUNT; ++key) {
        if (Input.keyHeld[key]) Input.keyIgnoredUntilRelease[key] = true;
        Input.keyHeld[key] = false;
        Input.keyHits[key] = 0;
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
