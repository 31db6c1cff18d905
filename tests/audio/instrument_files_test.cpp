// The instrument samples the build lays out in the program folder: all 42 load as the bank loads
// them, the drum hits start and end in silence, and the melodic loops sound C at their own pitch
// in their octave and repeat without a seam.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio_helpers.h"
#include "platform/common/mixer.h"
#include "support/fresh_program.h"

using namespace audio_test;

namespace {

const std::string INSTRUMENT_FOLDER = std::string(OSTINADE_PROGRAM_DIR) + "/inst/";

struct MelodicFile {
    const char* name;
    double hz;  // the C it sounds at rate 1
};

const MelodicFile MELODIC_FILES[] = {
    {"lead1.wav", 523.251},      {"lead2.wav", 523.251},      {"lead3.wav", 523.251}, {"accompany1.wav", 261.626},
    {"accompany2.wav", 261.626}, {"accompany3.wav", 261.626}, {"bass1.wav", 65.4064}, {"bass2.wav", 65.4064},
    {"bass3.wav", 65.4064},      {"bass4.wav", 65.4064},
};

constexpr int KITS = 4, HITS_PER_KIT = 8;

std::string DrumFile(int kit, int hit) { return "d" + std::to_string(kit) + "-" + std::to_string(hit) + ".wav"; }

std::vector<float> FramesOf(const TSound& sound) {
    const float* origin = sound.data->CopyOrigin(0);
    return std::vector<float>(origin, origin + sound.data->frames);
}

double Db(double level) { return 20.0 * std::log10(level); }

// Amplitude of the partials within spread bins of whole cycles around cycles in the loop.
double BandAmplitude(const std::vector<float>& loop, double cycles, int spread) {
    double sum = 0.0;
    for (int d = -spread; d <= spread; ++d) {
        const double a = Amplitude(loop, (std::round(cycles) + d) / double(loop.size()));
        sum += a * a;
    }
    return std::sqrt(sum);
}

class InstrumentFiles : public FreshProgram {
protected:
    void SetUp() override {
        FreshProgram::SetUp();
        for (int kit = 1; kit <= KITS; ++kit)
            for (int hit = 1; hit <= HITS_PER_KIT; ++hit)
                if (!std::filesystem::exists(INSTRUMENT_FOLDER + DrumFile(kit, hit)))
                    GTEST_SKIP() << "the program folder holds no instrument samples yet";
        for (const MelodicFile& file : MELODIC_FILES)
            if (!std::filesystem::exists(INSTRUMENT_FOLDER + file.name))
                GTEST_SKIP() << "the program folder holds no instrument samples yet";
    }
};

TEST_F(InstrumentFiles, DrumHitsAreCleanOneShots) {
    for (int kit = 1; kit <= KITS; ++kit) {
        for (int hit = 1; hit <= HITS_PER_KIT; ++hit) {
            SCOPED_TRACE(DrumFile(kit, hit));
            auto sound = TSound::Load(INSTRUMENT_FOLDER + DrumFile(kit, hit), TSound::FLAG_ONCE);
            ASSERT_NE(sound, nullptr);
            EXPECT_EQ(sound->data->channels, 1);
            EXPECT_EQ(sound->data->rate, RATE);
            const double seconds = double(sound->data->frames) / RATE;
            EXPECT_GE(seconds, 0.05);
            EXPECT_LE(seconds, 1.5);
            const std::vector<float> frames = FramesOf(*sound);
            EXPECT_LT(std::fabs(frames.front()), 0.01f);  // no click at the start
            EXPECT_LT(std::fabs(frames.back()), 0.001f);  // faded to silence at the end
            const double peak = Db(Peak(frames));
            EXPECT_LE(peak, -2.9);
            EXPECT_GE(peak, -15.0);
            double sum = 0.0;
            for (float x : frames) sum += x;
            EXPECT_LT(std::fabs(sum / double(frames.size())), 0.002);  // no DC offset
        }
    }
}

TEST_F(InstrumentFiles, MelodicLoopsSoundTheirCSeamlessly) {
    for (const MelodicFile& file : MELODIC_FILES) {
        SCOPED_TRACE(file.name);
        auto sound = TSound::Load(INSTRUMENT_FOLDER + file.name, TSound::FLAG_LOOP);
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(sound->looping);
        EXPECT_EQ(sound->data->channels, 1);
        const std::vector<float> loop = FramesOf(*sound);
        const double cycles = file.hz * double(loop.size()) / sound->data->rate;
        // Whole periods of the note fit the loop, within a cent.
        EXPECT_LT(std::fabs(1200.0 * std::log2(std::round(cycles) / cycles)), 1.0);
        // The note's own partial is there and strong beside its harmonics; nothing sits a
        // semitone off.
        const double fundamental = BandAmplitude(loop, cycles, 3);
        double strongest = 0.0;
        for (int harmonic = 1; harmonic <= 8; ++harmonic)
            strongest = std::max(strongest, BandAmplitude(loop, cycles * harmonic, 3));
        EXPECT_GE(fundamental, 0.4 * strongest);
        EXPECT_LT(BandAmplitude(loop, cycles * 1.0595, 3), 0.01 * fundamental);
        // The seam from the last frame back to the first is a step like any other.
        const float seam = std::fabs(loop.front() - loop.back());
        EXPECT_LE(seam, LargestStep(loop) * 1.01f);
        const double rms = Db(Rms(loop)), peak = Db(Peak(loop));
        EXPECT_GE(rms, -14.0);
        EXPECT_LE(rms, -6.0);
        EXPECT_LE(peak, -0.9);
    }
}

// Every sound of the bank, at the rates the program reaches, plays within full scale.
TEST_F(InstrumentFiles, EverySoundPlaysCleanlyAtTheProgramsRates) {
    std::vector<std::shared_ptr<TSound>> sounds;
    for (const MelodicFile& file : MELODIC_FILES)
        sounds.push_back(TSound::Load(INSTRUMENT_FOLDER + file.name, TSound::FLAG_LOOP));
    for (int kit = 1; kit <= KITS; ++kit)
        for (int hit = 1; hit <= HITS_PER_KIT; ++hit)
            sounds.push_back(TSound::Load(INSTRUMENT_FOLDER + DrumFile(kit, hit), TSound::FLAG_ONCE));
    ASSERT_EQ(sounds.size(), 42u);
    for (float rate : {0.25f, 1.0f, 2.996f, 8.47268867f}) {
        for (const auto& sound : sounds) {
            ASSERT_NE(sound, nullptr);
            auto channel = TAudioDriver::AllocChannel();
            TChannel::SetRate(channel.get(), rate);
            TSound::Play(sound, channel);
            const std::vector<float> out = HeadlessRenderAudio(4800);
            ASSERT_LE(Peak(out), 1.0f) << "rate " << rate;
            ASSERT_GT(Peak(out), 0.0f) << "rate " << rate;
            TChannel::Stop(channel.get());
            HeadlessRenderAudio(100);
        }
    }
}

}  // namespace
