#include "row_time.h"

#include "exact_arithmetic.h"

// The sum is truncated as a whole, so below zero each step comes out rounded up (85 ms at 95).
int NextDueTime(int dueTime, int tempo) { return TruncateToInt(dueTime + (1.0 / tempo) * ROW_PERIOD_SCALE); }

int FirstRowDueTime(int now) { return WrappingSum(now, FIRST_ROW_DELAY); }
