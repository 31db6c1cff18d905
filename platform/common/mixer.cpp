#include "mixer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double FixedOne = 4294967296.0;  // 1.0 in 32.32 fixed point
constexpr float FractionScale = 1.0f / 4294967296.0f;

// ---- Band-limited copies ----------------------------------------------------------------------

// Every copy comes from the one before it through this one filter: a Kaiser-windowed sinc over
// the frames of the copy before, cut off at SampleCopyCutoff of the new copy's rate.
constexpr int CascadeHalfTaps = SampleCopyHalfTaps * SampleCopyFactor;
constexpr int CascadeTaps = 2 * CascadeHalfTaps + 1;
// Taps that fall on frames of one phase (frame index modulo the factor) of the copy before.
constexpr int PhaseTaps = (CascadeTaps + SampleCopyFactor - 1) / SampleCopyFactor;
// New frames filtered side by side: the taps run across a block, which the compiler spreads over
// vector lanes.
constexpr int CopyBlockFrames = 64;
constexpr int CopyTileBlocks = 64;  // blocks of one channel whose input is split by phase at a time

double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-12) break;
    }
    return sum;
}

// phase[p][s] is the tap on frame p + factor * s of the window over the copy before; a phase
// with fewer taps than PhaseTaps ends in zeros.
struct CascadeFilter {
    std::array<std::array<float, PhaseTaps>, SampleCopyFactor> phase{};
};

CascadeFilter MakeCascadeFilter() {
    const double cutoff = SampleCopyCutoff / SampleCopyFactor;  // cycles per frame of the copy before
    std::array<double, CascadeTaps> taps{};
    double sum = 0.0;
    for (int t = -CascadeHalfTaps; t <= CascadeHalfTaps; ++t) {
        const double x = 2.0 * cutoff * t;
        const double sinc = t == 0 ? 1.0 : std::sin(Pi * x) / (Pi * x);
        const double r = double(t) / CascadeHalfTaps;
        const double window = BesselI0(SampleCopyKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) /
                              BesselI0(SampleCopyKaiserBeta);
        taps[size_t(t + CascadeHalfTaps)] = sinc * window;
        sum += sinc * window;
    }
    CascadeFilter filter;
    for (int u = 0; u < CascadeTaps; ++u)
        filter.phase[size_t(u % SampleCopyFactor)][size_t(u / SampleCopyFactor)] = float(taps[size_t(u)] / sum);
    return filter;
}

const CascadeFilter& TheCascadeFilter() {
    static const CascadeFilter filter = MakeCascadeFilter();  // made once, by whichever thread is first
    return filter;
}

// Frames of copy k that the interpolation may read: the pad before, every frame at or before
// the sound's last frame, and the pad after.
int64_t CopyFrameCount(int64_t frames, int k) {
    return SamplePadBefore + ((frames - 1) >> k) + 1 + SamplePadAfter;
}

// The sound's own frames in copy k, pads not counted.
int64_t CopyBodyFrames(int64_t frames, int k) { return ((frames - 1) >> k) + 1; }

// Copy 0: the sound itself between its pads: wrapped frames for a loop, silence for a one-shot.
// Frames decoded with room to spare are padded where they lie.
SampleFrames PaddedOriginal(SampleFrames frames, int channels, int64_t count, bool looping) {
    auto pad = [&](int64_t from, int64_t to) {
        std::vector<float> values;
        for (int64_t i = from; i < to; ++i) {
            int64_t wrapped = i % count;
            if (wrapped < 0) wrapped += count;
            for (int c = 0; c < channels; ++c)
                values.push_back(looping ? frames[size_t(wrapped * channels + c)] : 0.0f);
        }
        return values;
    };
    const std::vector<float> before = pad(-SamplePadBefore, 0);
    const std::vector<float> after = pad(count, count + SamplePadAfter);
    frames.insert(frames.begin(), before.begin(), before.end());
    frames.insert(frames.end(), after.begin(), after.end());
    return frames;
}

// Frame i of one channel of a copy as the next copy's filter sees it beyond the copy's own
// frames: wrapped for a loop (exact when the loop's length is a multiple of the decimation), the
// copy's pads and then silence for a one-shot.
float CopyFrameAt(const float* origin, int channels, int channel, int64_t body, bool looping,
                  int64_t i) {
    if (i >= 0 && i < body) return origin[i * channels + channel];
    if (looping) {
        i %= body;
        if (i < 0) i += body;
        return origin[i * channels + channel];
    }
    if (i >= -SamplePadBefore && i < body + SamplePadAfter) return origin[i * channels + channel];
    return 0.0f;
}

// Frame j of copy k (pads included) is the filter centred on frame factor * (j - SamplePadBefore)
// of copy k - 1. A tile of copy k - 1 at a time is split by phase (frame index modulo the
// factor), so that every tap reads a run of consecutive frames for a whole block of new frames,
// from a split small enough to stay in the cache.
SampleFrames DecimatedCopy(const TSoundData& sound, int k) {
    constexpr int64_t TileFrames = CopyTileBlocks * CopyBlockFrames;
    constexpr int64_t PhaseLength = TileFrames + PhaseTaps;
    const int channels = sound.channels;
    const float* before = sound.CopyOrigin(k - 1);
    const int64_t beforeBody = CopyBodyFrames(sound.frames, k - 1);
    const int64_t total = CopyFrameCount(sound.frames, k);
    const int64_t first = -int64_t(SamplePadBefore) * SampleCopyFactor - CascadeHalfTaps;
    const CascadeFilter& filter = TheCascadeFilter();

    SampleFrames copy(size_t(total * channels));
    std::vector<float> phases(size_t(SampleCopyFactor * PhaseLength));
    for (int c = 0; c < channels; ++c) {
        for (int64_t tile = 0; tile < total; tile += TileFrames) {
            const int64_t start = first + tile * SampleCopyFactor;
            for (int64_t m = 0; m < SampleCopyFactor * PhaseLength; ++m)
                phases[size_t((m % SampleCopyFactor) * PhaseLength + m / SampleCopyFactor)] =
                    CopyFrameAt(before, channels, c, beforeBody, sound.loopPadding, start + m);
            const int64_t tileEnd = std::min(total, tile + TileFrames);
            for (int64_t from = tile; from < tileEnd; from += CopyBlockFrames) {
                float sums[CopyBlockFrames] = {};
                for (int p = 0; p < SampleCopyFactor; ++p) {
                    const float* line = phases.data() + p * PhaseLength + (from - tile);
                    for (int s = 0; s < PhaseTaps; ++s) {
                        const float tap = filter.phase[size_t(p)][size_t(s)];
                        const float* x = line + s;
                        for (int b = 0; b < CopyBlockFrames; ++b) sums[b] += tap * x[b];
                    }
                }
                const int64_t count = std::min<int64_t>(CopyBlockFrames, tileEnd - from);
                for (int64_t b = 0; b < count; ++b) copy[size_t((from + b) * channels + c)] = sums[b];
            }
        }
    }
    return copy;
}

int CopiesNeeded(int rate, int deviceRate) {
    const double highestStep = SampleHighestPlannedRate * rate / std::max(1, deviceRate);
    int copies = 1;
    while (copies < SampleMaxCopies && SampleCopyStepLimit * double(1 << (copies - 1)) < highestStep)
        ++copies;
    return copies;
}

// ---- Interpolation ------------------------------------------------------------------------------

// Catmull-Rom through x1..x2 with the outer neighbours x0 and x3, at t in [0, 1).
inline float Cubic(float x0, float x1, float x2, float x3, float t) {
    float a = 0.5f * (x3 - x0) + 1.5f * (x1 - x2);
    float b = x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3;
    float c = 0.5f * (x2 - x0);
    return ((a * t + b) * t + c) * t + x1;
}

// Mixes count frames of one voice into the accumulators. shift selects the copy (position >> shift
// is the position in copy frames). Ramp adds the gain change per frame.
template <int Channels, bool Ramp>
void MixFrames(const float* origin, int shift, uint64_t& position, uint64_t step, float* gain,
               const float* delta, int count, float* left, float* right) {
    uint64_t p = position;
    float gl = gain[0], gr = gain[1];
    for (int i = 0; i < count; ++i) {
        const uint64_t at = p >> shift;
        const float* f = origin + int64_t(at >> 32) * Channels;
        const float t = float(uint32_t(at)) * FractionScale;
        const float l = Cubic(f[-Channels], f[0], f[Channels], f[2 * Channels], t);
        if constexpr (Channels == 1) {
            left[i] += l * gl;
            right[i] += l * gr;
        } else {
            const float r = Cubic(f[-1], f[1], f[3], f[5], t);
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

using MixFunction = void (*)(const float*, int, uint64_t&, uint64_t, float*, const float*, int,
                             float*, float*);
// Indexed by [channels - 1][ramping].
constexpr MixFunction MixTable[2][2] = {
    {MixFrames<1, false>, MixFrames<1, true>},
    {MixFrames<2, false>, MixFrames<2, true>},
};

float Clamp(float value, float low, float high) {
    if (!(value >= low)) return low;  // NaN lands here too
    return value > high ? high : value;
}

}  // namespace

// ---- Sound data ------------------------------------------------------------------------------------

std::shared_ptr<TSoundData> MakeSoundOriginal(SampleFrames frames, int channels, int rate,
                                              bool looping, int deviceRate) {
    if (channels < 1 || channels > 2 || rate <= 0) return nullptr;
    const int64_t count = int64_t(frames.size()) / channels;
    if (count <= 0) return nullptr;
    frames.resize(size_t(count * channels));
    auto data = std::make_shared<TSoundData>();
    data->channels = channels;
    data->rate = rate;
    data->frames = count;
    data->loopPadding = looping;
    data->plannedCopies = CopiesNeeded(rate, deviceRate);
    data->copies[0] = PaddedOriginal(std::move(frames), channels, count, looping);
    data->ready.store(1, std::memory_order_release);
    return data;
}

bool MakeNextCopy(TSoundData& sound) {
    const int k = sound.ReadyCopies();
    if (k < 1 || k >= sound.plannedCopies) return false;
    sound.copies[size_t(k)] = DecimatedCopy(sound, k);
    sound.ready.store(k + 1, std::memory_order_release);
    return true;
}

std::shared_ptr<TSoundData> MakeSoundData(const std::vector<float>& frames, int channels, int rate,
                                          bool looping, int deviceRate) {
    auto data = MakeSoundOriginal(SampleFrames(frames.begin(), frames.end()), channels, rate, looping,
                                  deviceRate);
    if (data) while (MakeNextCopy(*data)) {}
    return data;
}

void PanGains(float pan, float& left, float& right) {
    pan = Clamp(pan, -1.0f, 1.0f);
    const double angle = (double(pan) + 1.0) * Pi / 4.0;
    // At the very ends the far side is exactly silent, not a rounding error above it.
    left = pan == 1.0f ? 0.0f : float(std::cos(angle));
    right = pan == -1.0f ? 0.0f : float(std::sin(angle));
}

float SoftLimit(float x) {
    if (!std::isfinite(x)) return 0.0f;
    const float magnitude = std::fabs(x);
    if (magnitude <= MixerLimiterKnee) return x;
    const float room = 1.0f - MixerLimiterKnee;
    const float bent = MixerLimiterKnee + room * std::tanh((magnitude - MixerLimiterKnee) / room);
    return std::copysign(std::min(bent, 1.0f), x);
}

// ---- Command queue ---------------------------------------------------------------------------------

bool MixerQueue::Push(const MixerCommand& command) {
    const uint32_t head = head_.load(std::memory_order_relaxed);
    const uint32_t tail = tail_.load(std::memory_order_acquire);
    if (head - tail >= MixerQueueCapacity) return false;
    ring_[head & (MixerQueueCapacity - 1)] = command;
    head_.store(head + 1, std::memory_order_release);
    return true;
}

bool MixerQueue::Pop(MixerCommand& command) {
    const uint32_t tail = tail_.load(std::memory_order_relaxed);
    const uint32_t head = head_.load(std::memory_order_acquire);
    if (tail == head) return false;
    command = ring_[tail & (MixerQueueCapacity - 1)];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
}

void MixerQueue::Clear() {
    head_.store(0, std::memory_order_relaxed);
    tail_.store(0, std::memory_order_relaxed);
}

// ---- Mixer -----------------------------------------------------------------------------------------

Mixer::Mixer() { SetDeviceRate(MixerDefaultRate); }

void Mixer::SetDeviceRate(int rate) {
    deviceRate_ = rate > 0 ? rate : MixerDefaultRate;
    rampFrames_ = std::max(1, int(std::lround(MixerRampSeconds * deviceRate_)));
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
    for (int v = 0; v < MixerVoiceCount; ++v) count += Sounding(v) ? 1 : 0;
    return count;
}

void Mixer::ApplyPending() {
    MixerCommand command;
    while (queue_.Pop(command)) Apply(command);
    PublishSounding();
}

void Mixer::Apply(const MixerCommand& command) {
    if (command.voice >= MixerVoiceCount) return;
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
        if (voice.playing && !voice.stopping) {
            voice.stopping = true;
            RampTo(voice, 0.0f, 0.0f);
        }
        break;
    case MixerCommand::Volume:
        voice.volume = Clamp(command.value, 0.0f, MixerHighestVolume);
        FollowSettings(voice);
        break;
    case MixerCommand::Pan:
        voice.pan = Clamp(command.value, -1.0f, 1.0f);
        FollowSettings(voice);
        break;
    case MixerCommand::Rate:
        voice.rate = Clamp(command.value, 0.0f, MixerHighestRate);
        SetStep(voice);
        break;
    }
}

// A start cuts whatever the voice played; that sound fades out on a tail voice instead of
// stopping dead.
void Mixer::Restart(MixerVoice& voice, const TSoundData* sound, bool looping) {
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
    const bool audible = voice.playing && (voice.gain[0] != 0.0f || voice.gain[1] != 0.0f ||
                                           voice.rampLeft > 0);
    if (audible) {
        for (int t = MixerVoiceCount; t < MixerVoiceCount + MixerTailCount; ++t) {
            MixerVoice& tail = voices_[t];
            if (tail.playing) continue;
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
    const double frames = double(voice.rate) * voice.sound->rate / deviceRate_;
    voice.step = uint64_t(frames * FixedOne + 0.5);
}

void Mixer::Render(float* out, int frames) {
    ApplyPending();
    // At rest every voice is idle, and silence passes the limiter unchanged.
    if (std::none_of(voices_.begin(), voices_.end(), [](const MixerVoice& v) { return v.playing; })) {
        std::fill_n(out, size_t(frames) * 2, 0.0f);
        PublishSounding();
        return;
    }
    for (int done = 0; done < frames;) {
        const int count = std::min(frames - done, MixerChunkFrames);
        std::fill_n(mixLeft_.begin(), count, 0.0f);
        std::fill_n(mixRight_.begin(), count, 0.0f);
        for (MixerVoice& voice : voices_)
            if (voice.playing) MixVoice(voice, count);
        for (int i = 0; i < count; ++i) {
            out[2 * (done + i)] = SoftLimit(mixLeft_[i] * MixerHeadroom);
            out[2 * (done + i) + 1] = SoftLimit(mixRight_[i] * MixerHeadroom);
        }
        done += count;
    }
    PublishSounding();
}

// Mixes in segments that end where the sound ends or loops and where a ramp ends, so the frame
// loop itself tests nothing.
void Mixer::MixVoice(MixerVoice& voice, int frames) {
    const TSoundData& sound = *voice.sound;
    const uint64_t end = uint64_t(sound.frames) << 32;
    // Until its copies for high rates are made, a fast voice reads the best one there is.
    const int ready = sound.ReadyCopies();
    int copy = 0;
    const double stepFrames = double(voice.step) / FixedOne;
    while (copy + 1 < ready && stepFrames > SampleCopyStepLimit * double(1 << copy)) ++copy;
    const MixFunction* mix = MixTable[sound.channels - 1];
    for (int done = 0; done < frames;) {
        if (voice.position >= end) {
            if (!voice.looping) {
                voice.playing = voice.stopping = false;
                voice.sound = nullptr;
                return;
            }
            voice.position %= end;
        }
        int count = frames - done;
        if (voice.step > 0) {
            const uint64_t untilEnd = (end - voice.position + voice.step - 1) / voice.step;
            if (untilEnd < uint64_t(count)) count = int(untilEnd);
        }
        const bool ramping = voice.rampLeft > 0;
        if (ramping) count = std::min(count, voice.rampLeft);
        if (!ramping && voice.gain[0] == 0.0f && voice.gain[1] == 0.0f) {
            voice.position += voice.step * uint64_t(count);  // silent: only time passes
        } else {
            mix[ramping](sound.CopyOrigin(copy), copy, voice.position, voice.step, voice.gain,
                         voice.delta, count, mixLeft_.data() + done, mixRight_.data() + done);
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

void Mixer::PublishSounding() {
    for (int v = 0; v < MixerVoiceCount; ++v)
        sounding_[v].store(voices_[v].playing ? 1 : 0, std::memory_order_release);
}
