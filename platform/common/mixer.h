// The mixer: the voices that sound, reading the sounds of sound_data.h, and the command queue
// through which the main thread drives them. It runs inside the sound device's callback (or
// offline on the headless platform), so it never allocates, never frees and never waits.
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

#include "sound_data.h"

constexpr int MIXER_VOICE_COUNT = 64;          // voices the program can hold at once
constexpr int MIXER_TAIL_COUNT = 16;           // extra voices that fade out what a restart cut off
constexpr int MIXER_CHUNK_FRAMES = 256;        // frames mixed in one pass over the voices
constexpr int MIXER_QUEUE_CAPACITY = 4096;     // commands that fit between two buffers (a power of two)
constexpr double MIXER_RAMP_SECONDS = 0.0015;  // volume, pan and stop changes glide over this time
constexpr float MIXER_HEADROOM = 0.5f;         // master gain before the limiter: five voices rarely clip
constexpr float MIXER_LIMITER_KNEE = 0.75f;    // the master is linear below this, then bends softly to 1
constexpr float MIXER_HIGHEST_VOLUME = 1.0f;
constexpr float MIXER_HIGHEST_RATE = 64.0f;  // rates above are played at this (the program stays below 9)
constexpr int MIXER_DEFAULT_RATE = 48000;    // device rate assumed before a device opens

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

private:
    std::array<MixerCommand, MIXER_QUEUE_CAPACITY> ring_{};
    std::atomic<uint32_t> head_{0};  // next slot the producer writes
    std::atomic<uint32_t> tail_{0};  // next slot the consumer reads
};

struct MixerVoice {
    const TSoundData* sound = nullptr;
    uint64_t position = 0;                         // frames of the original, 32.32 fixed point
    uint64_t step = 0;                             // advance per output frame, 32.32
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
    // False when no voice was playing, so that out holds silence.
    bool Render(float* out, int frames);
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

    int deviceRate_ = MIXER_DEFAULT_RATE;
    int rampFrames_ = 1;
    MixerQueue queue_;
    std::array<MixerVoice, MIXER_VOICE_COUNT + MIXER_TAIL_COUNT> voices_{};  // tails after the voices
    std::array<std::atomic<uint8_t>, MIXER_VOICE_COUNT> sounding_{};
    std::array<float, MIXER_CHUNK_FRAMES> mixLeft_{}, mixRight_{};
};
