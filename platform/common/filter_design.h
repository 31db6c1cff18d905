// The low-pass filter that makes each band-limited copy of a sound from the one before: a
// Kaiser-windowed sinc over the frames of the copy before, cut off at SampleCopyCutoff of the new
// copy's rate, and split by phase for the decimation by SampleCopyFactor.
#pragma once

#include <array>

constexpr int SampleCopyFactor = 2;           // each copy halves the rate of the one before
constexpr double SampleCopyCutoff = 0.4;      // cycles per copy frame (its Nyquist is 0.5)
constexpr int SampleCopyHalfTaps = 24;        // filter half-length in copy frames
constexpr double SampleCopyKaiserBeta = 8.0;  // about 80 dB stop-band attenuation

constexpr int CascadeHalfTaps = SampleCopyHalfTaps * SampleCopyFactor;  // in frames of the copy before
constexpr int CascadeTaps = 2 * CascadeHalfTaps + 1;
// Taps that fall on frames of one phase (frame index modulo the factor) of the copy before.
constexpr int PhaseTaps = (CascadeTaps + SampleCopyFactor - 1) / SampleCopyFactor;

// phase[p][s] is the tap on frame p + factor * s of the window over the copy before; a phase
// with fewer taps than PhaseTaps ends in zeros.
struct CascadeFilter {
    std::array<std::array<float, PhaseTaps>, SampleCopyFactor> phase{};
};

const CascadeFilter& TheCascadeFilter();  // made once, by whichever thread is first
