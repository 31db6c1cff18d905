// Row-time arithmetic shared by the sequencer and the play starts: due times of rows in ms of the
// platform clock, with the truncation toward zero and the 32-bit wrap the timing relies on.
#pragma once

constexpr int FIRST_ROW_DELAY = 100;         // ms from a start of playback to the first row's due time
constexpr double ROW_PERIOD_SCALE = 8000.0;  // a row every 8000 / Tempo ms

int NextDueTime(int dueTime, int tempo);  // the due time of the row after the one due at dueTime
int FirstRowDueTime(int now);             // the due time of the first row of a playback started at now
