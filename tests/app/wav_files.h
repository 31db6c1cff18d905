// Tiny WAV files for the engine's tests: the instrument folder filled with short tones.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// A mono 16-bit PCM WAV of `frames` frames of a square wave at a quarter of full scale.
inline std::string ToneWav(int frames = 4800, int rate = 48000) {
    std::string bytes;
    auto put16 = [&](uint32_t v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(frames) * 2;
    bytes += "RIFF";
    put32(36 + dataBytes);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate) * 2);
    put16(2);   // bytes per frame
    put16(16);  // bits per sample
    bytes += "data";
    put32(dataBytes);
    for (int i = 0; i < frames; ++i) put16(static_cast<uint16_t>((i / 24) % 2 ? 8192 : -8192));
    return bytes;
}

inline void WriteWav(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << ToneWav();
}

// Every sample the start-up loads: inst/d1-1.wav .. inst/d4-8.wav, lead1..3, accompany1..3, bass1..4.
inline void WriteAllInstruments() {
    for (int kit = 1; kit <= 4; ++kit)
        for (int hit = 1; hit <= 8; ++hit)
            WriteWav("inst/d" + std::to_string(kit) + "-" + std::to_string(hit) + ".wav");
    for (int i = 1; i <= 3; ++i) WriteWav("inst/lead" + std::to_string(i) + ".wav");
    for (int i = 1; i <= 3; ++i) WriteWav("inst/accompany" + std::to_string(i) + ".wav");
    for (int i = 1; i <= 4; ++i) WriteWav("inst/bass" + std::to_string(i) + ".wav");
}
