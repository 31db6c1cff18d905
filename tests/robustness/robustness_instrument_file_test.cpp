// Instrument folders a user could end up with: samples without frames, cut short, with lying
// headers, files that are no sound at all, and no inst/ folder. Every sample that cannot be
// played leaves its slot empty and its instrument silent; the rest load; the program runs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/instruments.h"
#include "app/program.h"
#include "app/row_playback.h"
#include "app/state.h"
#include "app/transport.h"
#include "support/fresh_program.h"
#include "support/wav_bytes.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t FORMAT_UNKNOWN = 0x1234;
constexpr uint32_t RATE = 22050;
constexpr int FRAMES_OF_SOUND = 200;
constexpr int FRAMES = 30;
constexpr int DRUM_CHANNEL = 1;  // plays InstrumentVariant[2]
constexpr int LEAD_CHANNEL = 2;
constexpr int C4 = 13;  // the first hit of a kit; the lead at its own pitch
constexpr int DRUM_NOTES[DRUM_HITS] = {13, 15, 17, 18, 20, 22, 24, 25};  // hits 1..8
constexpr int RENDER_FRAMES = 2048;
constexpr int LOUD = 30;  // volume column: full

// A plain 16-bit mono PCM header at the tests' rate, for each case to change.
WavFormat Plain() {
    WavFormat format;
    format.rate = RATE;
    return format;
}

// A 16-bit sine of the given frames and channels.
std::string SineFrames(int frames, int channels = 1) {
    std::string data;
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            PutLittle(data, static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(frame * 0.2))), 2);
    return data;
}

enum class Expect { EMPTY, SOUND };

struct SampleCase {
    const char* what;
    std::string path;
    std::string bytes;  // ignored for a folder
    bool folder;
    Expect expect;
};

std::vector<SampleCase> SampleCases() {
    const WavFormat plain = Plain();
    WavFormat noData = Plain();
    noData.dataChunk = false;
    WavFormat noChannels = Plain();
    noChannels.channels = 0;
    WavFormat noRate = Plain();
    noRate.rate = 0;
    WavFormat noBits = Plain();
    noBits.bits = 0;
    noBits.blockAlign = 0;
    WavFormat unknown = Plain();
    unknown.encoding = FORMAT_UNKNOWN;
    WavFormat overstated = Plain();
    overstated.declaredData = 0xFFFFFFF0;
    WavFormat eightBitStereo = Plain();
    eightBitStereo.bits = 8;
    eightBitStereo.channels = 2;
    WavFormat sixChannels = Plain();
    sixChannels.channels = 6;
    return {
        {"a header and no frames", "inst/d1-1.wav", WavFileBytes(plain, ""), false, Expect::EMPTY},
        {"a good drum hit", "inst/d1-2.wav", WavFileBytes(plain, SineFrames(FRAMES_OF_SOUND)), false, Expect::SOUND},
        {"no data chunk", "inst/d1-3.wav", WavFileBytes(noData, ""), false, Expect::EMPTY},
        {"an empty file", "inst/d1-4.wav", "", false, Expect::EMPTY},
        {"text", "inst/d1-5.wav", "not a sound at all\r\n", false, Expect::EMPTY},
        {"a folder", "inst/d1-6.wav", "", true, Expect::EMPTY},
        {"no channels", "inst/d1-7.wav", WavFileBytes(noChannels, SineFrames(FRAMES_OF_SOUND)), false, Expect::EMPTY},
        {"a sample rate of 0", "inst/d1-8.wav", WavFileBytes(noRate, SineFrames(FRAMES_OF_SOUND)), false,
         Expect::EMPTY},
        {"0 bits per sample", "inst/d2-1.wav", WavFileBytes(noBits, SineFrames(FRAMES_OF_SOUND)), false, Expect::EMPTY},
        {"an unknown encoding", "inst/d2-2.wav", WavFileBytes(unknown, SineFrames(FRAMES_OF_SOUND)), false,
         Expect::EMPTY},
        // A recorder that died before it wrote the length: what is there plays.
        {"data claiming 4 GiB", "inst/d2-3.wav", WavFileBytes(overstated, SineFrames(FRAMES_OF_SOUND)), false,
         Expect::SOUND},
        {"half a frame", "inst/d2-4.wav", WavFileBytes(plain, std::string(1, '\x7f')), false, Expect::EMPTY},
        {"cut inside the header", "inst/d2-5.wav", WavFileBytes(plain, SineFrames(FRAMES_OF_SOUND)).substr(0, 30),
         false, Expect::EMPTY},
        {"a PNG file", "inst/d2-6.wav", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false, Expect::EMPTY},
        {"8-bit stereo", "inst/lead1.wav", WavFileBytes(eightBitStereo, std::string(FRAMES_OF_SOUND * 2, '\x90')),
         false, Expect::SOUND},
        {"six channels", "inst/lead2.wav", WavFileBytes(sixChannels, SineFrames(FRAMES_OF_SOUND, 6)), false,
         Expect::SOUND},
        {"a lead without frames", "inst/lead3.wav", WavFileBytes(plain, ""), false, Expect::EMPTY},
    };
}

int SlotOfPath(const std::string& path) {
    for (int kit = 1; kit <= 4; ++kit)
        for (int hit = 1; hit <= DRUM_HITS; ++hit)
            if (path == "inst/d" + std::to_string(kit) + "-" + std::to_string(hit) + ".wav") return DrumSlot(kit, hit);
    for (int lead = 1; lead <= 3; ++lead)
        if (path == "inst/lead" + std::to_string(lead) + ".wav") return MelodicSlot(2, lead);
    return -1;
}

class InstrumentFileTest : public FreshProgram {
protected:
    static void RunFrames(int frames) {
        for (int frame = 0; frame < frames; ++frame) ASSERT_EQ(RunFrame(), 0) << "frame " << frame;
    }
    static void ExpectFiniteSound() {
        for (float sample : HeadlessRenderAudio(RENDER_FRAMES)) ASSERT_TRUE(std::isfinite(sample));
    }
};

TEST_F(InstrumentFileTest, UnplayableSamplesLeaveTheirSlotsEmpty) {
    const std::vector<SampleCase> cases = SampleCases();
    for (const SampleCase& sample : cases) {
        if (sample.folder) {
            fs::create_directory(sample.path);
        } else {
            WriteFile(sample.path, sample.bytes);
        }
    }

    StartUp();

    int slotsFilled = 0;
    for (const SampleCase& sample : cases) {
        SCOPED_TRACE(std::string(sample.what) + " in " + sample.path);
        const int slot = SlotOfPath(sample.path);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(SampleBank[slot] != nullptr, sample.expect == Expect::SOUND);
        slotsFilled += sample.expect == Expect::SOUND ? 1 : 0;
    }
    int slotsHeld = 0;
    for (const std::shared_ptr<TSound>& sound : SampleBank) slotsHeld += sound ? 1 : 0;
    EXPECT_EQ(slotsHeld, slotsFilled);
    RunFrames(FRAMES);
}

// Every hit of both kits and every lead, one after the other: the empty ones stay silent and
// hold no voice, the loaded ones sound, and the mix stays a real signal.
TEST_F(InstrumentFileTest, NotesOnEmptySlotsAreSilent) {
    for (const SampleCase& sample : SampleCases()) {
        if (sample.folder) {
            fs::create_directory(sample.path);
        } else {
            WriteFile(sample.path, sample.bytes);
        }
    }
    StartUp();

    for (int kit = 1; kit <= 2; ++kit) {
        InstrumentVariant[DRUM_CHANNEL + 1] = kit;
        for (int hit = 1; hit <= DRUM_HITS; ++hit) {
            SCOPED_TRACE("kit " + std::to_string(kit) + " hit " + std::to_string(hit));
            PlayRow(DRUM_CHANNEL, DRUM_NOTES[hit - 1], 0, 0, 0);
            EXPECT_EQ(ChannelVoice[DRUM_CHANNEL] != nullptr, SampleBank[DrumSlot(kit, hit)] != nullptr);
            ExpectFiniteSound();
        }
    }
    for (int lead = 1; lead <= 3; ++lead) {
        SCOPED_TRACE("lead " + std::to_string(lead));
        InstrumentVariant[LEAD_CHANNEL + 1] = lead;
        StopAllChannels();
        HeadlessRenderAudio(RENDER_FRAMES);
        PlayRow(LEAD_CHANNEL, C4, 0, 0, 0);
        HeadlessRenderAudio(RENDER_FRAMES / 4);
        EXPECT_EQ(HeadlessActiveVoices(), SampleBank[MelodicSlot(2, lead)] ? 1 : 0);
        ExpectFiniteSound();
    }
    RunFrames(FRAMES);
}

// No instrument folder at all: every slot is empty, the first variants are drawn all the same,
// and the edited pattern plays in silence.
TEST_F(InstrumentFileTest, MissingInstrumentFolderStartsAndPlaysInSilence) {
    fs::remove_all("inst");
    StartUp();
    for (const std::shared_ptr<TSound>& sound : SampleBank) ASSERT_EQ(sound, nullptr);
    EXPECT_EQ((std::array<int, 5>{InstrumentVariant[1], InstrumentVariant[2], InstrumentVariant[3],
                                  InstrumentVariant[4], InstrumentVariant[5]}),
              (std::array<int, 5>{2, 1, 3, 1, 3}));
    for (int channel = 0; channel < ChannelCount; ++channel)
        for (int row = 0; row < ROW_COUNT; row += 2) {
            SongData[CellStart(0, channel, row)] = channel < 2 ? DRUM_NOTES[row % DRUM_HITS] : C4 + row % 12;
            SongData[CellStart(0, channel, row) + 1] = LOUD;
        }

    StartPatternPlay();
    ASSERT_EQ(PlayerState, STATE_PATTERN);
    for (int frame = 0; frame < FRAMES * 10; ++frame) {
        ASSERT_EQ(RunFrame(), 0);
        if (frame % FRAMES == 0) {
            EXPECT_EQ(HeadlessActiveVoices(), 0);
            for (float sample : HeadlessRenderAudio(RENDER_FRAMES)) ASSERT_EQ(sample, 0.0f);
        }
    }
    EXPECT_GT(CurrentRow, 0);
}

}  // namespace
