// The low-pass filter that makes each band-limited copy of a sound from the one before: a
// Kaiser-windowed sinc over the frames of the copy before, cut off at SAMPLE_COPY_CUTOFF of the new
// copy's rate, and split by phase for the decimation by SAMPLE_COPY_FACTOR.
#pragma once

#include <array>

constexpr int SAMPLE_COPY_FACTOR = 2;            // each copy halves the rate of the one before
constexpr double SAMPLE_COPY_CUTOFF = 0.4;       // cycles per copy frame (its Nyquist is 0.5)
constexpr int SAMPLE_COPY_HALF_TAPS = 24;        // filter half-length in copy frames
constexpr double SAMPLE_COPY_KAISER_BETA = 8.0;  // about 80 dB stop-band attenuation

constexpr int CASCADE_HALF_TAPS = SAMPLE_COPY_HALF_TAPS * SAMPLE_COPY_FACTOR;  // in frames of the copy before
constexpr int CASCADE_TAPS = 2 * CASCADE_HALF_TAPS + 1;
// Taps that fall on frames of one phase (frame index modulo the factor) of the copy before.
constexpr int PHASE_TAPS = (CASCADE_TAPS + SAMPLE_COPY_FACTOR - 1) / SAMPLE_COPY_FACTOR;

// phase[p][s] is the tap on frame p + factor * s of the window over the copy before; a phase
// with fewer taps than PHASE_TAPS ends in zeros.
struct CascadeFilter {
    std::array<std::array<float, PHASE_TAPS>, SAMPLE_COPY_FACTOR> phase{};
};

const CascadeFilter& TheCascadeFilter();  // made once, by whichever thread is first
