// WAV files decoded to float frames, through SDL's own reader (PCM of 8 to 32 bits, float,
// ADPCM, A-law and mu-law). Mono stays mono; stereo, and anything wider, becomes stereo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sample_memory.h"

struct DecodedWav {
    SampleFrames frames;  // interleaved, -1..1
    int channels = 0;     // 1 or 2
    int rate = 0;         // the file's own sample rate, Hz
    uint64_t values = 0;  // frames x channels as the file holds them (before mixing down)
};

// Instrument samples larger than this are refused unread: close to six minutes of 48 kHz
// 16-bit stereo, far beyond any loop or drum hit.
constexpr size_t LARGEST_WAV_FILE_BYTES = size_t(64) << 20;

// Limits on what samples decode to, in values (one per channel of each frame), so that a file
// of many channels counts for all it costs. Checked from the file's header before it is decoded.
constexpr uint64_t LIMIT_RATE = 48000, LIMIT_CHANNELS = 2, SECONDS_PER_MINUTE = 60;
// One sample: a minute of 48 kHz stereo (23 MB of floats). Drum hits and loops last seconds.
constexpr uint64_t LARGEST_SAMPLE_VALUES = 1 * SECONDS_PER_MINUTE * LIMIT_RATE * LIMIT_CHANNELS;
// All loaded sounds together: eight minutes of 48 kHz stereo, 184 MB of floats and at most as
// much again in the copies for high rates; the bank's 42 samples could average 11 s each.
constexpr uint64_t LARGEST_BANK_VALUES = 8 * SECONDS_PER_MINUTE * LIMIT_RATE * LIMIT_CHANNELS;

// False when the file is missing, is no regular file, is larger than LARGEST_WAV_FILE_BYTES, would
// decode to more than largestValues values, is not a WAV file SDL can read, or holds no sample
// frames. wav.frames keeps room for spareFrames more frames, so that they can be padded where
// they lie.
bool DecodeWavFile(const std::string& path, DecodedWav& wav, int spareFrames = 0,
                   uint64_t largestValues = LARGEST_SAMPLE_VALUES);
