// What the listener hears from the channels the program drives: pan, pitch, stops, glides,
// loops and the master stage, measured on the headless platform's offline render of the mixer.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio_helpers.h"
#include "platform/common/mixer.h"
#include "support/fresh_program.h"

using namespace audio_test;

namespace {

constexpr int RAMP_FRAMES = 72;    // 1.5 ms at 48 kHz
constexpr int STOP_FRAMES = 96;    // 2 ms at 48 kHz: silent by then
constexpr int LOOP_FRAMES = 4800;  // 0.1 s loops
constexpr int LOOP_CYCLES = 50;    // 500 Hz in a 0.1 s loop

class Mixing : public FreshProgram {
protected:
    std::shared_ptr<TSound> Load(const std::string& name, const std::vector<float>& frames, int flags, int channels = 1,
                                 int rate = RATE) {
        const std::string path = "inst/" + name + ".wav";
        WriteWav(path, frames, channels, rate);
        auto sound = TSound::Load(path, flags);
        EXPECT_NE(sound, nullptr);
        return sound;
    }
    std::shared_ptr<TSound> Sine(int cycles = LOOP_CYCLES, float amplitude = 1.0f) {
        return Load("sine" + std::to_string(cycles), SineLoop(LOOP_FRAMES, cycles, amplitude), TSound::FLAG_LOOP);
    }
    // Output of a mono frame value v at volume and pan, as the master stage passes it.
    static float Expected(float v, float volume, float pan, int side) {
        float left, right;
        PanGains(pan, left, right);
        return v * volume * (side == 0 ? left : right) * MIXER_HEADROOM;
    }
};

TEST_F(Mixing, PanToTheLeftIsLouderOnTheLeftByThePanLaw) {
    auto hit = Load("hit", SineLoop(9600, 200, 0.8f), TSound::FLAG_ONCE);
    auto channel = TSound::Play(hit, nullptr);
    ASSERT_NE(channel, nullptr);
    TChannel::SetPan(channel.get(), -0.35f);
    HeadlessRenderAudio(RAMP_FRAMES);  // the pan glides there
    const std::vector<float> out = HeadlessRenderAudio(4800);
    const double left = Rms(Side(out, 0)), right = Rms(Side(out, 1));
    EXPECT_GT(left, right);
    float gainLeft, gainRight;
    PanGains(-0.35f, gainLeft, gainRight);
    EXPECT_NEAR(left / right, gainLeft / gainRight, 0.01);
    EXPECT_NEAR(gainLeft * gainLeft + gainRight * gainRight, 1.0f, 1e-6f);  // constant power
}

TEST_F(Mixing, NewChannelStartsAtFullVolumeCentredAtOwnPitch) {
    auto sound = Load("dc", Constant(1000, 0.5f), TSound::FLAG_ONCE);
    TSound::Play(sound, nullptr);
    const std::vector<float> out = HeadlessRenderAudio(100);
    for (int i = 0; i < 100; ++i) {
        ASSERT_FLOAT_EQ(out[2 * i], Expected(0.5f, 1.0f, 0.0f, 0));
        ASSERT_FLOAT_EQ(out[2 * i + 1], Expected(0.5f, 1.0f, 0.0f, 1));
    }
}

TEST_F(Mixing, StereoSampleKeepsItsSidesApartUnderTheSameGains) {
    std::vector<float> frames;
    for (int i = 0; i < 2000; ++i) {
        frames.push_back(0.6f);  // left
        frames.push_back(0.0f);  // right
    }
    auto sound = Load("stereo", frames, TSound::FLAG_LOOP, 2);
    auto channel = TSound::Play(sound, nullptr);
    TChannel::SetPan(channel.get(), 0.5f);
    HeadlessRenderAudio(RAMP_FRAMES);
    const std::vector<float> out = HeadlessRenderAudio(500);
    EXPECT_EQ(Peak(Side(out, 1)), 0.0f);
    EXPECT_FLOAT_EQ(out[200], Expected(0.6f, 1.0f, 0.5f, 0));
}

TEST_F(Mixing, RateTwoSoundsAnOctaveAboveRateOne) {
    auto sine = Sine();
    auto channel = TSound::Play(sine, nullptr);
    const int oneRate = ZeroCrossings(Side(HeadlessRenderAudio(RATE), 0));
    TChannel::SetRate(channel.get(), 2.0f);
    const int twiceRate = ZeroCrossings(Side(HeadlessRenderAudio(RATE), 0));
    EXPECT_NEAR(oneRate, 2 * 500, 2);
    EXPECT_NEAR(twiceRate, 2 * 1000, 2);
}

TEST_F(Mixing, SoundPlaysAtItsOwnRateOnTheDevice) {
    // 500 Hz recorded at 24 kHz: 48 frames a period.
    auto sound = Load("slow-file", SineLoop(2400, 50), TSound::FLAG_LOOP, 1, 24000);
    auto channel = TSound::Play(sound, nullptr);
    EXPECT_NEAR(ZeroCrossings(Side(HeadlessRenderAudio(RATE), 0)), 1000, 2);
}

struct RateCase {
    float rate;
    double expectedHz;
};

TEST_F(Mixing, PitchFollowsTheRateAcrossTheProgramsRange) {
    const RateCase cases[] = {{0.25f, 125.0},   {0.5f, 250.0},  {1.498f, 749.0},
                              {2.996f, 1498.0}, {4.0f, 2000.0}, {8.47268867f, 4236.34}};
    auto sine = Sine();
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.rate);
        auto channel = TAudioDriver::AllocChannel();
        TChannel::SetRate(channel.get(), c.rate);
        TSound::Play(sine, channel);
        const std::vector<float> out = Side(HeadlessRenderAudio(RATE), 0);
        EXPECT_NEAR(ZeroCrossings(out) / 2.0, c.expectedHz, 1.5);
        TChannel::Stop(channel.get());
        HeadlessRenderAudio(STOP_FRAMES);
    }
}

TEST_F(Mixing, StoppedVoiceIsSilentWithinTwoMilliseconds) {
    auto channel = TSound::Play(Sine(), nullptr);
    HeadlessRenderAudio(1000);
    TChannel::Stop(channel.get());
    const std::vector<float> out = HeadlessRenderAudio(1000);
    EXPECT_GT(Peak(Side(out, 0, 0, 20)), 0.0f);  // it fades, it does not cut
    EXPECT_EQ(Peak(Side(out, 0, STOP_FRAMES)), 0.0f);
    EXPECT_EQ(Peak(Side(out, 1, STOP_FRAMES)), 0.0f);
    EXPECT_EQ(HeadlessActiveVoices(), 0);
}

TEST_F(Mixing, VolumeAndPanChangesGlideWithoutSteps) {
    auto channel = TSound::Play(Load("dc", Constant(LOOP_FRAMES, 1.0f), TSound::FLAG_LOOP), nullptr);
    HeadlessRenderAudio(10);
    const float full = Expected(1.0f, 1.0f, 0.0f, 0);
    TChannel::SetVolume(channel.get(), 0.0f);
    std::vector<float> out = Side(HeadlessRenderAudio(200), 0);
    // A linear glide over the ramp time: no step bigger than its share, and silence after it.
    EXPECT_LE(LargestStep(out), full / RAMP_FRAMES * 1.01f);
    EXPECT_EQ(Peak(std::vector<float>(out.begin() + RAMP_FRAMES, out.end())), 0.0f);
    TChannel::SetVolume(channel.get(), 1.0f);
    TChannel::SetPan(channel.get(), 1.0f);
    out = Side(HeadlessRenderAudio(200), 1);
    EXPECT_LE(LargestStep(out), Expected(1.0f, 1.0f, 1.0f, 1) / RAMP_FRAMES * 1.01f);
    EXPECT_FLOAT_EQ(out.back(), Expected(1.0f, 1.0f, 1.0f, 1));
}

TEST_F(Mixing, EnvelopeStepsRowByRowDoNotClick) {
    // The program lowers a note's volume once per row; each change glides.
    auto channel = TSound::Play(Sine(LOOP_CYCLES, 1.0f), nullptr);
    const float naturalStep = float(2.0 * PI * 500.0 / RATE) * Expected(1.0f, 1.0f, 0.0f, 0);
    float largest = 0.0f;
    for (float level = 1.0f; level >= 0.0f; level -= 0.1f) {
        TChannel::SetVolume(channel.get(), level);
        largest = std::max(largest, LargestStep(Side(HeadlessRenderAudio(4032), 0)));
    }
    EXPECT_LE(largest, naturalStep * 1.05f);
}

TEST_F(Mixing, RateZeroHoldsTheOutputStill) {
    auto sine = Sine();
    auto channel = TSound::Play(sine, nullptr);
    HeadlessRenderAudio(1234);
    TChannel::SetRate(channel.get(), 0.0f);
    const std::vector<float> out = Side(HeadlessRenderAudio(4800), 0);
    EXPECT_GT(std::fabs(out.front()), 0.0f);
    for (float v : out) ASSERT_EQ(v, out.front());
    // A channel prepared at rate 0 holds the first frame of what it plays.
    auto held = TAudioDriver::AllocChannel();
    TChannel::SetRate(held.get(), 0.0f);
    TSound::Play(Load("cosine", SineLoop(LOOP_FRAMES, LOOP_CYCLES, 1.0f, PI / 2), TSound::FLAG_LOOP), held);
    TChannel::Stop(channel.get());
    HeadlessRenderAudio(STOP_FRAMES);
    const std::vector<float> still = Side(HeadlessRenderAudio(4800), 0);
    for (float v : still) ASSERT_FLOAT_EQ(v, Expected(1.0f, 1.0f, 0.0f, 0));
}

TEST_F(Mixing, FiveFullScaleVoicesStayWithinFullScale) {
    std::vector<float> square(LOOP_FRAMES);
    for (int i = 0; i < LOOP_FRAMES; ++i) square[i] = (i / 48) % 2 ? 1.0f : -1.0f;
    auto sound = Load("square", square, TSound::FLAG_LOOP);
    const float pans[] = {-0.35f, 0.35f, 0.0f, 0.0f, 0.0f};
    std::vector<std::shared_ptr<TChannel>> channels;
    for (float pan : pans) {
        auto channel = TAudioDriver::AllocChannel();
        TChannel::SetPan(channel.get(), pan);
        TSound::Play(sound, channel);
        channels.push_back(channel);
    }
    const std::vector<float> out = HeadlessRenderAudio(RATE);
    for (float v : out) ASSERT_TRUE(v >= -1.0f && v <= 1.0f) << v;
    EXPECT_GT(Peak(out), 0.9f);  // limited, not thrown away
}

TEST_F(Mixing, OneShotEndsAndItsVoiceStopsCounting) {
    auto sound = Load("short", SineLoop(1000, 10, 0.5f), TSound::FLAG_ONCE);
    auto channel = TSound::Play(sound, nullptr);
    EXPECT_EQ(HeadlessActiveVoices(), 1);
    HeadlessRenderAudio(900);
    EXPECT_EQ(HeadlessActiveVoices(), 1);
    const std::vector<float> out = HeadlessRenderAudio(500);
    EXPECT_EQ(HeadlessActiveVoices(), 0);
    EXPECT_EQ(Peak(Side(out, 0, 101)), 0.0f);
}

TEST_F(Mixing, ChannelStaysUsableAfterItsOneShotEnded) {
    auto sound = Load("short", Constant(500, 0.5f), TSound::FLAG_ONCE);
    auto channel = TSound::Play(sound, nullptr);
    HeadlessRenderAudio(1000);
    ASSERT_EQ(HeadlessActiveVoices(), 0);
    TChannel::Stop(channel.get());  // nothing left to stop
    TChannel::SetVolume(channel.get(), 0.5f);
    TChannel::SetPan(channel.get(), -1.0f);
    TChannel::SetRate(channel.get(), 1.0f);
    EXPECT_EQ(HeadlessActiveVoices(), 0);
    EXPECT_EQ(TSound::Play(sound, channel), channel);
    EXPECT_EQ(HeadlessActiveVoices(), 1);
    const std::vector<float> out = HeadlessRenderAudio(100);
    EXPECT_FLOAT_EQ(out[2 * 50], Expected(0.5f, 0.5f, -1.0f, 0));
    EXPECT_EQ(out[2 * 50 + 1], 0.0f);
}

TEST_F(Mixing, PreparedChannelKeepsItsSettingsForWhatItPlays) {
    auto channel = TAudioDriver::AllocChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(HeadlessActiveVoices(), 0);
    EXPECT_EQ(Peak(HeadlessRenderAudio(100)), 0.0f);
    TChannel::SetVolume(channel.get(), 0.25f);
    TChannel::SetPan(channel.get(), 1.0f);
    auto sound = Load("dc", Constant(LOOP_FRAMES, 0.8f), TSound::FLAG_LOOP);
    TSound::Play(sound, channel);
    const std::vector<float> out = HeadlessRenderAudio(100);
    EXPECT_EQ(out[2 * 10], 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 10 + 1], Expected(0.8f, 0.25f, 1.0f, 1));
    // Stopped and played again, it still keeps them.
    TChannel::Stop(channel.get());
    HeadlessRenderAudio(STOP_FRAMES);
    TSound::Play(sound, channel);
    EXPECT_FLOAT_EQ(HeadlessRenderAudio(20)[2 * 10 + 1], Expected(0.8f, 0.25f, 1.0f, 1));
}

TEST_F(Mixing, PlayingOnABusyChannelStartsAgainWithoutAClick) {
    auto sine = Sine();
    auto channel = TSound::Play(sine, nullptr);
    const std::vector<float> first = Side(HeadlessRenderAudio(2000), 0);
    const float before = Side(HeadlessRenderAudio(40), 0).back();  // at a peak (96 frames a period)
    TSound::Play(sine, channel);
    const std::vector<float> again = Side(HeadlessRenderAudio(2000), 0);
    std::vector<float> across = again;
    across.insert(across.begin(), before);
    const float naturalStep = float(2.0 * PI * 500.0 / RATE) * Expected(1.0f, 1.0f, 0.0f, 0);
    EXPECT_LE(LargestStep(across), naturalStep * 1.5f);
    // Once the old sound has faded, the new one runs from the sound's start.
    for (int i = RAMP_FRAMES; i < 2000; ++i) ASSERT_NEAR(again[i], first[i], 1e-6f) << i;
    EXPECT_EQ(HeadlessActiveVoices(), 1);
}

TEST_F(Mixing, LoopRunsOnWithoutASeam) {
    auto channel = TSound::Play(Sine(), nullptr);
    const std::vector<float> out = Side(HeadlessRenderAudio(5 * LOOP_FRAMES), 0);
    const float naturalStep = float(2.0 * PI * 500.0 / RATE) * Expected(1.0f, 1.0f, 0.0f, 0);
    EXPECT_LE(LargestStep(std::vector<float>(out.begin() + 1, out.end())), naturalStep * 1.001f);
    EXPECT_NEAR(Peak(out), Expected(1.0f, 1.0f, 0.0f, 0), 1e-3f);
    EXPECT_EQ(HeadlessActiveVoices(), 1);
}

struct AliasCase {
    int cycles;  // in a 0.1 s loop: tenths of a hertz of the sine
    float rate;
    double keep;  // share of the level expected at the played frequency
};

// Partials pushed past the output's Nyquist frequency are filtered out instead of folding back;
// the ones below keep their level.
TEST_F(Mixing, HighRatesDoNotFoldPartialsBack) {
    const AliasCase cases[] = {
        {900, 4.0f, 0.0},         // 9 kHz at rate 4: 36 kHz would fold to 12 kHz
        {300, 8.47268867f, 0.0},  // 3 kHz at the program's highest rate: 25.4 kHz
        {1000, 3.0f, 0.0},        // 10 kHz at rate 3: 30 kHz would fold to 18 kHz
        {130, 8.47268867f, 1.0},  // 1.3 kHz at the highest rate: 11 kHz is heard
        {250, 4.0f, 1.0},         // 2.5 kHz at rate 4: 10 kHz is heard
        {500, 2.0f, 1.0},         // 5 kHz at rate 2: 10 kHz is heard
        {1000, 1.3f, 1.0},        // 10 kHz at rate 1.3: 13 kHz is heard
        {100, 1.0f, 1.0},         // 1 kHz as it is
    };
    for (const AliasCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cycles * 10 << " Hz at rate " << c.rate);
        auto channel = TAudioDriver::AllocChannel();
        TChannel::SetRate(channel.get(), c.rate);
        TSound::Play(Sine(c.cycles), channel);
        HeadlessRenderAudio(1000);
        const double rms = Rms(Side(HeadlessRenderAudio(24000), 0));
        const double full = Expected(1.0f, 1.0f, 0.0f, 0) / std::sqrt(2.0);
        if (c.keep == 0.0)
            EXPECT_LT(rms, full * 0.01);  // below -40 dB
        else
            EXPECT_NEAR(rms / full, c.keep, 0.06);
        TChannel::Stop(channel.get());
        HeadlessRenderAudio(STOP_FRAMES);
    }
}

TEST_F(Mixing, SlowRatesInterpolateSmoothly) {
    // 1 kHz at rate 0.25: a clean 250 Hz, nothing of the sample grid left in it.
    auto channel = TAudioDriver::AllocChannel();
    TChannel::SetRate(channel.get(), 0.25f);
    TSound::Play(Sine(100), channel);
    HeadlessRenderAudio(1000);
    const std::vector<float> out = Side(HeadlessRenderAudio(RATE / 10), 0);
    const double amplitude = Amplitude(out, 250.0 / RATE);
    EXPECT_NEAR(amplitude, Expected(1.0f, 1.0f, 0.0f, 0), 1e-3);
    // What is left after taking out the 250 Hz sine.
    const double total = Rms(out), tone = amplitude / std::sqrt(2.0);
    EXPECT_LT(std::sqrt(std::max(0.0, total * total - tone * tone)), tone * 1e-3);
}

TEST_F(Mixing, CommandsPileUpWithoutLossWhenNothingRenders) {
    auto channel = TSound::Play(Load("dc", Constant(LOOP_FRAMES, 1.0f), TSound::FLAG_LOOP), nullptr);
    for (int i = 0; i < 3 * MIXER_QUEUE_CAPACITY; ++i) TChannel::SetVolume(channel.get(), (i % 2) ? 1.0f : 0.0f);
    TChannel::SetVolume(channel.get(), 0.5f);
    HeadlessRenderAudio(RAMP_FRAMES);
    EXPECT_FLOAT_EQ(HeadlessRenderAudio(10)[0], Expected(1.0f, 0.5f, 0.0f, 0));
}

TEST_F(Mixing, DroppedChannelFadesOutAndFreesItsVoice) {
    auto channel = TSound::Play(Sine(), nullptr);
    HeadlessRenderAudio(500);
    channel.reset();
    EXPECT_EQ(Peak(Side(HeadlessRenderAudio(1000), 0, STOP_FRAMES)), 0.0f);
    EXPECT_EQ(HeadlessActiveVoices(), 0);
}

TEST_F(Mixing, DroppedChannelLetsItsOneShotPlayOut) {
    TSound::Play(Load("short", Constant(1000, 0.5f), TSound::FLAG_ONCE), nullptr);
    const std::vector<float> out = Side(HeadlessRenderAudio(2000), 0);
    EXPECT_FLOAT_EQ(out[999], Expected(0.5f, 1.0f, 0.0f, 0));
    EXPECT_EQ(Peak(std::vector<float>(out.begin() + 1000, out.end())), 0.0f);
    EXPECT_EQ(HeadlessActiveVoices(), 0);
    // Its voice went back to the pool; the pool hands out quiet voices first.
    std::vector<std::shared_ptr<TChannel>> held;
    for (int i = 0; i < MIXER_VOICE_COUNT; ++i) held.push_back(TAudioDriver::AllocChannel());
    EXPECT_EQ(HeadlessActiveVoices(), 0);
}

TEST_F(Mixing, MoreChannelsThanVoicesTakeOverTheOldestSilentOne) {
    auto sine = Sine();
    auto once = Load("short", Constant(100, 0.5f), TSound::FLAG_ONCE);
    std::vector<std::shared_ptr<TChannel>> held;
    for (int i = 0; i < MIXER_VOICE_COUNT; ++i) held.push_back(TSound::Play(i == 5 ? once : sine, nullptr));
    HeadlessRenderAudio(200);  // the one-shot of channel 5 has ended
    ASSERT_EQ(HeadlessActiveVoices(), MIXER_VOICE_COUNT - 1);
    auto extra = TSound::Play(sine, nullptr);
    EXPECT_EQ(HeadlessActiveVoices(), MIXER_VOICE_COUNT);
    // Channel 0, the oldest, still sounds; channel 5 lost its voice, and its calls change nothing
    // that sounds, until it plays again and gets a voice of its own back.
    TChannel::Stop(held[5].get());
    TChannel::SetVolume(held[5].get(), 0.0f);
    EXPECT_EQ(HeadlessActiveVoices(), MIXER_VOICE_COUNT);
    TSound::Play(once, held[5]);
    EXPECT_EQ(HeadlessActiveVoices(), MIXER_VOICE_COUNT);  // it took the oldest voice, channel 0's
    HeadlessRenderAudio(200);
    EXPECT_EQ(HeadlessActiveVoices(), MIXER_VOICE_COUNT - 1);
}

TEST_F(Mixing, ResetSilencesEverything) {
    auto channel = TSound::Play(Sine(), nullptr);
    HeadlessRenderAudio(100);
    HeadlessReset();
    EXPECT_EQ(HeadlessActiveVoices(), 0);
    EXPECT_EQ(Peak(HeadlessRenderAudio(1000)), 0.0f);
    TChannel::SetVolume(channel.get(), 1.0f);  // a channel from before changes nothing now
    TChannel::Stop(channel.get());
    channel.reset();
    EXPECT_EQ(Peak(HeadlessRenderAudio(100)), 0.0f);
    auto again = TSound::Play(Sine(), nullptr);  // and sounds load and play as before
    EXPECT_GT(Peak(HeadlessRenderAudio(100)), 0.0f);
}

TEST_F(Mixing, NullSoundPlaysNothing) {
    auto channel = TAudioDriver::AllocChannel();
    EXPECT_EQ(TSound::Play(nullptr, channel), channel);
    EXPECT_EQ(TSound::Play(nullptr, nullptr), nullptr);
    TChannel::Stop(nullptr);
    TChannel::SetVolume(nullptr, 1.0f);
    EXPECT_EQ(HeadlessActiveVoices(), 0);
}

}  // namespace
