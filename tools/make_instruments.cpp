// make_instruments <folder>: synthesizes the instrument samples the program loads from inst/:
// four drum kits of eight one-shot hits (d<kit>-<hit>.wav) and the looping melodic sounds
// (lead1..3, accompany1..3, bass1..4). All are 16-bit PCM mono at 48 kHz, made from fixed seeds
// so that every build writes the same bytes.
//
// The melodic loops sound the note C at their own pitch (the program plays note "C-4" at rate 1)
// and repeat seamlessly: every partial runs a whole number of periods through the loop. They are
// summed from sines below 20 kHz with most of their energy in the low partials, since the program
// plays them up to about eight times faster. A loop cannot carry an envelope; the program's own
// per-row envelope shapes the notes. Drum hits decay to silence and start without a click.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int SAMPLE_RATE = 48000;
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;
constexpr double TOP_HZ = 20000.0;          // no partial above
constexpr double TOP_FADE_HZ = 16000.0;     // partials fade out from here to TOP_HZ
constexpr double FADE_IN_SECONDS = 0.001;   // drum hits: long enough to take the click off a noise start
constexpr double FADE_OUT_SECONDS = 0.012;  // drum hits: the shortest fade of the tail down to silence
constexpr double RELEASE_SHARE = 0.25;      // drum hits: the share of the hit that the fade takes
constexpr double DC_BLOCK_HZ = 20.0;
constexpr double LOUDNESS_WINDOW_SECONDS = 0.1;  // a hit's loudness: its loudest 100 ms
constexpr double LOUDNESS_HOP_SECONDS = 0.01;

using Wave = std::vector<double>;

double Decibels(double db) { return std::pow(10.0, db / 20.0); }
int Frames(double seconds) { return int(std::lround(seconds * SAMPLE_RATE)); }
double TimeOf(int n) { return double(n) / SAMPLE_RATE; }

// ---- Building blocks ------------------------------------------------------------------------------

// xorshift32: the tool's own noise, the same on every machine.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    double Next() {  // -1 .. 1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) / 2147483648.0 - 1.0;
    }
    double Uniform(double low, double high) { return low + (high - low) * 0.5 * (Next() + 1.0); }

private:
    uint32_t state_;
};

// Second-order sections after the well-known audio cookbook formulas.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double Run(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

enum class Pass { LOW, HIGH, BAND };

Biquad MakeFilter(Pass pass, double hz, double q) {
    const double w = TWO_PI * std::min(hz, 0.45 * SAMPLE_RATE) / SAMPLE_RATE;
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    double b0, b1, b2;
    switch (pass) {
        case Pass::LOW:
            b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
            break;
        case Pass::HIGH:
            b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
            break;
        default:
            b0 = alpha, b1 = 0, b2 = -alpha;
            break;
    }
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0 = b0 / a0, f.b1 = b1 / a0, f.b2 = b2 / a0, f.a1 = -2 * c / a0, f.a2 = (1 - alpha) / a0;
    return f;
}

void Filter(Wave& wave, Pass pass, double hz, double q = 0.707) {
    Biquad f = MakeFilter(pass, hz, q);
    for (double& x : wave) x = f.Run(x);
}

Wave Filtered(Wave wave, Pass pass, double hz, double q = 0.707) {
    Filter(wave, pass, hz, q);
    return wave;
}

Wave WhiteNoise(int frames, uint32_t seed) {
    Noise noise(seed);
    Wave wave(frames);
    for (double& x : wave) x = noise.Next();
    return wave;
}

void MixInto(Wave& into, const Wave& from, double gain, int offset = 0) {
    for (size_t i = 0; i < from.size() && offset + i < into.size(); ++i) into[offset + i] += gain * from[i];
}

void Decay(Wave& wave, double seconds, int offset = 0) {
    for (size_t n = 0; n < wave.size(); ++n)
        wave[n] *= int(n) < offset ? 0.0 : std::exp(-TimeOf(int(n) - offset) / seconds);
}

// A sine whose pitch glides exponentially from startHz to endHz.
Wave SweptSine(int frames, double startHz, double endHz, double sweepSeconds) {
    Wave wave(frames);
    double phase = 0.0;
    for (int n = 0; n < frames; ++n) {
        const double hz = endHz + (startHz - endHz) * std::exp(-TimeOf(n) / sweepSeconds);
        wave[n] = std::sin(phase);
        phase += TWO_PI * hz / SAMPLE_RATE;
    }
    return wave;
}

// The six square oscillators of a classic analogue hi-hat, each band-limited by summing its odd
// harmonics below TOP_HZ.
Wave MetalSquares(int frames, double detune) {
    static const double HZ[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    Wave wave(frames, 0.0);
    for (double base : HZ) {
        const double hz = base * detune;
        for (int k = 1; k * hz < TOP_HZ; k += 2)
            for (int n = 0; n < frames; ++n) wave[n] += std::sin(TWO_PI * k * hz * TimeOf(n)) / k / 6.0;
    }
    return wave;
}

void SoftClip(Wave& wave, double drive) {
    if (drive <= 0.0) return;
    for (double& x : wave) x = std::tanh(drive * x) / std::tanh(drive);
}

double PeakOf(const Wave& wave) {
    double peak = 0.0;
    for (double x : wave) peak = std::max(peak, std::fabs(x));
    return peak;
}

void Scale(Wave& wave, double gain) {
    for (double& x : wave) x *= gain;
}

void NormalisePeak(Wave& wave, double peak) {
    const double now = PeakOf(wave);
    if (now > 0.0) Scale(wave, peak / now);
}

// ---- Loudness -------------------------------------------------------------------------------------

// The sound as loudness meters weigh it (a high shelf and a low cut, coefficients for 48 kHz),
// over passes repeats of it.
Wave KWeighted(const Wave& wave, int passes) {
    Biquad shelf, cut;
    shelf.b0 = 1.53512485958697, shelf.b1 = -2.69169618940638, shelf.b2 = 1.19839281085285;
    shelf.a1 = -1.69065929318241, shelf.a2 = 0.73248077421585;
    cut.b0 = 1.0, cut.b1 = -2.0, cut.b2 = 1.0, cut.a1 = -1.99004745483398, cut.a2 = 0.99007225036621;
    Wave weighted;
    for (int pass = 0; pass < passes; ++pass)
        for (double x : wave) weighted.push_back(cut.Run(shelf.Run(x)));
    return weighted;
}

double LoudnessOf(double meanSquare) { return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-20)); }

// A hit's loudness at its loudest moment.
double HitLoudnessOf(const Wave& wave) {
    const Wave weighted = KWeighted(wave, 1);
    const int window = Frames(LOUDNESS_WINDOW_SECONDS), hop = Frames(LOUDNESS_HOP_SECONDS);
    double loudest = 0.0;
    for (int start = 0; start == 0 || start + window <= int(weighted.size()); start += hop) {
        double sum = 0.0;
        for (int n = start; n < start + window && n < int(weighted.size()); ++n) sum += weighted[n] * weighted[n];
        loudest = std::max(loudest, sum / window);
    }
    return LoudnessOf(loudest);
}

// ---- Drum hits ------------------------------------------------------------------------------------

struct KickShape {
    double startHz, endHz, sweepSeconds, decaySeconds, seconds;
    double click;     // level of the beater noise at the start
    double overtone;  // level of a body mode at 1.6 x the pitch
    double drive;     // saturation, 0 none
};

struct SnareShape {
    double toneHz, toneHz2, toneDecay, toneDrop;  // drop: the tone starts this much higher
    double noiseLowHz, noiseHighHz, noiseDecay;
    double toneLevel, noiseLevel, seconds, drive;
};

struct HatShape {
    double metal;  // 0 all noise .. 1 all square-oscillator metal
    double highpassHz, bandHz, decaySeconds, seconds, detune;
};

struct ClapShape {
    int bursts;
    double spacingSeconds, bandHz, q, burstDecay, tailDecay, tailLevel, seconds;
};

struct TomShape {
    double startHz, endHz, sweepSeconds, decaySeconds, seconds;
    double fmRatio, fmIndex;  // a decaying frequency modulation for an electronic edge
    double noiseLevel;
};

struct CymbalShape {
    int partials;
    double lowHz, highHz, metal, highpassHz, decaySeconds, seconds, noiseLevel;
};

// Down-sampling by holding every hold-th frame and cutting the depth to bits: an old sampler.
struct Finish {
    int hold = 1;
    int bits = 0;  // 0 keeps the full depth
    double lowpassHz = 0.0;
};

Wave MakeKick(const KickShape& s, uint32_t seed) {
    const int frames = Frames(s.seconds);
    Wave body = SweptSine(frames, s.startHz, s.endHz, s.sweepSeconds);
    Wave mode = SweptSine(frames, 1.6 * s.startHz, 1.6 * s.endHz, s.sweepSeconds);
    Decay(mode, s.decaySeconds * 0.3);
    MixInto(body, mode, s.overtone);
    Decay(body, s.decaySeconds);
    Wave click = Filtered(WhiteNoise(Frames(0.012), seed), Pass::LOW, 4000.0);
    Decay(click, 0.003);
    MixInto(body, click, s.click);
    SoftClip(body, s.drive);
    return body;
}

Wave MakeSnare(const SnareShape& s, uint32_t seed) {
    const int frames = Frames(s.seconds);
    Wave tone = SweptSine(frames, s.toneHz * s.toneDrop, s.toneHz, 0.015);
    MixInto(tone, SweptSine(frames, s.toneHz2 * s.toneDrop, s.toneHz2, 0.015), 0.6);
    Decay(tone, s.toneDecay);
    Wave noise = Filtered(Filtered(WhiteNoise(frames, seed), Pass::HIGH, s.noiseLowHz), Pass::LOW, s.noiseHighHz);
    Decay(noise, s.noiseDecay);
    Wave hit(frames, 0.0);
    MixInto(hit, tone, s.toneLevel);
    MixInto(hit, noise, s.noiseLevel * 2.0);
    SoftClip(hit, s.drive);
    return hit;
}

Wave MakeHat(const HatShape& s, uint32_t seed) {
    const int frames = Frames(s.seconds);
    Wave hat = WhiteNoise(frames, seed);
    Scale(hat, 1.0 - s.metal);
    if (s.metal > 0.0) MixInto(hat, MetalSquares(frames, s.detune), 2.0 * s.metal);
    Filter(hat, Pass::BAND, s.bandHz, 0.9);
    Filter(hat, Pass::HIGH, s.highpassHz);
    Filter(hat, Pass::HIGH, s.highpassHz);
    Decay(hat, s.decaySeconds);
    return hat;
}

Wave MakeClap(const ClapShape& s, uint32_t seed) {
    const int frames = Frames(s.seconds);
    const Wave noise = Filtered(WhiteNoise(frames, seed), Pass::BAND, s.bandHz, s.q);
    Wave clap(frames, 0.0);
    for (int b = 0; b < s.bursts; ++b) {
        Wave burst = noise;
        Decay(burst, s.burstDecay, Frames(b * s.spacingSeconds));
        MixInto(clap, burst, 1.0);
    }
    Wave tail = noise;
    Decay(tail, s.tailDecay, Frames(s.bursts * s.spacingSeconds));
    MixInto(clap, tail, s.tailLevel);
    return clap;
}

Wave MakeTom(const TomShape& s, uint32_t seed) {
    const int frames = Frames(s.seconds);
    Wave tom(frames);
    double phase = 0.0, modPhase = 0.0;
    for (int n = 0; n < frames; ++n) {
        const double t = TimeOf(n);
        const double hz = s.endHz + (s.startHz - s.endHz) * std::exp(-t / s.sweepSeconds);
        const double index = s.fmIndex * std::exp(-t / (0.5 * s.decaySeconds));
        tom[n] = std::sin(phase + index * std::sin(modPhase)) + 0.25 * std::sin(1.5 * phase);
        phase += TWO_PI * hz / SAMPLE_RATE;
        modPhase += TWO_PI * hz * s.fmRatio / SAMPLE_RATE;
    }
    Decay(tom, s.decaySeconds);
    Wave stick = Filtered(WhiteNoise(Frames(0.03), seed), Pass::BAND, 3000.0, 0.8);
    Decay(stick, 0.006);
    MixInto(tom, stick, s.noiseLevel);
    return tom;
}

Wave MakeCymbal(const CymbalShape& s, uint32_t seed) {
    const int frames = Frames(s.seconds);
    Noise noise(seed);
    Wave cymbal(frames, 0.0);
    for (int p = 0; p < s.partials; ++p) {
        const double hz = s.lowHz * std::pow(s.highHz / s.lowHz, 0.5 * (noise.Next() + 1.0));
        const double level = noise.Uniform(0.3, 1.0) / std::sqrt(double(s.partials));
        const double decay = s.decaySeconds * noise.Uniform(0.5, 1.2) * std::min(1.0, 4000.0 / hz + 0.5);
        const double phase = noise.Uniform(0.0, TWO_PI);
        for (int n = 0; n < frames; ++n)
            cymbal[n] += level * std::sin(TWO_PI * hz * TimeOf(n) + phase) * std::exp(-TimeOf(n) / decay);
    }
    Scale(cymbal, 1.0 - s.metal);
    if (s.metal > 0.0) {
        Wave metal = MetalSquares(frames, 1.0);
        Filter(metal, Pass::BAND, 3400.0, 1.0);
        Decay(metal, s.decaySeconds);
        MixInto(cymbal, metal, 3.0 * s.metal);
    }
    Wave hiss = Filtered(WhiteNoise(frames, seed * 7 + 1), Pass::HIGH, 5000.0);
    Decay(hiss, s.decaySeconds * 0.7);
    MixInto(cymbal, hiss, s.noiseLevel);
    Filter(cymbal, Pass::HIGH, s.highpassHz);
    return cymbal;
}

void ApplyFinish(Wave& wave, const Finish& finish) {
    if (finish.hold <= 1 && finish.bits == 0) return;
    NormalisePeak(wave, 1.0);
    const double levels = finish.bits > 0 ? double(1 << (finish.bits - 1)) : 0.0;
    double held = 0.0;
    for (size_t n = 0; n < wave.size(); ++n) {
        if (n % size_t(finish.hold) == 0) held = levels > 0.0 ? std::round(wave[n] * levels) / levels : wave[n];
        wave[n] = held;
    }
    // The sampler's output filter: takes the images of the hold down without dulling it all.
    for (int pass = 0; pass < 2 && finish.lowpassHz > 0.0; ++pass) Filter(wave, Pass::LOW, finish.lowpassHz);
}

// No DC, no click at either end: a gentle high-pass, a short fade-in, and over the last quarter
// a smooth fade that brings what is left of the tail down to silence.
void FinishHit(Wave& wave) {
    Filter(wave, Pass::HIGH, DC_BLOCK_HZ, 0.5);
    const int in = Frames(FADE_IN_SECONDS);
    const int out = std::max(Frames(FADE_OUT_SECONDS), int(wave.size() * RELEASE_SHARE));
    const int frames = int(wave.size());
    for (int n = 0; n < in && n < frames; ++n) wave[n] *= 0.5 - 0.5 * std::cos(PI * n / in);
    for (int n = 0; n < out && n < frames; ++n) wave[frames - 1 - n] *= 0.5 - 0.5 * std::cos(PI * n / out);
    wave[frames - 1] = 0.0;
}

struct Kit {
    const char* character;
    KickShape kick;
    SnareShape snare;
    HatShape closedHat, openHat;
    ClapShape clap;
    TomShape lowTom, highTom;
    CymbalShape cymbal;
    Finish finish;
};

// Hits in the order of the drum notes: 1 kick, 2 snare, 3 closed hat, 4 open hat, 5 clap,
// 6 low tom, 7 high tom, 8 cymbal.
const Kit KITS[] = {
    {"acoustic",
     {95, 52, 0.040, 0.28, 0.60, 0.35, 0.15, 1.3},
     {185, 330, 0.060, 1.15, 1500, 9000, 0.13, 0.55, 0.80, 0.40, 0.0},
     {0.15, 6500, 10000, 0.030, 0.14, 1.07},
     {0.15, 6000, 9500, 0.28, 0.90, 1.07},
     {3, 0.011, 1100, 1.2, 0.005, 0.09, 0.6, 0.45},
     {110, 84, 0.08, 0.35, 0.80, 1.0, 0.0, 0.30},
     {175, 138, 0.07, 0.28, 0.70, 1.0, 0.0, 0.30},
     {48, 320, 12000, 0.0, 400, 0.55, 1.50, 0.25},
     {}},
    {"analogue drum machine",
     {160, 52, 0.012, 0.45, 1.20, 0.12, 0.0, 0.0},
     {180, 330, 0.080, 1.40, 500, 9000, 0.15, 0.60, 0.75, 0.40, 0.0},
     {1.0, 7000, 8500, 0.035, 0.15, 1.0},
     {1.0, 6500, 8000, 0.30, 0.90, 1.0},
     {4, 0.010, 1000, 1.5, 0.004, 0.12, 0.7, 0.50},
     {120, 90, 0.05, 0.30, 0.80, 1.0, 0.0, 0.05},
     {200, 150, 0.05, 0.25, 0.70, 1.0, 0.0, 0.05},
     {24, 500, 8000, 0.8, 600, 0.60, 1.50, 0.15},
     {}},
    {"electronic",
     {300, 58, 0.008, 0.22, 0.50, 0.50, 0.0, 3.0},
     {220, 440, 0.050, 1.80, 2000, 14000, 0.10, 0.45, 0.90, 0.35, 1.5},
     {0.0, 9000, 11000, 0.020, 0.08, 1.0},
     {0.4, 8000, 10500, 0.18, 0.60, 1.31},
     {5, 0.008, 1600, 1.0, 0.004, 0.10, 0.8, 0.40},
     {130, 88, 0.06, 0.28, 0.60, 1.41, 2.5, 0.40},
     {210, 150, 0.05, 0.22, 0.50, 1.41, 2.0, 0.40},
     {36, 2500, 14000, 0.3, 1500, 0.50, 1.50, 0.30},
     {}},
    {"lo-fi",
     {120, 48, 0.030, 0.35, 0.70, 0.25, 0.10, 2.0},
     {200, 350, 0.070, 1.30, 1000, 7000, 0.12, 0.70, 0.70, 0.35, 1.0},
     {0.5, 5000, 8000, 0.030, 0.12, 0.93},
     {0.5, 5000, 7500, 0.22, 0.70, 0.93},
     {3, 0.012, 1200, 1.2, 0.006, 0.10, 0.6, 0.40},
     {100, 78, 0.07, 0.30, 0.70, 1.0, 0.5, 0.30},
     {160, 125, 0.06, 0.25, 0.60, 1.0, 0.5, 0.30},
     {30, 400, 9000, 0.5, 500, 0.45, 1.20, 0.20},
     {4, 7, 6500}},
};

constexpr int HITS_PER_KIT = 8;
// Loudness of each hit at its loudest moment (K-weighted, 100 ms), set by ear against the melodic
// loops: kick and snare lead, toms and clap a little behind, hats and cymbal sit back.
constexpr double HIT_LOUDNESS[HITS_PER_KIT] = {-11.0, -12.0, -20.0, -19.5, -15.5, -13.5, -13.5, -19.5};
constexpr double HIT_PEAK_LIMIT_DB = -3.0;  // no hit peaks above this
Wave MakeHit(const Kit& kit, int hit, uint32_t seed) {
    switch (hit) {
        case 1:
            return MakeKick(kit.kick, seed);
        case 2:
            return MakeSnare(kit.snare, seed);
        case 3:
            return MakeHat(kit.closedHat, seed);
        case 4:
            return MakeHat(kit.openHat, seed);
        case 5:
            return MakeClap(kit.clap, seed);
        case 6:
            return MakeTom(kit.lowTom, seed);
        case 7:
            return MakeTom(kit.highTom, seed);
        default:
            return MakeCymbal(kit.cymbal, seed);
    }
}

void LevelHit(Wave& wave, int hit) {
    Scale(wave, Decibels(HIT_LOUDNESS[hit - 1] - HitLoudnessOf(wave)));
    const double limit = Decibels(HIT_PEAK_LIMIT_DB);
    if (PeakOf(wave) > limit) NormalisePeak(wave, limit);
}

// ---- Melodic loops ---------------------------------------------------------------------------------

constexpr double C2 = 65.4064, C4 = 261.626, C5 = 523.251;
constexpr int LOOP_FRAMES_WANTED = 96000;  // about two seconds: room for slow beating and vibrato
constexpr int LOOP_FRAMES_SLACK = 8000;
constexpr int LOOP_FRAMES_MULTIPLE = 32;   // so that the mixer's decimated copies loop in step
constexpr double LOUDNESS_TARGET = -11.0;  // K-weighted loudness of every melodic loop
constexpr double LOOP_PEAK_LIMIT_DB = -1.0;

// A loop of frames holding cycles periods of the note: its pitch is cycles * rate / frames.
struct LoopPlan {
    int frames = 0;
    int cycles = 0;
    double hz = 0.0;
};

// The loop length within reach of two seconds whose whole number of note periods lands closest
// to the note; cycles stays a multiple of evenMultiple so half and one-and-a-half partials loop too.
LoopPlan PlanLoop(double hz, int evenMultiple) {
    LoopPlan best;
    double bestError = 1e9;
    for (int frames = LOOP_FRAMES_WANTED - LOOP_FRAMES_SLACK; frames <= LOOP_FRAMES_WANTED + LOOP_FRAMES_SLACK;
         frames += LOOP_FRAMES_MULTIPLE) {
        const int cycles = int(std::lround(frames * hz / SAMPLE_RATE / evenMultiple)) * evenMultiple;
        const double error = std::fabs(std::log2(double(cycles) * SAMPLE_RATE / frames / hz));
        if (error < bestError) bestError = error, best = {frames, cycles, double(cycles) * SAMPLE_RATE / frames};
    }
    return best;
}

// One sine of the loop: cycles whole periods in the loop.
struct Partial {
    int64_t cycles;
    double level;
    double phase;  // 0..1 of a period
};

// Amplitude of the n-th harmonic of the classic shapes.
double Saw(int n) { return 1.0 / n; }
double Square(int n) { return n % 2 ? 1.0 / n : 0.0; }
double Pulse(int n, double width) { return std::fabs(std::sin(PI * n * width)) / n; }

// A gentle low-pass tilt and the fade below the top: keeps the energy low in the spectrum.
double Tilt(double hz, double cornerHz, int order) {
    double level = 1.0 / std::sqrt(1.0 + std::pow(hz / cornerHz, 2.0 * order));
    if (hz >= TOP_HZ) return 0.0;
    if (hz > TOP_FADE_HZ) level *= 0.5 + 0.5 * std::cos(PI * (hz - TOP_FADE_HZ) / (TOP_HZ - TOP_FADE_HZ));
    return level;
}

// The harmonics of one oscillator at baseCycles, shaped by amplitude(n) and the tilt.
void AddHarmonics(std::vector<Partial>& partials, const LoopPlan& plan, int64_t baseCycles, double level,
                  const std::function<double(int)>& amplitude, double cornerHz, int order, Noise* phases) {
    const double baseHz = double(baseCycles) * SAMPLE_RATE / plan.frames;
    for (int n = 1; n * baseHz < TOP_HZ; ++n) {
        const double a = amplitude(n) * Tilt(n * baseHz, cornerHz, order) * level;
        if (a == 0.0) continue;
        // Natural phases keep a single wave's peak low; detuned copies get random ones.
        const double phase = phases ? 0.5 * (phases->Next() + 1.0) : 0.0;
        partials.push_back({baseCycles * n, a, phase});
    }
}

Wave SumPartials(const LoopPlan& plan, const std::vector<Partial>& partials) {
    const int frames = plan.frames;
    std::vector<double> table(frames);
    for (int i = 0; i < frames; ++i) table[i] = std::sin(TWO_PI * i / frames);
    Wave wave(frames, 0.0);
    for (const Partial& p : partials) {
        const int64_t offset = std::llround(p.phase * frames) % frames;
        const int64_t step = p.cycles % frames;
        int64_t index = offset;
        for (int n = 0; n < frames; ++n) {
            wave[n] += p.level * table[size_t(index)];
            index += step;
            if (index >= frames) index -= frames;
        }
    }
    return wave;
}

// Sounds built from detuned oscillators: try a few sets of random phases and keep the one with
// the lowest peak, so the loop can be loud without clipping.
Wave LowestPeak(const LoopPlan& plan, const std::function<std::vector<Partial>(Noise&)>& build) {
    Wave best;
    double bestCrest = 1e9;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        Noise phases(seed * 2654435761u);
        Wave wave = SumPartials(plan, build(phases));
        double sum = 0.0;
        for (double x : wave) sum += x * x;
        const double crest = PeakOf(wave) / std::sqrt(sum / wave.size());
        if (crest < bestCrest) bestCrest = crest, best = std::move(wave);
    }
    return best;
}

// Lead 1: a soft pulse with a mirrored, slightly detuned twin: a slow width sweep.
Wave SoftPulseLead(const LoopPlan& plan) {
    std::vector<Partial> partials;
    AddHarmonics(
        partials, plan, plan.cycles, 1.0, [](int n) { return Pulse(n, 0.42); }, 3500, 2, nullptr);
    AddHarmonics(
        partials, plan, plan.cycles + 2, 0.6, [](int n) { return Pulse(n, 0.58); }, 3500, 2, nullptr);
    return SumPartials(plan, partials);
}

// Lead 2: three bright saws spread a few cents apart.
Wave DetunedSawLead(const LoopPlan& plan) {
    return LowestPeak(plan, [&](Noise& phases) {
        std::vector<Partial> partials;
        for (int d : {0, -3, 3}) AddHarmonics(partials, plan, plan.cycles + d, d ? 0.7 : 1.0, Saw, 6000, 1, &phases);
        return partials;
    });
}

// Lead 3: flute-like: a sine with a few soft harmonics, a gentle vibrato and a breath of noise.
Wave FluteLead(const LoopPlan& plan) {
    constexpr int VIBRATO_CYCLES = 10;        // 5 HZ in a two-second loop
    constexpr double VIBRATO_DEPTH = 0.0025;  // about 4 cents
    const double levels[] = {1.0, 0.22, 0.10, 0.035, 0.015};
    const double depth = VIBRATO_DEPTH * plan.hz / (VIBRATO_CYCLES * SAMPLE_RATE / double(plan.frames));
    Wave wave(plan.frames, 0.0);
    for (int n = 0; n < plan.frames; ++n) {
        const double place = double(n) / plan.frames;
        const double phase = TWO_PI * plan.cycles * place + depth * std::sin(TWO_PI * VIBRATO_CYCLES * place);
        for (int h = 0; h < 5; ++h) wave[n] += levels[h] * std::sin((h + 1) * phase);
    }
    // Breath: a band of quiet random partials between 1 and 7 kHz, whole periods in the loop.
    Noise noise(0xF1u);
    std::vector<Partial> breath;
    const double hzPerCycle = double(SAMPLE_RATE) / plan.frames;
    for (int64_t c = int64_t(1000 / hzPerCycle); c * hzPerCycle < 7000; c += 7)
        breath.push_back(
            {c, 0.0022 * noise.Uniform(0.2, 1.0) * 1000.0 / (c * hzPerCycle) * 2.0, 0.5 * (noise.Next() + 1)});
    MixInto(wave, SumPartials(plan, breath), 1.0);
    return wave;
}

// Accompaniment 1: electric piano: sine with the second and third harmonics and a faint
// detuned twin for the shimmer.
Wave ElectricPiano(const LoopPlan& plan) {
    const double levels[] = {1.0, 0.38, 0.14, 0.06, 0.03, 0.0, 0.012};
    std::vector<Partial> partials;
    for (int h = 0; h < 7; ++h) partials.push_back({plan.cycles * (h + 1), levels[h], 0.0});
    for (int h = 0; h < 3; ++h) partials.push_back({(plan.cycles + 1) * (h + 1), 0.18 * levels[h], 0.25});
    return SumPartials(plan, partials);
}

// Accompaniment 2: a string pad of seven saws spread over about ten cents, warm.
Wave StringPad(const LoopPlan& plan) {
    return LowestPeak(plan, [&](Noise& phases) {
        std::vector<Partial> partials;
        for (int d = -3; d <= 3; ++d) AddHarmonics(partials, plan, plan.cycles + d, 1.0, Saw, 2500, 2, &phases);
        return partials;
    });
}

// Accompaniment 3: an organ's drawbars, each a sine: 16', 8', 5 1/3', 4', 2 2/3', 2', 1 3/5', 1 1/3', 1'.
Wave Organ(const LoopPlan& plan) {
    struct Drawbar {
        int twiceRatio;
        double level;
    };
    const Drawbar drawbars[] = {{1, 0.45}, {2, 1.0},   {3, 0.55}, {4, 0.5},  {6, 0.3},
                                {8, 0.32}, {10, 0.12}, {12, 0.1}, {16, 0.12}};
    std::vector<Partial> partials;
    for (const Drawbar& bar : drawbars) partials.push_back({plan.cycles * bar.twiceRatio / 2, bar.level, 0.0});
    return SumPartials(plan, partials);
}

// Bass 1: a round sine with a sub-octave and a touch of the second and third harmonics.
Wave SubBass(const LoopPlan& plan) {
    return SumPartials(plan, {{plan.cycles, 1.0, 0.0},
                              {plan.cycles / 2, 0.35, 0.0},
                              {plan.cycles * 2, 0.25, 0.0},
                              {plan.cycles * 3, 0.08, 0.0}});
}

// Bass 2: a saw rounded off above a few hundred hertz.
Wave SawBass(const LoopPlan& plan) {
    std::vector<Partial> partials;
    AddHarmonics(partials, plan, plan.cycles, 1.0, Saw, 700, 2, nullptr);
    return SumPartials(plan, partials);
}

// Bass 3: a hollow square, rounded off.
Wave SquareBass(const LoopPlan& plan) {
    std::vector<Partial> partials;
    AddHarmonics(partials, plan, plan.cycles, 1.0, Square, 900, 2, nullptr);
    return SumPartials(plan, partials);
}

// Bass 4: two-operator FM, modulator at the carrier's frequency: a plucky, woody tone.
Wave FmBass(const LoopPlan& plan) {
    constexpr double INDEX = 1.3;
    Wave wave(plan.frames);
    for (int n = 0; n < plan.frames; ++n) {
        const double phase = TWO_PI * plan.cycles * double(n) / plan.frames;
        wave[n] = std::sin(phase + INDEX * std::sin(phase));
    }
    return wave;
}

struct Melodic {
    const char* file;
    double hz;         // the note C it sounds at rate 1
    int evenMultiple;  // cycles a multiple of this, for partials at half periods
    Wave (*make)(const LoopPlan&);
};

const Melodic MELODIC_SOUNDS[] = {
    {"lead1.wav", C5, 1, SoftPulseLead},  {"lead2.wav", C5, 1, DetunedSawLead},
    {"lead3.wav", C5, 1, FluteLead},      {"accompany1.wav", C4, 1, ElectricPiano},
    {"accompany2.wav", C4, 1, StringPad}, {"accompany3.wav", C4, 2, Organ},
    {"bass1.wav", C2, 2, SubBass},        {"bass2.wav", C2, 1, SawBass},
    {"bass3.wav", C2, 1, SquareBass},     {"bass4.wav", C2, 1, FmBass},
};

// Loudness of a loop, integrated over a second pass so the weighting filters have settled.
double LoopLoudness(const Wave& wave) {
    const Wave weighted = KWeighted(wave, 2);
    double sum = 0.0;
    for (size_t n = wave.size(); n < weighted.size(); ++n) sum += weighted[n] * weighted[n];
    return LoudnessOf(sum / wave.size());
}

void LevelLoop(Wave& wave) {
    Scale(wave, Decibels(LOUDNESS_TARGET - LoopLoudness(wave)));
    const double limit = Decibels(LOOP_PEAK_LIMIT_DB);
    if (PeakOf(wave) > limit) NormalisePeak(wave, limit);
}

// ---- Files --------------------------------------------------------------------------------------

void Put(std::string& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(char((value >> (8 * i)) & 0xFF));
}

// 16-bit PCM mono at 48 kHz, the plain 44-byte header.
bool WriteWav(const std::string& path, const Wave& wave) {
    constexpr int BITS = 16, CHANNELS = 1;
    std::string bytes = "RIFF";
    Put(bytes, uint32_t(36 + wave.size() * 2), 4);
    bytes += "WAVEfmt ";
    Put(bytes, 16, 4);
    Put(bytes, 1, 2);
    Put(bytes, CHANNELS, 2);
    Put(bytes, SAMPLE_RATE, 4);
    Put(bytes, SAMPLE_RATE * CHANNELS * BITS / 8, 4);
    Put(bytes, CHANNELS * BITS / 8, 2);
    Put(bytes, BITS, 2);
    bytes += "data";
    Put(bytes, uint32_t(wave.size() * 2), 4);
    for (double x : wave) {
        const long sample = std::clamp(std::lround(x * 32767.0), -32767L, 32767L);
        Put(bytes, uint32_t(int32_t(sample)), 2);
    }
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_instruments <folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    int failed = 0;
    for (int k = 0; k < int(std::size(KITS)); ++k) {
        for (int hit = 1; hit <= HITS_PER_KIT; ++hit) {
            Wave wave = MakeHit(KITS[k], hit, uint32_t(1000 * (k + 1) + hit));
            ApplyFinish(wave, KITS[k].finish);
            FinishHit(wave);
            LevelHit(wave, hit);
            const std::string name = "d" + std::to_string(k + 1) + "-" + std::to_string(hit) + ".wav";
            failed += WriteWav(folder + name, wave) ? 0 : 1;
        }
    }
    for (const Melodic& sound : MELODIC_SOUNDS) {
        const LoopPlan plan = PlanLoop(sound.hz, sound.evenMultiple);
        Wave wave = sound.make(plan);
        LevelLoop(wave);
        failed += WriteWav(folder + sound.file, wave) ? 0 : 1;
    }
    if (failed) std::fprintf(stderr, "make_instruments: %d files could not be written to %s\n", failed, folder.c_str());
    return failed ? 1 : 0;
}
