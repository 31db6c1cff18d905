// The program's one random generator: Park-Miller with multiplier 48271. The song arrangement
// replays from a seed, so the sequence must be exactly this one.
#include <cstdint>

#include "platform/platform.h"
#include "random_state.h"

namespace {

constexpr int32_t START_STATE = 4660;
constexpr int32_t MODULUS = 2147483647;  // 2^31 - 1
constexpr int32_t MULTIPLIER = 48271;
constexpr int32_t QUOTIENT = 44488;  // MODULUS div MULTIPLIER (Schrage's method)
constexpr int32_t REMAINDER = 3399;  // MODULUS mod MULTIPLIER
constexpr double TWO_POW_27 = 134217728.0;
constexpr double TWO_POW_29 = 536870912.0;

int32_t State = START_STATE;

int32_t NextState() {
    int32_t next = MULTIPLIER * (State % QUOTIENT) - REMAINDER * (State / QUOTIENT);
    if (next < 0) next += MODULUS;
    State = next;
    return State;
}

}  // namespace

void RandomReset() { State = START_STATE; }

void SeedRandom(int seed) {
    State = seed & 0x7FFFFFFF;
    if (State == 0 || State == MODULUS) State = START_STATE;
}

double RandomDouble() {
    const int32_t first = NextState();
    const int32_t second = NextState();
    return (static_cast<double>(first & 0x1FFFFFFC) + static_cast<double>(second & 0x1FFFFFF8) / TWO_POW_27) /
           TWO_POW_29;
}

int RandomInt(int low, int high) {
    const double x = RandomDouble();
    if (high > low) return static_cast<int>(low + static_cast<long long>(x * (static_cast<double>(high) - low + 1)));
    return static_cast<int>(high + static_cast<long long>(x * (static_cast<double>(low) - high + 1)));
}
