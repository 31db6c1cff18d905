// The 32-bit integer arithmetic the program's figures rely on, shared by the row timing, the
// arrangement's seeds and the grid's colours: a real truncated toward zero, a sum that wraps.
#pragma once

int TruncateToInt(double value);  // toward zero; outside the 32-bit range, infinity and NaN -> -2147483648
int WrappingSum(int a, int b);    // 32-bit two's-complement sum, wrapping on overflow
