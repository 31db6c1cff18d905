// A sound as the mixer plays it: its decoded frames and the band-limited copies made from them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "interpolation.h"
#include "sample_memory.h"

// Band-limited copies. Playing a sample faster than its own rate moves its top partials above
// the output's Nyquist frequency, where they would fold back as audible noise. So each sound
// carries copies decimated by 2, 4, 8 ..., each low-passed below its own Nyquist frequency, and a
// voice reads the copy on which it advances at most SAMPLE_COPY_STEP_LIMIT frames per output frame:
// what still folds back then lands above about 17 kHz, and the band kept reaches at least 12 kHz.
// Each copy is made from the one before by a factor of 2 with the same filter relative to its
// rate, so all of them together cost about twice the first one.
constexpr double SAMPLE_COPY_STEP_LIMIT = 1.4;
constexpr double SAMPLE_HIGHEST_PLANNED_RATE = 8.5;  // copies are made for rates up to this
constexpr int SAMPLE_MAX_COPIES = 6;                 // the sample itself plus decimations by 2 .. 32

// Decoded sample frames. Copy 0, the sound itself, is made before the sound is handed to anyone;
// the decimated copies follow later, made by one thread at a time, each published whole: the
// maker fills copies[k], then stores ready = k + 1 with release, and a reader (the device
// callback) takes ready with acquire and reads only copies below it. Nothing a reader may see is
// written again. The main thread keeps every sound that has ever been started alive until the
// audio shuts down or is reset, so the callback's plain pointers stay valid.
struct TSoundData {
    int channels = 1;          // 1 mono, 2 stereo (interleaved)
    int rate = 0;              // the file's own sample rate, Hz
    int64_t frames = 0;        // frames of the sound itself
    bool loopPadding = false;  // copies padded for looping (wrapped) rather than with silence
    int plannedCopies = 1;     // 1 .. SAMPLE_MAX_COPIES: the copies the highest planned rate needs
    // copies[k]: the sound low-passed and sampled at frames 0, 2^k, 2*2^k ... of the original,
    // with SAMPLE_PAD_BEFORE frames before and SAMPLE_PAD_AFTER after, channels interleaved.
    std::array<SampleFrames, SAMPLE_MAX_COPIES> copies;
    std::atomic<int> ready{0};  // copies that are whole: 0 .. plannedCopies

    int ReadyCopies() const { return ready.load(std::memory_order_acquire); }
    bool Complete() const { return ReadyCopies() >= plannedCopies; }
    const float* CopyOrigin(int k) const { return copies[k].data() + SAMPLE_PAD_BEFORE * channels; }
};

// Makes the sound from interleaved float frames with copy 0 ready; deviceRate decides how many
// copies the highest planned rate needs. Null when the frames cannot play.
std::shared_ptr<TSoundData> MakeSoundOriginal(SampleFrames frames, int channels, int rate, bool looping,
                                              int deviceRate);
// Makes the next planned copy from the one before and publishes it; false when every planned copy
// was ready already. Only one thread at a time may make the copies of one sound.
bool MakeNextCopy(TSoundData& sound);
// Both at once: the sound with every copy ready.
std::shared_ptr<TSoundData> MakeSoundData(const std::vector<float>& frames, int channels, int rate, bool looping,
                                          int deviceRate);
