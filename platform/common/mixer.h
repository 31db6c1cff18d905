// The mixer: the voices that sound, the sample data they read, and the command queue through which
// the main thread drives them. It runs inside the sound device's callback (or offline on the
// headless platform), so it never allocates, never frees and never waits.
//
// Threading: the main thread is the only producer and the device callback the only consumer of a
// lock-free ring of small commands; the callback drains it at the start of every buffer. The
// callback reports back only one flag per voice (sounding or not), through atomics. Should the
// ring ever fill up (the callback stalled), the producer locks the device out for the length of
// one drain and applies the commands itself, so no command is ever lost.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "sample_memory.h"

constexpr int MixerVoiceCount = 64;          // voices the program can hold at once
constexpr int MixerTailCount = 16;           // extra voices that fade out what a restart cut off
constexpr int MixerChunkFrames = 256;        // frames mixed in one pass over the voices
constexpr int MixerQueueCapacity = 4096;     // commands that fit between two buffers (a power of two)
constexpr double MixerRampSeconds = 0.0015;  // volume, pan and stop changes glide over this time
constexpr float MixerHeadroom = 0.5f;        // master gain before the limiter: five voices rarely clip
constexpr float MixerLimiterKnee = 0.75f;    // the master is linear below this, then bends softly to 1
constexpr float MixerHighestVolume = 1.0f;
constexpr float MixerHighestRate = 64.0f;    // rates above are played at this (the program stays below 9)
constexpr int MixerDefaultRate = 48000;      // device rate assumed before a device opens

// Band-limited copies. Playing a sample faster than its own rate moves its top partials above
// the output's Nyquist frequency, where they would fold back as audible noise. So each sound
// carries copies decimated by 2, 4, 8 ..., each low-passed below its own Nyquist frequency, and a
// voice reads the copy on which it advances at most SampleCopyStepLimit frames per output frame:
// what still folds back then lands above about 17 kHz, and the band kept reaches at least 12 kHz.
// Each copy is made from the one before by a factor of 2 with the same filter relative to its
// rate, so all of them together cost about twice the first one.
constexpr double SampleCopyStepLimit = 1.4;
constexpr double SampleHighestPlannedRate = 8.5;  // copies are made for rates up to this
constexpr int SampleMaxCopies = 6;                // the sample itself plus decimations by 2 .. 32
constexpr int SampleCopyFactor = 2;               // each copy halves the rate of the one before
constexpr double SampleCopyCutoff = 0.4;          // cycles per copy frame (its Nyquist is 0.5)
constexpr int SampleCopyHalfTaps = 24;            // filter half-length in copy frames
constexpr double SampleCopyKaiserBeta = 8.0;      // about 80 dB stop-band attenuation

// Frames of padding around every copy so that the 4-point interpolation never tests bounds: a
// looping sound is padded with its own wrapped frames, a one-shot with silence.
constexpr int SamplePadBefore = 1;
constexpr int SamplePadAfter = 3;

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
    int plannedCopies = 1;     // 1 .. SampleMaxCopies: the copies the highest planned rate needs
    // copies[k]: the sound low-passed and sampled at frames 0, 2^k, 2*2^k ... of the original,
    // with SamplePadBefore frames before and SamplePadAfter after, channels interleaved.
    std::array<SampleFrames, SampleMaxCopies> copies;
    std::atomic<int> ready{0};  // copies that are whole: 0 .. plannedCopies

    int ReadyCopies() const { return ready.load(std::memory_order_acquire); }
    bool Complete() const { return ReadyCopies() >= plannedCopies; }
    const float* CopyOrigin(int k) const { return copies[k].data() + SamplePadBefore * channels; }
};

// Makes the sound from interleaved float frames with copy 0 ready; deviceRate decides how many
// copies the highest planned rate needs. Null when the frames cannot play.
std::shared_ptr<TSoundData> MakeSoundOriginal(SampleFrames frames, int channels, int rate,
                                              bool looping, int deviceRate);
// Makes the next planned copy from the one before and publishes it; false when every planned copy
// was ready already. Only one thread at a time may make the copies of one sound.
bool MakeNextCopy(TSoundData& sound);
// Both at once: the sound with every copy ready.
std::shared_ptr<TSoundData> MakeSoundData(const std::vector<float>& frames, int channels, int rate,
                                          bool looping, int deviceRate);

// Constant-power pan law: -1 all left, 0 both at 0.707, +1 all right.
void PanGains(float pan, float& left, float& right);
// The master stage after the headroom gain: linear up to the knee, then a tanh bend that never
// reaches past 1. Anything that is not a finite number becomes silence.
float SoftLimit(float x);

struct MixerCommand {
    enum Kind : uint8_t {
        Claim,    // a new channel takes the voice: settings back to volume 1, pan 0, rate 1, silent
        Start,    // play sound from its start with the voice's settings
        Stop,     // fade out within the ramp time, then idle; keeps the settings
        Volume,   // value 0..1
        Pan,      // value -1..1
        Rate,     // value: speed factor of the sample
        Release,  // the program let go of the channel: a loop fades out as on Stop, a one-shot plays out
    };
    Kind kind = Claim;
    bool looping = false;
    uint16_t voice = 0;
    float value = 0.0f;
    const TSoundData* sound = nullptr;
};

// Single-producer single-consumer ring of commands.
class MixerQueue {
public:
    bool Push(const MixerCommand& command);  // producer; false when full
    bool Pop(MixerCommand& command);         // consumer; false when empty
    void Clear();                            // only while neither side runs

private:
    std::array<MixerCommand, MixerQueueCapacity> ring_{};
    std::atomic<uint32_t> head_{0};  // next slot the producer writes
    std::atomic<uint32_t> tail_{0};  // next slot the consumer reads
};

struct MixerVoice {
    const TSoundData* sound = nullptr;
    uint64_t position = 0;  // frames of the original, 32.32 fixed point
    uint64_t step = 0;      // advance per output frame, 32.32
    float volume = 1.0f, pan = 0.0f, rate = 1.0f;  // the channel's settings
    float gain[2] = {0.0f, 0.0f};                  // gains now, left and right
    float target[2] = {0.0f, 0.0f};                // gains the ramp heads for
    float delta[2] = {0.0f, 0.0f};                 // change per frame while ramping
    int rampLeft = 0;                              // frames left of the ramp
    bool looping = false;
    bool playing = false;   // has a sound that has neither ended nor faded out
    bool stopping = false;  // fading out; idles when the ramp ends
};

class Mixer {
public:
    Mixer();
    // The output rate; set before the device starts calling, or while it is locked out.
    void SetDeviceRate(int rate);
    int DeviceRate() const { return deviceRate_; }

    MixerQueue& Queue() { return queue_; }
    // Consumer side: applies every queued command.
    void ApplyPending();
    // Consumer side: applies the queue, then mixes frames of interleaved stereo float into out.
    void Render(float* out, int frames);
    // Consumer side: silences and forgets every voice and every queued command.
    void Clear();

    // Any thread: whether the voice had a sound playing after the last drain or buffer.
    bool Sounding(int voice) const { return sounding_[voice].load(std::memory_order_acquire) != 0; }
    int SoundingCount() const;

private:
    void Apply(const MixerCommand& command);
    void Restart(MixerVoice& voice, const TSoundData* sound, bool looping);
    void HandOverToTail(MixerVoice& voice);
    void RampTo(MixerVoice& voice, float left, float right);
    void FollowSettings(MixerVoice& voice);
    void SetStep(MixerVoice& voice);
    void MixVoice(MixerVoice& voice, int frames);
    void PublishSounding();

    int deviceRate_ = MixerDefaultRate;
    int rampFrames_ = 1;
    MixerQueue queue_;
    std::array<MixerVoice, MixerVoiceCount + MixerTailCount> voices_{};  // tails after the voices
    std::array<std::atomic<uint8_t>, MixerVoiceCount> sounding_{};
    std::array<float, MixerChunkFrames> mixLeft_{}, mixRight_{};
};
