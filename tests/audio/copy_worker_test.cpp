// The band-limited copies of loaded sounds come from the audio layer's copy thread: a load hands
// back the sound itself at once, the copies follow, a reset in the middle loses nothing that is
// played afterwards, and the headless render never depends on how far the thread has got.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio_helpers.h"
#include "platform/common/copy_worker.h"
#include "platform/common/mixer.h"
#include "support/fresh_program.h"

using namespace audio_test;

namespace {

constexpr int LONG_FRAMES = 20 * RATE;  // long enough that its copies take a while

class SoundCopyThread : public FreshProgram {
protected:
    std::shared_ptr<TSound> Load(const std::string& name, const std::vector<float>& frames, int channels = 1,
                                 int rate = RATE) {
        const std::string path = "inst/" + name + ".wav";
        WriteWav(path, frames, channels, rate, Encoding::S16);
        auto sound = TSound::Load(path, TSound::FLAG_LOOP);
        EXPECT_NE(sound, nullptr);
        return sound;
    }
};

TEST_F(SoundCopyThread, LoadHandsBackTheSoundAndTheCopiesFollow) {
    struct Loaded {
        std::vector<float> written;
        std::shared_ptr<TSound> sound;
    };
    std::vector<Loaded> loaded;
    for (int rate : {22050, 44100, 48000, 96000}) {
        for (int channels : {1, 2}) {
            Loaded l{SineLoop(LONG_FRAMES / 4 * channels, 1000, 0.5f), nullptr};
            l.sound = Load(std::to_string(channels) + "-" + std::to_string(rate), l.written, channels, rate);
            loaded.push_back(std::move(l));
        }
    }
    for (const Loaded& l : loaded) {
        ASSERT_NE(l.sound, nullptr);
        // The sound itself is there at once, whatever the thread has done so far.
        EXPECT_GE(l.sound->data->ReadyCopies(), 1);
        for (int i = 0; i < 100; ++i)
            ASSERT_NEAR(l.sound->data->CopyOrigin(0)[i], l.written[size_t(i)], 1.0f / 32768.0f) << i;
    }
    FinishCopies();
    for (const Loaded& l : loaded) {
        EXPECT_TRUE(l.sound->data->Complete());
        EXPECT_GT(l.sound->data->plannedCopies, 1);
    }
}

// A reset drops the copies still waiting; a sound kept across it gets them when it plays again.
TEST_F(SoundCopyThread, SoundKeptAcrossAResetGetsItsCopiesWhenPlayed) {
    std::vector<std::shared_ptr<TSound>> sounds;
    for (int i = 0; i < 4; ++i) sounds.push_back(Load("long" + std::to_string(i), SineLoop(LONG_FRAMES, 20 * 9000)));
    HeadlessReset();
    for (const auto& sound : sounds) {
        auto channel = TAudioDriver::AllocChannel();
        TChannel::SetRate(channel.get(), 4.0f);
        TSound::Play(sound, channel);
        // 9 kHz at rate 4 would fold back to 12 kHz without its copy.
        const double rms = Rms(Side(HeadlessRenderAudio(4800), 0));
        EXPECT_TRUE(sound->data->Complete());
        EXPECT_LT(rms, 0.01 * MIXER_HEADROOM * 0.5);
        TChannel::Stop(channel.get());
        HeadlessRenderAudio(100);
    }
}

TEST_F(SoundCopyThread, ResetAndShutdownWhileCopiesAreMadeAreSafe) {
    for (int round = 0; round < 3; ++round) {
        auto sound = Load("long", SineLoop(LONG_FRAMES, 100));
        auto channel = TSound::Play(sound, nullptr);
        HeadlessReset();  // the copy under way is finished, the rest forgotten
        EXPECT_EQ(HeadlessActiveVoices(), 0);
        EXPECT_GE(sound->data->ReadyCopies(), 1);
    }
    auto sound = Load("after", SineLoop(4800, 50));
    FinishCopies();
    EXPECT_TRUE(sound->data->Complete());
}

}  // namespace
