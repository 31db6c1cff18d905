#include "wav.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "regular_file.h"

namespace {

constexpr int StereoChannels = 2;

// Frees SDL's buffer of the file's data on every way out.
struct WavBuffer {
    Uint8* bytes = nullptr;
    ~WavBuffer() { SDL_FreeWAV(bytes); }
};

// Only a regular file: a FIFO among the instruments would hold start-up in fopen().
SDL_RWops* OpenSampleFile(const std::string& path) {
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0) return nullptr;
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (!stream) std::fclose(file);
    return stream;
}

}  // namespace

bool DecodeWavFile(const std::string& path, DecodedWav& wav, int spareFrames) {
    SDL_RWops* file = OpenSampleFile(path);
    if (file == nullptr) return false;
    SDL_AudioSpec format{};
    WavBuffer buffer;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(file, 1, &format, &buffer.bytes, &length) == nullptr) return false;
    if (format.channels < 1 || format.freq <= 0) return false;

    const int channels = format.channels == 1 ? 1 : StereoChannels;
    const int inFrameBytes = SDL_AUDIO_BITSIZE(format.format) / 8 * format.channels;
    const Uint32 frames = length / Uint32(inFrameBytes);
    if (frames == 0) return false;

    SDL_AudioCVT convert;
    const int needed = SDL_BuildAudioCVT(&convert, format.format, format.channels, format.freq,
                                         AUDIO_F32SYS, Uint8(channels), format.freq);
    if (needed < 0) return false;
    // Converted where the frames will stay: SDL works in place in a buffer of len_mult times the
    // input, and the room to spare follows the frames.
    const Uint32 inBytes = frames * Uint32(inFrameBytes);
    const size_t workBytes = size_t(inBytes) * size_t(convert.len_mult > 1 ? convert.len_mult : 1);
    const size_t spare = size_t(spareFrames > 0 ? spareFrames : 0) * size_t(channels);
    SampleFrames converted((workBytes + sizeof(float) - 1) / sizeof(float) + spare);
    std::memcpy(converted.data(), buffer.bytes, inBytes);
    int outBytes = int(inBytes);
    if (needed == 1) {
        convert.buf = reinterpret_cast<Uint8*>(converted.data());
        convert.len = int(inBytes);
        if (SDL_ConvertAudio(&convert) != 0) return false;
        outBytes = convert.len_cvt;
    }
    const size_t samples = size_t(outBytes) / sizeof(float) / size_t(channels) * size_t(channels);
    if (samples == 0) return false;
    converted.resize(samples);
    wav.frames = std::move(converted);
    wav.channels = channels;
    wav.rate = format.freq;
    return true;
}
