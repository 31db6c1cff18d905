// Small tools for the audio tests: WAV files written byte by byte, test signals, and measures of
// the rendered stereo sound.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/wav_bytes.h"

namespace audio_test {

constexpr double PI = 3.14159265358979323846;
constexpr int RATE = 48000;

// The encodings WavBytes can write: unsigned 8-bit, signed 16-bit and 24-bit PCM, and 32-bit
// float.
enum class Encoding { U8, S16, S24, F32 };

// A RIFF/WAVE file holding the interleaved frames in the given encoding.
inline std::string WavBytes(const std::vector<float>& frames, int channels, int rate, Encoding encoding) {
    const int bits = encoding == Encoding::U8    ? 8
                     : encoding == Encoding::S16 ? 16
                     : encoding == Encoding::S24 ? 24
                                                 : 32;
    std::string data;
    for (float x : frames) {
        // The integer encodings use this clamped value; float frames are written from x unclamped.
        const double clamped = std::fmax(-1.0, std::fmin(1.0, double(x)));
        switch (encoding) {
            case Encoding::U8:
                // An offset of 128 makes silence 128. A frame of -1 gives 0, and +1 would give
                // 256, so it is capped at 255.
                PutLittle(data, uint32_t(std::min(255L, std::lround(clamped * 128.0) + 128)), 1);
                break;
            case Encoding::S16:
                // Scaling by 32768 lets -1 reach -32768 exactly, while +1 would overshoot by one
                // and is capped at 32767. Negative values pass through int32_t on the way to
                // PutLittle.
                PutLittle(data, uint32_t(int32_t(std::min(32767L, std::lround(clamped * 32768.0)))), 2);
                break;
            case Encoding::S24:
                // The same scheme at 24 bits: -1 gives -8388608, and +1 is capped at 8388607.
                PutLittle(data, uint32_t(int32_t(std::min(8388607L, std::lround(clamped * 8388608.0)))), 3);
                break;
            case Encoding::F32: {
                float f = x;
                uint32_t word;
                // memcpy carries the float's bit pattern into the word unchanged.
                std::memcpy(&word, &f, 4);
                PutLittle(data, word, 4);
                break;
            }
        }
    }
    WavFormat format;
    // Float frames are tagged as IEEE float and every integer encoding as PCM.
    format.encoding = encoding == Encoding::F32 ? WAV_IEEE_FLOAT : WAV_PCM;
    format.channels = uint16_t(channels);
    format.rate = uint32_t(rate);
    format.bits = uint16_t(bits);
    return WavFileBytes(format, data);
}

inline void WriteWav(const std::string& path, const std::vector<float>& frames, int channels = 1, int rate = RATE,
                     Encoding encoding = Encoding::F32) {
    WriteFileBytes(path, WavBytes(frames, channels, rate, encoding));
}

// cycles whole periods of a sine over count mono frames: loops without a seam.
inline std::vector<float> SineLoop(int count, int cycles, float amplitude = 1.0f, double phase = 0.0) {
    std::vector<float> frames(count);
    // With 4800 frames and 10 cycles, each period is 480 frames. The phase reaches a full turn
    // only at frame count, which is the next loop's frame 0, so the loop joins without a seam.
    for (int i = 0; i < count; ++i) frames[i] = float(amplitude * std::sin(2.0 * PI * cycles * i / count + phase));
    return frames;
}

inline std::vector<float> Constant(int count, float value) { return std::vector<float>(count, value); }

// Frames [from, to) of one side (0 left, 1 right) of interleaved stereo.
inline std::vector<float> Side(const std::vector<float>& stereo, int side, int from = 0, int to = -1) {
    const int frames = int(stereo.size() / 2);
    // A negative or too-large end means the last frame.
    if (to < 0 || to > frames) to = frames;
    std::vector<float> result;
    for (int i = from; i < to; ++i) result.push_back(stereo[2 * i + side]);
    return result;
}

inline double Rms(const std::vector<float>& x) {
    double sum = 0.0;
    for (float v : x) sum += double(v) * v;
    // Empty input gives 0 instead of dividing by zero.
    return x.empty() ? 0.0 : std::sqrt(sum / x.size());
}

inline float Peak(const std::vector<float>& x) {
    float peak = 0.0f;
    for (float v : x) peak = std::fmax(peak, std::fabs(v));
    return peak;
}

inline float LargestStep(const std::vector<float>& x) {
    float step = 0.0f;
    for (size_t i = 1; i < x.size(); ++i) step = std::fmax(step, std::fabs(x[i] - x[i - 1]));
    return step;
}

inline int ZeroCrossings(const std::vector<float>& x) {
    int count = 0;
    // Counts sign changes; zero counts as non-negative.
    for (size_t i = 1; i < x.size(); ++i) count += (x[i - 1] < 0.0f) != (x[i] < 0.0f) ? 1 : 0;
    return count;
}

// Amplitude of the sinusoid at frequency (cycles per frame) in x, by correlation.
inline double Amplitude(const std::vector<float>& x, double frequency) {
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        re += x[i] * std::cos(2.0 * PI * frequency * double(i));
        im += x[i] * std::sin(2.0 * PI * frequency * double(i));
    }
    // For A times sin of whole cycles over N frames, the correlation has magnitude A times N over
    // 2, so scaling by 2 over N gives back A.
    return 2.0 * std::sqrt(re * re + im * im) / double(x.size());
}

}  // namespace audio_test
