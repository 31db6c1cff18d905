// Reading instrument samples: every WAV encoding the bank may hold decodes to the same float
// frames, mono stays mono, stereo stays stereo, each sound keeps its own rate, and a file that
// cannot be played gives no sound at all.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <filesystem>

#include "audio_helpers.h"
#include "platform/common/mixer.h"
#include "platform/common/wav.h"
#include "support/fresh_program.h"

using namespace audio_test;

namespace {

class WavLoad : public FreshProgram {};

struct EncodingCase {
    const char* name;
    Encoding encoding;
    int channels;
    int rate;
    float tolerance;  // the encoding's quantization step
};

const EncodingCase ENCODING_CASES[] = {
    {"u8-mono", Encoding::U8, 1, 48000, 1.0f / 256.0f},
    {"u8-stereo", Encoding::U8, 2, 22050, 1.0f / 256.0f},
    {"s16-mono", Encoding::S16, 1, 44100, 1.0f / 65536.0f},
    {"s16-stereo", Encoding::S16, 2, 48000, 1.0f / 65536.0f},
    {"s24-mono", Encoding::S24, 1, 96000, 1.0f / 16777216.0f},
    {"f32-mono", Encoding::F32, 1, 48000, 0.0f},
    {"f32-stereo", Encoding::F32, 2, 32000, 0.0f},
};

std::vector<float> Ramp(int samples) {
    std::vector<float> frames(samples);
    for (int i = 0; i < samples; ++i) frames[i] = -0.9f + 1.8f * float(i) / float(samples - 1);
    return frames;
}

TEST_F(WavLoad, EveryEncodingDecodesToTheSameFrames) {
    for (const EncodingCase& c : ENCODING_CASES) {
        SCOPED_TRACE(c.name);
        const int frames = 300;
        const std::vector<float> written = Ramp(frames * c.channels);
        const std::string path = std::string("inst/") + c.name + ".wav";
        WriteWav(path, written, c.channels, c.rate, c.encoding);
        auto sound = TSound::Load(path, TSound::FLAG_ONCE);
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->data, nullptr);
        EXPECT_FALSE(sound->looping);
        EXPECT_EQ(sound->data->channels, c.channels);
        EXPECT_EQ(sound->data->rate, c.rate);
        EXPECT_EQ(sound->data->frames, frames);
        const float* decoded = sound->data->CopyOrigin(0);
        for (int i = 0; i < frames * c.channels; ++i)
            ASSERT_NEAR(decoded[i], written[i], c.tolerance + 1e-6f) << "sample " << i;
    }
}

TEST_F(WavLoad, LoopFlagMakesALoopingSound) {
    WriteWav("inst/loop.wav", SineLoop(480, 5));
    auto looped = TSound::Load("inst/loop.wav", TSound::FLAG_LOOP);
    auto once = TSound::Load("inst/loop.wav", TSound::FLAG_ONCE);
    ASSERT_NE(looped, nullptr);
    ASSERT_NE(once, nullptr);
    EXPECT_TRUE(looped->looping);
    EXPECT_FALSE(once->looping);
}

struct RejectCase {
    const char* name;
    std::string bytes;  // empty: the file is not written at all
};

TEST_F(WavLoad, UnplayableFilesGiveNoSound) {
    const std::string valid = WavBytes(SineLoop(100, 1), 1, RATE, Encoding::S16);
    const RejectCase cases[] = {
        {"missing", ""},
        {"no-frames", WavBytes({}, 1, RATE, Encoding::S16)},
        {"text", "This is not a sound file at all.\r\n"},
        {"png-header", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"header-only", valid.substr(0, 20)},
        {"empty-file", std::string()},
    };
    for (const RejectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("inst/") + c.name + ".wav";
        if (std::string(c.name) != "missing") WriteFileBytes(path, c.bytes);
        EXPECT_EQ(TSound::Load(path, TSound::FLAG_ONCE), nullptr);
        EXPECT_EQ(TSound::Load(path, TSound::FLAG_LOOP), nullptr);
    }
    std::filesystem::create_directories("inst/folder.wav");
    EXPECT_EQ(TSound::Load("inst/folder.wav", TSound::FLAG_ONCE), nullptr);
}

// A sound whose data chunk ends in half a frame keeps the whole frames before it.
TEST_F(WavLoad, PartialLastFrameIsDropped) {
    std::string bytes = WavBytes(Ramp(20), 2, RATE, Encoding::S16);
    bytes += "\x01\x02";  // half a stereo frame more
    const uint32_t dataSize = 20 * 2 + 2;
    const uint32_t riffSize = uint32_t(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = char((riffSize >> (8 * i)) & 0xFF);
        bytes[40 + i] = char((dataSize >> (8 * i)) & 0xFF);
    }
    WriteFileBytes("inst/partial.wav", bytes);
    auto sound = TSound::Load("inst/partial.wav", TSound::FLAG_ONCE);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->data->channels, 2);
    EXPECT_EQ(sound->data->frames, 10);
}

// The largest block SDL is asked for while it is installed: SDL's reader reserves a chunk's
// memory before it reads the chunk.
class LargestSdlAllocation {
public:
    LargestSdlAllocation() {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        largest_ = 0;
        SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, free_);
    }
    ~LargestSdlAllocation() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
    static size_t Bytes() { return largest_; }

private:
    static void Note(size_t bytes) {
        size_t seen = largest_;
        while (bytes > seen && !largest_.compare_exchange_weak(seen, bytes)) {}
    }
    static void* Malloc(size_t bytes) {
        Note(bytes);
        return malloc_(bytes);
    }
    static void* Calloc(size_t count, size_t bytes) {
        Note(count * bytes);
        return calloc_(count, bytes);
    }
    static void* Realloc(void* block, size_t bytes) {
        Note(bytes);
        return realloc_(block, bytes);
    }
    static inline SDL_malloc_func malloc_ = nullptr;
    static inline SDL_calloc_func calloc_ = nullptr;
    static inline SDL_realloc_func realloc_ = nullptr;
    static inline SDL_free_func free_ = nullptr;
    static inline std::atomic<size_t> largest_{0};
};

constexpr uint32_t FOUR_GIB = 0xFFFFFFF0u;
constexpr size_t RIFF_LENGTH_AT = 4, FMT_LENGTH_AT = 16, DATA_LENGTH_AT = 40;
constexpr size_t RIFF_HEADER_BYTES = 8;  // "RIFF" and its length: a file without them begins at "WAVE"
constexpr size_t SMALL_BLOCK = 64 * 1024;

std::string WithLength(std::string bytes, size_t at, uint32_t length) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((length >> (8 * i)) & 0xFF);
    return bytes;
}

struct LyingCase {
    const char* name;
    std::string bytes;
    int frames;  // 0: no sound
};

// Lengths that claim gigabytes in a file of a few bytes: nothing near that much is reserved, and
// a data chunk that claims too much plays the frames that are there.
TEST_F(WavLoad, LengthsBeyondTheFileReserveOnlyWhatIsThere) {
    const std::string twoFrames = WavBytes({0.0f, 0.5f}, 1, 8000, Encoding::S16);
    const std::string lyingData = WithLength(twoFrames, DATA_LENGTH_AT, FOUR_GIB);
    const LyingCase cases[] = {
        {"data", lyingData, 2},
        {"data and riff", WithLength(lyingData, RIFF_LENGTH_AT, FOUR_GIB), 2},
        {"data, no riff header", lyingData.substr(RIFF_HEADER_BYTES), 2},
        {"data with an odd tail", lyingData + "\x01", 2},
        {"format", WithLength(twoFrames, FMT_LENGTH_AT, FOUR_GIB), 0},
    };
    for (const LyingCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes("inst/lying.wav", c.bytes);
        DecodedWav wav;
        bool decoded = false;
        {
            const LargestSdlAllocation largest;
            decoded = DecodeWavFile("inst/lying.wav", wav);
            EXPECT_LT(LargestSdlAllocation::Bytes(), SMALL_BLOCK);
        }
        ASSERT_EQ(decoded, c.frames > 0);
        if (!decoded) continue;
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.frames.size(), size_t(c.frames));
        EXPECT_EQ(wav.frames[1], 0.5f);
    }
}

// Two frames, then a chunk of padding that makes the file as large as asked. The padding is a
// hole in a sparse file, so even the largest costs no disk, and SDL never reads it.
void WriteTwoFramesPaddedTo(const std::string& path, size_t fileBytes) {
    std::string bytes = WavBytes({0.25f, -0.25f}, 1, RATE, Encoding::F32) + "JUNK";
    PutLittle(bytes, uint32_t(fileBytes - bytes.size() - 4), 4);
    WriteFileBytes(path, WithLength(bytes, RIFF_LENGTH_AT, uint32_t(fileBytes - RIFF_HEADER_BYTES)));
    std::filesystem::resize_file(path, fileBytes);
}

// The same file, padded to a megabyte it plays; padded past the limit it is not even read.
TEST_F(WavLoad, FilesAboveTheSizeLimitAreRefused) {
    constexpr size_t MEGABYTE = 1 << 20;
    WriteTwoFramesPaddedTo("inst/padded.wav", MEGABYTE);
    WriteTwoFramesPaddedTo("inst/huge.wav", LARGEST_WAV_FILE_BYTES + 1);
    DecodedWav wav;
    ASSERT_TRUE(DecodeWavFile("inst/padded.wav", wav));
    EXPECT_EQ(wav.frames.size(), 2u);
    EXPECT_FALSE(DecodeWavFile("inst/huge.wav", wav));
    EXPECT_EQ(TSound::Load("inst/huge.wav", TSound::FLAG_ONCE), nullptr);
}

}  // namespace
