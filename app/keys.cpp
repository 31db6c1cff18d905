#include "keys.h"

#include "platform/platform.h"

namespace {

bool EitherCounted(int (*count)(int), int key, int alternative) {
    return count(key) != 0 || (alternative != NO_KEY && count(alternative) != 0);
}

}  // namespace

bool Pressed(int key) { return KeyHitCount(key) != 0; }

bool PressedWithCtrl(int key) { return KeyHitCountWithCtrl(key) != 0; }

bool PressedEither(int key, int alternative) { return EitherCounted(KeyHitCount, key, alternative); }

bool PressedEitherWithCtrl(int key, int alternative) { return EitherCounted(KeyHitCountWithCtrl, key, alternative); }
