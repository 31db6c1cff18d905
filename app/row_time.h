// Row-time arithmetic shared by the sequencer and the play starts: due times of rows in ms of the
// platform clock, with the truncation toward zero and the 32-bit wrap the timing relies on.
#pragma once

constexpr int FIRST_ROW_DELAY = 100;         // ms from a start of playback to the first row's due time
constexpr double ROW_PERIOD_SCALE = 8000.0;  // a row every 8000 / Tempo ms

int TruncateToInt(double value);          // toward zero; outside the 32-bit range, infinity and NaN -> -2147483648
int WrappingSum(int a, int b);            // 32-bit two's-complement sum, wrapping on overflow
int NextDueTime(int dueTime, int tempo);  // the due time of the row after the one due at dueTime
int FirstRowDueTime(int now);             // the due time of the first row of a playback started at now
