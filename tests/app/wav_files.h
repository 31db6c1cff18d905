// Tiny WAV files for the engine's tests: the instrument folder filled with short tones.
#pragma once

#include <cstdint>
#include <string>

#include "support/wav_bytes.h"

// A mono 16-bit PCM WAV of `frames` frames of a square wave at a quarter of full scale.
inline std::string ToneWav(int frames = 4800, int rate = 48000) {
    std::string samples;
    for (int i = 0; i < frames; ++i) PutLittle(samples, static_cast<uint16_t>((i / 24) % 2 ? 8192 : -8192), 2);
    WavFormat format;
    format.rate = static_cast<uint32_t>(rate);
    return WavFileBytes(format, samples);
}

inline void WriteWav(const std::string& path) { WriteFileBytes(path, ToneWav()); }

// Every sample the start-up loads: inst/d1-1.wav .. inst/d4-8.wav, lead1..3, accompany1..3, bass1..4.
inline void WriteAllInstruments() {
    for (int kit = 1; kit <= 4; ++kit)
        for (int hit = 1; hit <= 8; ++hit)
            WriteWav("inst/d" + std::to_string(kit) + "-" + std::to_string(hit) + ".wav");
    for (int i = 1; i <= 3; ++i) WriteWav("inst/lead" + std::to_string(i) + ".wav");
    for (int i = 1; i <= 3; ++i) WriteWav("inst/accompany" + std::to_string(i) + ".wav");
    for (int i = 1; i <= 4; ++i) WriteWav("inst/bass" + std::to_string(i) + ".wav");
}
