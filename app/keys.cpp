#include "keys.h"

#include "keyboard.h"

namespace {

// A modifier's own press does nothing: what it means is in the presses made while it is down.
int NextPressIndex() {
    for (int index = 0; index < KeyPressCount();) {
        const TKeyPress press = KeyPressAt(index);
        if (IsModifierKey(press.key)) {
            TakeKeyPress(index);
            continue;
        }
        if (!EditorKeepsWaiting(press)) return index;
        ++index;
    }
    return -1;
}

}  // namespace

bool TakeNextPress(bool (*owns)(const TKeyPress&), TKeyPress& press) {
    const int index = NextPressIndex();
    if (index < 0 || !owns(KeyPressAt(index))) return false;
    press = KeyPressAt(index);
    TakeKeyPress(index);
    return true;
}

bool WithCtrl(const TKeyPress& press) { return (press.modifiers & MOD_CTRL) != 0; }
bool WithShift(const TKeyPress& press) { return (press.modifiers & MOD_SHIFT) != 0; }
bool WithAlt(const TKeyPress& press) { return (press.modifiers & MOD_ALT) != 0; }
