// WAV files decoded to float frames, through SDL's own reader (PCM of 8 to 32 bits, float,
// ADPCM, A-law and mu-law). Mono stays mono; stereo, and anything wider, becomes stereo.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sample_memory.h"

struct DecodedWav {
    SampleFrames frames;        // interleaved, -1..1
    int channels = 0;           // 1 or 2
    int rate = 0;               // the file's own sample rate, Hz
};

// Instrument samples larger than this are refused unread: close to six minutes of 48 kHz
// 16-bit stereo, far beyond any loop or drum hit.
constexpr size_t LargestWavFileBytes = size_t(64) << 20;

// False when the file is missing, is no regular file, is larger than LargestWavFileBytes, is not
// a WAV file SDL can read, or holds no sample frames.
// wav.frames keeps room for spareFrames more frames, so that they can be padded where they lie.
bool DecodeWavFile(const std::string& path, DecodedWav& wav, int spareFrames = 0);
