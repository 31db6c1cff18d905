// The mixer's own parts, driven directly: the master stage, the pan law, the command ring, and a
// device that grants another rate than the one asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio_helpers.h"
#include "platform/common/mixer.h"

using namespace audio_test;

namespace {

TEST(SoftLimit, PassesQuietSoundUntouchedAndNeverPassesFullScale) {
    for (float x : {0.0f, 0.1f, -0.5f, MixerLimiterKnee, -MixerLimiterKnee}) EXPECT_EQ(SoftLimit(x), x);
    float previous = SoftLimit(MixerLimiterKnee);
    for (float x = MixerLimiterKnee + 0.01f; x < 20.0f; x += 0.01f) {
        const float y = SoftLimit(x);
        ASSERT_GE(y, previous) << x;  // rises steadily: no fold-over
        ASSERT_LE(y, 1.0f) << x;
        ASSERT_EQ(SoftLimit(-x), -y) << x;
        previous = y;
    }
    // Just past the knee it bends gently, without a corner.
    EXPECT_NEAR(SoftLimit(MixerLimiterKnee + 0.001f) - MixerLimiterKnee, 0.001f, 0.0001f);
    EXPECT_EQ(SoftLimit(INFINITY), 0.0f);
    EXPECT_EQ(SoftLimit(NAN), 0.0f);
}

TEST(PanGains, ConstantPowerFromLeftToRight) {
    struct Case { float pan, left, right; };
    const Case cases[] = {{-1.0f, 1.0f, 0.0f}, {0.0f, 0.70710677f, 0.70710677f}, {1.0f, 0.0f, 1.0f},
                          {-2.0f, 1.0f, 0.0f}, {3.0f, 0.0f, 1.0f}};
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
    for (int i = 0; i < MixerQueueCapacity; ++i) {
        command.value = float(i);
        ASSERT_TRUE(queue->Push(command));
    }
    EXPECT_FALSE(queue->Push(command));
    for (int i = 0; i < MixerQueueCapacity; ++i) {
        ASSERT_TRUE(queue->Pop(command));
        ASSERT_EQ(command.value, float(i));
    }
    EXPECT_FALSE(queue->Pop(command));
    // Around the end of the ring and on.
    for (int round = 0; round < 3 * MixerQueueCapacity; ++round) {
        command.value = float(round);
        ASSERT_TRUE(queue->Push(command));
        ASSERT_TRUE(queue->Pop(command));
        ASSERT_EQ(command.value, float(round));
    }
}

// The device may grant 44.1 kHz instead of 48: a sound still plays at its own pitch.
TEST(Mixer, FollowsTheRateTheDeviceGranted) {
    constexpr int Granted = 44100;
    auto mixer = std::make_unique<Mixer>();
    mixer->SetDeviceRate(Granted);
    auto sound = MakeSoundData(SineLoop(4800, 50), 1, Rate, true, Granted);  // 500 Hz
    ASSERT_NE(sound, nullptr);
    MixerCommand command;
    command.kind = MixerCommand::Start;
    command.sound = sound.get();
    command.looping = true;
    ASSERT_TRUE(mixer->Queue().Push(command));
    std::vector<float> out(2 * Granted);
    mixer->Render(out.data(), Granted);
    EXPECT_NEAR(ZeroCrossings(Side(out, 0)), 1000, 2);
    EXPECT_TRUE(mixer->Sounding(0));
    EXPECT_EQ(mixer->SoundingCount(), 1);
}

TEST(Mixer, SoundDataRefusesWhatCannotPlay) {
    EXPECT_EQ(MakeSoundData({}, 1, Rate, false, Rate), nullptr);
    EXPECT_EQ(MakeSoundData({0.5f}, 2, Rate, false, Rate), nullptr);  // half a stereo frame
    EXPECT_EQ(MakeSoundData({0.5f}, 1, 0, false, Rate), nullptr);
    EXPECT_EQ(MakeSoundData({0.5f}, 3, Rate, false, Rate), nullptr);
    auto single = MakeSoundData({0.5f}, 1, Rate, true, Rate);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->frames, 1);
}

// A loop of a single frame, or a sound far faster than the copies were made for, still plays.
TEST(Mixer, ExtremeSoundsAndRatesStayFinite) {
    auto mixer = std::make_unique<Mixer>();
    auto single = MakeSoundData({0.5f}, 1, Rate, true, Rate);
    auto fast = MakeSoundData(SineLoop(480, 7), 1, 192000, true, Rate);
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

}  // namespace
