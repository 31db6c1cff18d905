// The demo song as it sounds with the instruments that the build lays out: pattern play and song
// play, rendered offline by the headless mixer, stay below the mixer's limiter, never fall
// silent, and keep the left and right drum kits in balance.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "../../tools/demo_song.h"
#include "app/instruments.h"
#include "app/sequencer.h"
#include "app/settings.h"
#include "app/transport.h"
#include "platform/common/mixer.h"
#include "support/fresh_program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* PROGRAM_INSTRUMENTS = OSTINADE_PROGRAM_DIR "/inst";
constexpr const char* SHIPPED_SETTINGS = OSTINADE_SOURCE_DIR "/data/Ostinade.ini";
constexpr int FRAME_HERTZ = 60;
constexpr int FRAMES_PER_TICK = HEADLESS_AUDIO_RATE / FRAME_HERTZ;  // 800
constexpr int SECONDS = 30;
constexpr double QUIET_WINDOW_DB = -40.0;  // a second of the song is never this quiet
constexpr double BALANCE_DB = 3.0;         // left and right stay this close over the whole take

struct Take {
    std::vector<float> samples;  // interleaved stereo
};

double Decibels(double rms) { return 20.0 * std::log10(std::max(rms, 1e-12)); }

double Rms(const std::vector<float>& samples, size_t from, size_t to, size_t step, size_t offset) {
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = from + offset; i < to; i += step, ++count) sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / count) : 0.0;
}

class DemoSongSound : public FreshProgram {
protected:
    void SetUp() override {
        FreshProgram::SetUp();
        if (!fs::exists(fs::path(PROGRAM_INSTRUMENTS) / "lead1.wav"))
            GTEST_SKIP() << "no instruments built in " << PROGRAM_INSTRUMENTS;
        for (const auto& entry : fs::directory_iterator(PROGRAM_INSTRUMENTS))
            fs::copy_file(entry.path(), folder() / "inst" / entry.path().filename());
        WriteFile("Ostinade.ini", ReadFile(SHIPPED_SETTINGS));
        ASSERT_EQ(ComposeDemoSong(), "");
        LoadInstruments(4, 3, 3, 4);
        ReadSettingsPass2();
    }

    // Plays on frame by frame as the frame loop would, 800 frames of sound per frame.
    static Take Record() {
        Take take;
        for (int tick = 0; tick < SECONDS * FRAME_HERTZ; ++tick) {
            HeadlessAdvanceClock(tick % 3 == 0 ? 16 : 17);
            PlayerTick();
            const std::vector<float> sound = HeadlessRenderAudio(FRAMES_PER_TICK);
            take.samples.insert(take.samples.end(), sound.begin(), sound.end());
        }
        return take;
    }

    static void ExpectWellMixed(const Take& take, const std::string& what) {
        float peak = 0.0f;
        for (float sample : take.samples) peak = std::max(peak, std::abs(sample));
        EXPECT_LT(peak, MIXER_LIMITER_KNEE) << what << ": the limiter would bend the sound";

        const size_t second = size_t(HEADLESS_AUDIO_RATE) * 2;
        for (size_t from = 0; from + second <= take.samples.size(); from += second)
            EXPECT_GT(Decibels(Rms(take.samples, from, from + second, 1, 0)), QUIET_WINDOW_DB)
                << what << ": silent around second " << from / second;

        const double left = Decibels(Rms(take.samples, 0, take.samples.size(), 2, 0));
        const double right = Decibels(Rms(take.samples, 0, take.samples.size(), 2, 1));
        EXPECT_NEAR(left, right, BALANCE_DB) << what;
    }
};

TEST_F(DemoSongSound, PatternZeroLoopsCleanly) {
    EditPattern = 0;
    StartPatternPlay();
    ExpectWellMixed(Record(), "pattern 0");
}

TEST_F(DemoSongSound, SongPlayIsCleanForSeveralSeeds) {
    for (int seed : {1000, 4242, 98765}) {
        HeadlessSetClock(seed);
        StartSongPlay();
        ExpectWellMixed(Record(), "seed " + std::to_string(seed));
        StopPlayback();
    }
}

}  // namespace
