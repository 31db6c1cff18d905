// Scripted key events for the headless platform: a sequence of downs and ups, delivered in order.
#pragma once

#include <vector>

#include "platform/headless/headless.h"

struct KeyEvent {
    bool down;
    int key;
    bool labelled = false;  // down: the layout prints letter on the key, not its US letter
    int letter = NO_LETTER;
};
using KeyEvents = std::vector<KeyEvent>;

inline KeyEvent Down(int key) { return {true, key}; }
inline KeyEvent Up(int key) { return {false, key}; }
inline KeyEvents Tap(int key) { return {Down(key), Up(key)}; }
// A key of another layout: at the US position key, printed letter (NO_LETTER: no Latin letter).
inline KeyEvents TapLabelled(int key, int letter) { return {KeyEvent{true, key, true, letter}, Up(key)}; }

inline KeyEvents operator+(KeyEvents a, const KeyEvents& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline void ScriptKeys(const KeyEvents& events) {
    for (const KeyEvent& e : events) {
        if (!e.down)
            HeadlessKeyUp(e.key);
        else if (e.labelled)
            HeadlessLabelledKeyDown(e.key, e.letter);
        else
            HeadlessKeyDown(e.key);
    }
}
