// The mixer's own parts, driven directly: the master stage, the pan law, the command ring, a
// device that grants another rate than the one asked for, the band-limited copies, and a voice
// whose copies are still being made.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio_helpers.h"
#include "platform/common/mixer.h"

using namespace audio_test;

namespace {

TEST(SoftLimit, PassesQuietSoundUntouchedAndNeverPassesFullScale) {
    for (float x : {0.0f, 0.1f, -0.5f, MIXER_LIMITER_KNEE, -MIXER_LIMITER_KNEE}) EXPECT_EQ(SoftLimit(x), x);
    float previous = SoftLimit(MIXER_LIMITER_KNEE);
    for (float x = MIXER_LIMITER_KNEE + 0.01f; x < 20.0f; x += 0.01f) {
        const float y = SoftLimit(x);
        ASSERT_GE(y, previous) << x;  // rises steadily: no fold-over
        ASSERT_LE(y, 1.0f) << x;
        ASSERT_EQ(SoftLimit(-x), -y) << x;
        previous = y;
    }
    // Just past the knee it bends gently, without a corner.
    EXPECT_NEAR(SoftLimit(MIXER_LIMITER_KNEE + 0.001f) - MIXER_LIMITER_KNEE, 0.001f, 0.0001f);
    EXPECT_EQ(SoftLimit(INFINITY), 0.0f);
    EXPECT_EQ(SoftLimit(NAN), 0.0f);
}

TEST(PanGains, ConstantPowerFromLeftToRight) {
    struct Case {
        float pan, left, right;
    };
    const Case cases[] = {{-1.0f, 1.0f, 0.0f},
                          {0.0f, 0.70710677f, 0.70710677f},
                          {1.0f, 0.0f, 1.0f},
                          {-2.0f, 1.0f, 0.0f},
                          {3.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        float left, right;
        PanGains(c.pan, left, right);
        EXPECT_FLOAT_EQ(left, c.left) << c.pan;
        EXPECT_FLOAT_EQ(right, c.right) << c.pan;
    }
    for (float pan = -1.0f; pan <= 1.0f; pan += 0.05f) {
        float left, right;
        PanGains(pan, left, right);
        EXPECT_NEAR(left * left + right * right, 1.0f, 1e-6f) << pan;
    }
}

TEST(MixerQueue, KeepsOrderAndRefusesWhenFull) {
    auto queue = std::make_unique<MixerQueue>();
    MixerCommand command;
    for (int i = 0; i < MIXER_QUEUE_CAPACITY; ++i) {
        command.value = float(i);
        ASSERT_TRUE(queue->Push(command));
    }
    EXPECT_FALSE(queue->Push(command));
    for (int i = 0; i < MIXER_QUEUE_CAPACITY; ++i) {
        ASSERT_TRUE(queue->Pop(command));
        ASSERT_EQ(command.value, float(i));
    }
    EXPECT_FALSE(queue->Pop(command));
    // Around the end of the ring and on.
    for (int round = 0; round < 3 * MIXER_QUEUE_CAPACITY; ++round) {
        command.value = float(round);
        ASSERT_TRUE(queue->Push(command));
        ASSERT_TRUE(queue->Pop(command));
        ASSERT_EQ(command.value, float(round));
    }
}

// The device may grant 44.1 kHz instead of 48: a sound still plays at its own pitch.
TEST(Mixer, FollowsTheRateTheDeviceGranted) {
    constexpr int GRANTED = 44100;
    auto mixer = std::make_unique<Mixer>();
    mixer->SetDeviceRate(GRANTED);
    auto sound = MakeSoundData(SineLoop(4800, 50), 1, RATE, true, GRANTED);  // 500 Hz
    ASSERT_NE(sound, nullptr);
    MixerCommand command;
    command.kind = MixerCommand::Start;
    command.sound = sound.get();
    command.looping = true;
    ASSERT_TRUE(mixer->Queue().Push(command));
    std::vector<float> out(2 * GRANTED);
    mixer->Render(out.data(), GRANTED);
    EXPECT_NEAR(ZeroCrossings(Side(out, 0)), 1000, 2);
    EXPECT_TRUE(mixer->Sounding(0));
    EXPECT_EQ(mixer->SoundingCount(), 1);
}

TEST(Mixer, SoundDataRefusesWhatCannotPlay) {
    EXPECT_EQ(MakeSoundData({}, 1, RATE, false, RATE), nullptr);
    EXPECT_EQ(MakeSoundData({0.5f}, 2, RATE, false, RATE), nullptr);  // half a stereo frame
    EXPECT_EQ(MakeSoundData({0.5f}, 1, 0, false, RATE), nullptr);
    EXPECT_EQ(MakeSoundData({0.5f}, 3, RATE, false, RATE), nullptr);
    auto single = MakeSoundData({0.5f}, 1, RATE, true, RATE);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->frames, 1);
}

// A loop of a single frame, or a sound far faster than the copies were made for, still plays.
TEST(Mixer, ExtremeSoundsAndRatesStayFinite) {
    auto mixer = std::make_unique<Mixer>();
    auto single = MakeSoundData({0.5f}, 1, RATE, true, RATE);
    auto fast = MakeSoundData(SineLoop(480, 7), 1, 192000, true, RATE);
    const TSoundData* sounds[] = {single.get(), fast.get()};
    for (int v = 0; v < 2; ++v) {
        MixerCommand command;
        command.voice = uint16_t(v);
        command.kind = MixerCommand::Rate;
        command.value = 1000.0f;  // beyond the highest rate: played at that
        mixer->Queue().Push(command);
        command.kind = MixerCommand::Start;
        command.sound = sounds[v];
        command.looping = true;
        mixer->Queue().Push(command);
    }
    std::vector<float> out(2 * 4800);
    mixer->Render(out.data(), 4800);
    for (float x : out) ASSERT_TRUE(std::isfinite(x) && std::fabs(x) <= 1.0f);
    EXPECT_EQ(mixer->SoundingCount(), 2);
}

SampleFrames FRAMES(const std::vector<float>& frames) { return {frames.begin(), frames.end()}; }

// Level in dB of a full-scale sine at frequency (cycles per frame of copy k) in copy k.
double CopyLevelDb(int k, double frequency) {
    constexpr int FRAMES = 1 << 14;  // a loop that every decimation divides
    const int cycles = int(std::lround(frequency * FRAMES / (1 << k)));
    auto sound = MakeSoundData(SineLoop(FRAMES, cycles), 1, RATE, true, RATE);
    const float* copy = sound->CopyOrigin(k);
    const std::vector<float> body(copy, copy + ((FRAMES - 1) >> k) + 1);
    return 20.0 * std::log10(Rms(body) * std::sqrt(2.0) + 1e-30);
}

struct CopyBandCase {
    double frequency;  // cycles per copy frame; its Nyquist frequency is 0.5
    double lowestDb, highestDb;
};

// Every copy, made from the one before, keeps the band below its cutoff and stops what would fold
// back, as far down as a copy made straight from the sound.
TEST(SoundCopies, EveryCopyKeepsItsBandAndStopsWhatWouldFoldBack) {
    const CopyBandCase cases[] = {
        {0.1, -0.01, 0.01},    {0.25, -0.01, 0.01},  {0.35, -0.01, 0.01},   // kept
        {0.4, -6.5, -5.5},                                                  // the cutoff
        {0.55, -400.0, -90.0}, {0.6, -400.0, -95.0}, {0.8, -400.0, -95.0},  // stopped
    };
    auto sound = MakeSoundData(SineLoop(4800, 50), 1, RATE, true, RATE);
    ASSERT_EQ(sound->plannedCopies, 4);  // rates up to 8.5 at 48 kHz need decimations by 2, 4, 8
    for (int k = 1; k < sound->plannedCopies; ++k) {
        for (const CopyBandCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "copy " << k << " at " << c.frequency);
            const double level = CopyLevelDb(k, c.frequency);
            EXPECT_GE(level, c.lowestDb);
            EXPECT_LE(level, c.highestDb);
        }
    }
}

TEST(SoundCopies, CopiesAreMadeOneByOneAfterTheOriginal) {
    const std::vector<float> frames = SineLoop(4800, 50);
    auto sound = MakeSoundOriginal(FRAMES(frames), 1, RATE, true, RATE);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->ReadyCopies(), 1);
    EXPECT_FALSE(sound->Complete());
    for (int i = 0; i < 4800; ++i) ASSERT_EQ(sound->CopyOrigin(0)[i], frames[size_t(i)]) << i;
    EXPECT_EQ(sound->CopyOrigin(0)[-1], frames.back());  // a loop is padded with its own frames
    for (int made = 2; made <= sound->plannedCopies; ++made) {
        ASSERT_TRUE(MakeNextCopy(*sound));
        EXPECT_EQ(sound->ReadyCopies(), made);
    }
    EXPECT_TRUE(sound->Complete());
    EXPECT_FALSE(MakeNextCopy(*sound));
    EXPECT_EQ(sound->ReadyCopies(), sound->plannedCopies);
    // A sound slow enough for its own frames at every rate needs no copies at all.
    auto slow = MakeSoundOriginal(FRAMES(frames), 1, 7000, false, RATE);
    EXPECT_TRUE(slow->Complete());
    EXPECT_FALSE(MakeNextCopy(*slow));
}

// RATE 4 on a 9 kHz tone: from the sound itself 36 kHz folds back to 12 kHz; from its copy it is
// gone. Until the copy is made the voice plays what there is, and takes the copy once it is there.
TEST(SoundCopies, FastVoiceReadsTheBestCopyThatIsReady) {
    auto mixer = std::make_unique<Mixer>();
    auto sound = MakeSoundOriginal(FRAMES(SineLoop(4800, 900)), 1, RATE, true, RATE);
    MixerCommand command;
    command.kind = MixerCommand::Rate;
    command.value = 4.0f;
    mixer->Queue().Push(command);
    command.kind = MixerCommand::Start;
    command.sound = sound.get();
    command.looping = true;
    mixer->Queue().Push(command);
    std::vector<float> out(2 * 4800);
    mixer->Render(out.data(), 4800);
    const double full = MIXER_HEADROOM * std::sqrt(0.5) / std::sqrt(2.0);  // centred sine at one side
    EXPECT_GT(Rms(Side(out, 0)), 0.5 * full);
    while (MakeNextCopy(*sound)) {}
    mixer->Render(out.data(), 4800);
    EXPECT_LT(Rms(Side(out, 0)), 0.01 * full);
    EXPECT_TRUE(mixer->Sounding(0));
}

}  // namespace
