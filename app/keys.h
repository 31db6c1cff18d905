// Key presses as the program takes them: in the order typed, each with the modifiers that were
// down at its press. Every stage of the frame takes, from the oldest press on, the presses it
// owns and stops at the first press that another stage owns. So the presses act in the order
// typed across the stages, and those typed after a later stage's press wait for the next frame.
// The presses that the editor keeps for later (its keys typed during playback, a keypad digit in
// the note column) are passed over by all; a full queue lets its oldest press go, so they never
// keep a new press out.
#pragma once

#include "platform/platform.h"

// Takes the oldest press still to act when owns says it is this stage's; false when there is
// none or it belongs to another stage.
bool TakeNextPress(bool (*owns)(const TKeyPress&), TKeyPress& press);

bool WithCtrl(const TKeyPress& press);
bool WithShift(const TKeyPress& press);
bool WithAlt(const TKeyPress& press);
