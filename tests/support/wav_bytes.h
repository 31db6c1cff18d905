// WAV files written byte by byte for the tests and benchmarks: the RIFF header, the format chunk
// and the data chunk, every field settable so that a test can also make a file that lies.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

constexpr uint16_t WAV_PCM = 1;
constexpr uint16_t WAV_IEEE_FLOAT = 3;

inline void PutLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

struct WavFormat {
    uint16_t encoding = WAV_PCM;
    uint16_t channels = 1;
    uint32_t rate = 48000;
    uint16_t bits = 16;
    int blockAlign = -1;        // bytes a frame; -1: channels x bits / 8
    std::string extension{};    // bytes of the format chunk after its 16 plain ones
    int64_t declaredData = -1;  // the data chunk's stated length; -1: the bytes it is given
    bool dataChunk = true;      // false: the file ends after the format chunk
};

// Everything before the frames, for dataBytes bytes of frames to follow.
inline std::string WavHeaderBytes(const WavFormat& format, uint64_t dataBytes) {
    const uint16_t blockAlign = format.blockAlign >= 0 ? static_cast<uint16_t>(format.blockAlign)
                                                       : static_cast<uint16_t>(format.channels * format.bits / 8);
    std::string fmt;
    PutLittle(fmt, format.encoding, 2);
    PutLittle(fmt, format.channels, 2);
    PutLittle(fmt, format.rate, 4);
    PutLittle(fmt, format.rate * blockAlign, 4);  // bytes a second
    PutLittle(fmt, blockAlign, 2);
    PutLittle(fmt, format.bits, 2);
    fmt += format.extension;
    std::string body = "WAVEfmt ";
    PutLittle(body, static_cast<uint32_t>(fmt.size()), 4);
    body += fmt;
    uint64_t riffBytes = body.size();
    if (format.dataChunk) {
        const uint64_t stated = format.declaredData >= 0 ? static_cast<uint64_t>(format.declaredData) : dataBytes;
        body += "data";
        PutLittle(body, static_cast<uint32_t>(std::min<uint64_t>(stated, UINT32_MAX)), 4);
        riffBytes = body.size() + dataBytes;
    }
    std::string file = "RIFF";
    PutLittle(file, static_cast<uint32_t>(std::min<uint64_t>(riffBytes, UINT32_MAX)), 4);
    return file + body;
}

// A whole file: the header and, when it has a data chunk, the frames.
inline std::string WavFileBytes(const WavFormat& format, const std::string& frames) {
    return WavHeaderBytes(format, format.dataChunk ? frames.size() : 0) + (format.dataChunk ? frames : "");
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}
