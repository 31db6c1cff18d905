// The sequencer clock: plays a row on every channel when one is due, at most one per frame.
#pragma once

void PlayerTick();
