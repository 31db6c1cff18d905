// The sequencer clock: plays a row on every channel when one is due, at most one per frame.
#pragma once

constexpr int FIRST_ROW_DELAY = 100;  // ms from a start of playback to the first row's due time

void PlayerTick();

int TruncateToInt(double value);      // toward zero; outside the 32-bit range, infinity and NaN -> -2147483648
int WrappingSum(int a, int b);        // 32-bit two's-complement sum, wrapping on overflow
