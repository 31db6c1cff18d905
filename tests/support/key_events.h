// Scripted key events for the headless platform: a sequence of downs and ups, delivered in order.
#pragma once

#include <vector>

#include "platform/headless/headless.h"

struct KeyEvent {
    bool down;
    int key;
};
using KeyEvents = std::vector<KeyEvent>;

inline KeyEvent Down(int key) { return {true, key}; }
inline KeyEvent Up(int key) { return {false, key}; }
inline KeyEvents Tap(int key) { return {Down(key), Up(key)}; }

inline KeyEvents operator+(KeyEvents a, const KeyEvents& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline void ScriptKeys(const KeyEvents& events) {
    for (const KeyEvent& e : events) e.down ? HeadlessKeyDown(e.key) : HeadlessKeyUp(e.key);
}
