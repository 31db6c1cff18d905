/*
 * Mixes all playing voices into interleaved stereo floats. Commands pass between threads through a
 * ring that one thread pushes and another pops, and each Render applies them all first. A voice
 * keeps its place in 32.32 fixed point and reads the band-limited copy its step calls for. A sound
 * cut off by a start or a claim fades out on a tail voice past the addressable ones. Each change
 * to the voices republishes their playing flags to atomics.
 */
#include "mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A position keeps whole frames in its upper 32 bits and the fraction in the lower; FRACTION_SCALE
// turns those lower bits into t in [0, 1).
constexpr double FIXED_ONE = 4294967296.0;  // 1.0 in 32.32 fixed point
constexpr float FRACTION_SCALE = 1.0f / 4294967296.0f;

// Mixes count frames of one voice into the accumulators. shift selects the copy (position >> shift
// is the position in copy frames). Ramp adds the gain change per frame.
template <int Channels, bool Ramp>
void MixFrames(const float* origin, int shift, uint64_t& position, uint64_t step, float* gain, const float* delta,
               int count, float* left, float* right) {
    uint64_t p = position;
    float gl = gain[0], gr = gain[1];
    for (int i = 0; i < count; ++i) {
        // Copy k runs at 1/2^k of the sound's rate, so shifting by k converts: a position of 10.5
        // frames reads as 5.25 in copy 1.
        const uint64_t at = p >> shift;
        // Interpolation reads one frame before f and two after; the copy's padding holds them.
        const float* f = origin + int64_t(at >> 32) * Channels;
        const float t = float(uint32_t(at)) * FRACTION_SCALE;
        const float l = InterpolateFrame<Channels>(f, t);
        if constexpr (Channels == 1) {
            left[i] += l * gl;
            right[i] += l * gr;
        } else {
            const float r = InterpolateFrame<Channels>(f + 1, t);
            left[i] += l * gl;
            right[i] += r * gr;
        }
        if constexpr (Ramp) {
            gl += delta[0];
            gr += delta[1];
        }
        p += step;
    }
    position = p;
    gain[0] = gl;
    gain[1] = gr;
}

using MixFunction = void (*)(const float*, int, uint64_t&, uint64_t, float*, const float*, int, float*, float*);
// Indexed by [channels - 1][ramping].
constexpr MixFunction MIX_TABLE[2][2] = {
    {MixFrames<1, false>, MixFrames<1, true>},
    {MixFrames<2, false>, MixFrames<2, true>},
};

float Clamp(float value, float low, float high) {
    if (!(value >= low)) return low;  // NaN lands here too
    return value > high ? high : value;
}

}  // namespace

void PanGains(float pan, float& left, float& right) {
    pan = Clamp(pan, -1.0f, 1.0f);
    // Constant power: pan -1 gives angle 0 and pan 1 gives pi/2, while the centre gives cos = sin
    // ≈ 0.707, so left² + right² stays 1.
    const double angle = (double(pan) + 1.0) * std::numbers::pi / 4.0;
    // At the very ends the far side is exactly silent, not a rounding error above it.
    left = pan == 1.0f ? 0.0f : float(std::cos(angle));
    right = pan == -1.0f ? 0.0f : float(std::sin(angle));
}

float SoftLimit(float x) {
    if (!std::isfinite(x)) return 0.0f;
    const float magnitude = std::fabs(x);
    if (magnitude <= MIXER_LIMITER_KNEE) return x;
    // Above the knee, tanh squeezes the excess into the room left below 1 with a slope of 1 at the
    // knee, so there is no kink; min keeps rounding from passing 1.
    const float room = 1.0f - MIXER_LIMITER_KNEE;
    const float bent = MIXER_LIMITER_KNEE + room * std::tanh((magnitude - MIXER_LIMITER_KNEE) / room);
    return std::copysign(std::min(bent, 1.0f), x);
}

// ---- Command queue ---------------------------------------------------------------------------------

bool MixerQueue::Push(const MixerCommand& command) {
    // Each side loads its own index relaxed, so only one thread may push and only one pop. The
    // unsigned difference head - tail stays right across wraparound, and the mask needs a
    // power-of-two capacity. A full ring drops the command.
    const uint32_t head = head_.load(std::memory_order_relaxed);
    const uint32_t tail = tail_.load(std::memory_order_acquire);
    if (head - tail >= MIXER_QUEUE_CAPACITY) return false;
    ring_[head & (MIXER_QUEUE_CAPACITY - 1)] = command;
    head_.store(head + 1, std::memory_order_release);
    return true;
}

bool MixerQueue::Pop(MixerCommand& command) {
    const uint32_t tail = tail_.load(std::memory_order_relaxed);
    const uint32_t head = head_.load(std::memory_order_acquire);
    if (tail == head) return false;
    command = ring_[tail & (MIXER_QUEUE_CAPACITY - 1)];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
}

// ---- Mixer -----------------------------------------------------------------------------------------

Mixer::Mixer() { SetDeviceRate(MIXER_DEFAULT_RATE); }

void Mixer::SetDeviceRate(int rate) {
    deviceRate_ = rate > 0 ? rate : MIXER_DEFAULT_RATE;
    // At least one frame, so RampTo never divides by zero; every voice's step depends on the
    // device rate and is remade.
    rampFrames_ = std::max(1, int(std::lround(MIXER_RAMP_SECONDS * deviceRate_)));
    for (MixerVoice& voice : voices_) SetStep(voice);
}

void Mixer::Clear() {
    MixerCommand ignored;
    while (queue_.Pop(ignored)) {}
    for (MixerVoice& voice : voices_) voice = MixerVoice{};
    PublishSounding();
}

int Mixer::SoundingCount() const {
    int count = 0;
    for (int v = 0; v < MIXER_VOICE_COUNT; ++v) count += Sounding(v) ? 1 : 0;
    return count;
}

void Mixer::ApplyPending() {
    MixerCommand command;
    while (queue_.Pop(command)) Apply(command);
    PublishSounding();
}

void Mixer::Apply(const MixerCommand& command) {
    // Only the addressable voices take commands; the tail voices beyond them are reached only
    // through HandOverToTail.
    if (command.voice >= MIXER_VOICE_COUNT) return;
    MixerVoice& voice = voices_[command.voice];
    switch (command.kind) {
        case MixerCommand::Claim:
            HandOverToTail(voice);
            voice = MixerVoice{};
            break;
        case MixerCommand::Start:
            Restart(voice, command.sound, command.looping);
            break;
        case MixerCommand::Release:
            if (!voice.looping) break;  // a one-shot plays to its end; a loop would never end
            [[fallthrough]];
        case MixerCommand::Stop:
            // A voice already stopping keeps its current fade rather than having its ramp length
            // start again.
            if (voice.playing && !voice.stopping) {
                voice.stopping = true;
                RampTo(voice, 0.0f, 0.0f);
            }
            break;
        case MixerCommand::Volume:
            voice.volume = Clamp(command.value, 0.0f, MIXER_HIGHEST_VOLUME);
            FollowSettings(voice);
            break;
        case MixerCommand::Pan:
            voice.pan = Clamp(command.value, -1.0f, 1.0f);
            FollowSettings(voice);
            break;
        case MixerCommand::Rate:
            voice.rate = Clamp(command.value, 0.0f, MIXER_HIGHEST_RATE);
            SetStep(voice);
            break;
    }
}

// A start cuts whatever the voice played; that sound fades out on a tail voice instead of
// stopping dead.
void Mixer::Restart(MixerVoice& voice, const TSoundData* sound, bool looping) {
    // The hand-over must come first: it copies the voice with its old sound to a tail before these
    // fields are overwritten. A null sound leaves the voice stopped.
    HandOverToTail(voice);
    if (sound == nullptr) return;
    voice.sound = sound;
    voice.looping = looping;
    voice.position = 0;
    voice.playing = true;
    voice.stopping = false;
    SetStep(voice);
    float left, right;
    PanGains(voice.pan, left, right);
    voice.gain[0] = voice.target[0] = voice.volume * left;
    voice.gain[1] = voice.target[1] = voice.volume * right;
    voice.rampLeft = 0;
}

void Mixer::HandOverToTail(MixerVoice& voice) {
    // A voice at zero gain with no ramp is dropped rather than handed on; when every tail is busy,
    // the old sound stops dead.
    const bool audible = voice.playing && (voice.gain[0] != 0.0f || voice.gain[1] != 0.0f || voice.rampLeft > 0);
    if (audible) {
        for (int t = MIXER_VOICE_COUNT; t < MIXER_VOICE_COUNT + MIXER_TAIL_COUNT; ++t) {
            MixerVoice& tail = voices_[t];
            if (tail.playing) continue;
            // The copy keeps position, step and gains, so the tail carries on exactly where the
            // voice was and fades from there.
            tail = voice;
            tail.stopping = true;
            RampTo(tail, 0.0f, 0.0f);
            break;
        }
    }
    voice.playing = false;
    voice.stopping = false;
    voice.sound = nullptr;
    voice.rampLeft = 0;
}

void Mixer::RampTo(MixerVoice& voice, float left, float right) {
    voice.target[0] = left;
    voice.target[1] = right;
    // The change is spread evenly: with 400 ramp frames, a gain of 0.8 falls by 0.002 each frame.
    voice.delta[0] = (left - voice.gain[0]) / float(rampFrames_);
    voice.delta[1] = (right - voice.gain[1]) / float(rampFrames_);
    voice.rampLeft = rampFrames_;
}

// A new volume or pan glides on a sounding voice; on a silent one it is simply kept.
void Mixer::FollowSettings(MixerVoice& voice) {
    float left, right;
    PanGains(voice.pan, left, right);
    left *= voice.volume;
    right *= voice.volume;
    // A stopping voice keeps fading to silence; the new volume and pan stay in its fields for the
    // next start.
    if (voice.stopping) return;
    if (voice.playing) {
        RampTo(voice, left, right);
    } else {
        voice.gain[0] = voice.target[0] = left;
        voice.gain[1] = voice.target[1] = right;
    }
}

void Mixer::SetStep(MixerVoice& voice) {
    if (voice.sound == nullptr) return;
    // Source frames per device frame: at rate 1, a 22050 Hz sound on a 44100 Hz device gives 0.5,
    // a step of 2^31. Rate 0 holds the voice in place.
    const double frames = double(voice.rate) * voice.sound->rate / deviceRate_;
    voice.step = uint64_t(frames * FIXED_ONE + 0.5);
}

bool Mixer::Render(float* out, int frames) {
    ApplyPending();
    // At rest every voice is idle, and silence passes the limiter unchanged.
    if (std::none_of(voices_.begin(), voices_.end(), [](const MixerVoice& v) { return v.playing; })) {
        std::fill_n(out, size_t(frames) * 2, 0.0f);
        PublishSounding();
        return false;
    }
    for (int done = 0; done < frames;) {
        const int count = std::min(frames - done, MIXER_CHUNK_FRAMES);
        std::fill_n(mixLeft_.begin(), count, 0.0f);
        std::fill_n(mixRight_.begin(), count, 0.0f);
        for (MixerVoice& voice : voices_)
            if (voice.playing) MixVoice(voice, count);
        for (int i = 0; i < count; ++i) {
            // Output is interleaved, left at even indices and right at odd; headroom scales the
            // sum before the limiter.
            out[2 * (done + i)] = SoftLimit(mixLeft_[i] * MIXER_HEADROOM);
            out[2 * (done + i) + 1] = SoftLimit(mixRight_[i] * MIXER_HEADROOM);
        }
        done += count;
    }
    PublishSounding();
    return true;
}

// Mixes in segments that end where the sound ends or loops and where a ramp ends, so the frame
// loop itself tests nothing.
void Mixer::MixVoice(MixerVoice& voice, int frames) {
    const TSoundData& sound = *voice.sound;
    const uint64_t end = uint64_t(sound.frames) << 32;
    // Until its copies for high rates are made, a fast voice reads the best one there is.
    const int ready = sound.ReadyCopies();
    int copy = 0;
    const double stepFrames = double(voice.step) / FIXED_ONE;
    while (copy + 1 < ready && stepFrames > SAMPLE_COPY_STEP_LIMIT * double(1 << copy)) ++copy;
    const MixFunction* mix = MIX_TABLE[sound.channels - 1];
    for (int done = 0; done < frames;) {
        if (voice.position >= end) {
            if (!voice.looping) {
                voice.playing = voice.stopping = false;
                voice.sound = nullptr;
                return;
            }
            // A loop wraps and keeps its overshoot: with the end at 100 frames, 101.25 becomes
            // 1.25.
            voice.position %= end;
        }
        int count = frames - done;
        if (voice.step > 0) {
            // Ceiling division: with 10 frames left at a step of 3, 4 frames are mixed, at offsets
            // 0, 3, 6 and 9.
            const uint64_t untilEnd = (end - voice.position + voice.step - 1) / voice.step;
            if (untilEnd < uint64_t(count)) count = int(untilEnd);
        }
        const bool ramping = voice.rampLeft > 0;
        // The segment also stops where the ramp ends, so the gains can be set exactly to their
        // targets.
        if (ramping) count = std::min(count, voice.rampLeft);
        if (!ramping && voice.gain[0] == 0.0f && voice.gain[1] == 0.0f) {
            voice.position += voice.step * uint64_t(count);  // silent: only time passes
        } else {
            mix[ramping](sound.CopyOrigin(copy), copy, voice.position, voice.step, voice.gain, voice.delta, count,
                         mixLeft_.data() + done, mixRight_.data() + done);
        }
        done += count;
        if (ramping) {
            voice.rampLeft -= count;
            if (voice.rampLeft == 0) {
                voice.gain[0] = voice.target[0];
                voice.gain[1] = voice.target[1];
                if (voice.stopping) {
                    voice.playing = voice.stopping = false;
                    voice.sound = nullptr;
                    return;
                }
            }
        }
    }
}

// Publishes only the addressable voices, each with a release store; tail voices are never
// reported.
void Mixer::PublishSounding() {
    for (int v = 0; v < MIXER_VOICE_COUNT; ++v)
        sounding_[v].store(voices_[v].playing ? 1 : 0, std::memory_order_release);
}
