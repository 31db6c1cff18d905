#include "exact_arithmetic.h"

#include <cstdint>

namespace {

constexpr double INT_BELOW = -2147483649.0;  // reals strictly between these truncate into 32 bits
constexpr double INT_ABOVE = 2147483648.0;

}  // namespace

int TruncateToInt(double value) {
    if (!(value > INT_BELOW && value < INT_ABOVE)) return INT32_MIN;  // NaN fails the test too
    return static_cast<int>(value);
}

int WrappingSum(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
