/*
 * Builds the decimation filter once: a Kaiser-tapered sinc, scaled so its taps sum to one and a
 * constant signal passes unchanged, then dealt out into one row per phase.
 */
#include "filter_design.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        // Each series term is the last times (x/2k)^2; summing stops once a term drops below 1e-12
        // of the total.
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-12) break;
    }
    return sum;
}

CascadeFilter MakeCascadeFilter() {
    const double cutoff = SAMPLE_COPY_CUTOFF / SAMPLE_COPY_FACTOR;  // cycles per frame of the copy before
    std::array<double, CASCADE_TAPS> taps{};
    double sum = 0.0;
    for (int t = -CASCADE_HALF_TAPS; t <= CASCADE_HALF_TAPS; ++t) {
        const double x = 2.0 * cutoff * t;
        const double sinc = t == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double r = double(t) / CASCADE_HALF_TAPS;
        const double window = BesselI0(SAMPLE_COPY_KAISER_BETA * std::sqrt(std::max(0.0, 1.0 - r * r))) /
                              BesselI0(SAMPLE_COPY_KAISER_BETA);
        taps[size_t(t + CASCADE_HALF_TAPS)] = sinc * window;
        sum += sinc * window;
    }
    CascadeFilter filter;
    // Tap u lands in phase u mod 2, slot u/2: of the 97 taps, phase 0 fills all 49 slots and phase
    // 1 only 48.
    for (int u = 0; u < CASCADE_TAPS; ++u)
        filter.phase[size_t(u % SAMPLE_COPY_FACTOR)][size_t(u / SAMPLE_COPY_FACTOR)] = float(taps[size_t(u)] / sum);
    return filter;
}

}  // namespace

const CascadeFilter& TheCascadeFilter() {
    static const CascadeFilter filter = MakeCascadeFilter();
    return filter;
}
