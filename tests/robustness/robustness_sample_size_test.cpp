// Instrument samples within the file-size limit whose data decodes to far more than a sample
// needs: 63 MiB of IMA ADPCM (four values a byte), 48 MiB of 8-bit PCM, and a bank of samples
// that together pass the bank's limit. Each is judged from its header before it is decoded: one
// over a limit leaves its slot empty, as an unreadable one does, and start-up goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/instruments.h"
#include "app/program.h"
#include "app/state.h"
#include "platform/common/wav.h"
#include "support/fresh_program.h"
#include "support/hostile_files.h"

namespace {

using namespace hostile_files;

constexpr uint32_t MEBIBYTE = 1u << 20;
constexpr uint32_t SMALL_BYTES = 400;  // 200 frames of 16-bit mono
constexpr uint32_t IMA_BLOCKS = 10;
constexpr uint32_t CLAIMED_BYTES = 0xFFFFFFF0;  // a length no file here comes near
constexpr int FRAMES = 10;
constexpr int STEREO = 2;
constexpr int BYTES_16 = 2;
const WavFormat IMA{WAV_IMA_ADPCM, 1, 48000, IMA_BITS};
const WavFormat PCM8{WAV_PCM, 1, 48000, 8};
const WavFormat PCM16_STEREO{WAV_PCM, STEREO, 48000, 16};
const WavFormat PCM16{WAV_PCM, 1, 48000, 16};

struct SizeCase {
    const char* what;
    const char* path;
    int slot;
    WavFormat format;
    uint32_t dataBytes;
    bool loads;
};

// The data of 16-bit stereo frames holding that many values.
constexpr uint32_t StereoBytesOf(uint64_t values) { return uint32_t(values / STEREO * STEREO * BYTES_16); }

class SampleSizeTest : public FreshProgram {
protected:
    static void RunFrames() {
        for (int frame = 0; frame < FRAMES; ++frame) ASSERT_EQ(RunFrame(), 0) << "frame " << frame;
    }
    static int SlotsHeld() {
        int held = 0;
        for (const auto& sound : SampleBank) held += sound ? 1 : 0;
        return held;
    }
};

TEST_F(SampleSizeTest, SampleDecodingBeyondTheLimitLeavesItsSlotEmpty) {
    const SizeCase cases[] = {
        {"63 MiB of IMA ADPCM", "inst/lead1.wav", MelodicSlot(2, 1), IMA, 63 * MEBIBYTE, false},
        {"48 MiB of 8-bit PCM", "inst/lead2.wav", MelodicSlot(2, 2), PCM8, 48 * MEBIBYTE, false},
        {"16-bit stereo of the largest size", "inst/lead3.wav", MelodicSlot(2, 3), PCM16_STEREO,
         StereoBytesOf(LARGEST_SAMPLE_VALUES), true},
        {"one frame more", "inst/accompany1.wav", MelodicSlot(3, 1), PCM16_STEREO,
         StereoBytesOf(LARGEST_SAMPLE_VALUES) + STEREO * BYTES_16, false},
        {"a few blocks of IMA ADPCM", "inst/accompany2.wav", MelodicSlot(3, 2), IMA,
         IMA_BLOCKS * IMA_BLOCK_BYTES_PER_CHANNEL, true},
        {"a short drum hit", "inst/d1-1.wav", DrumSlot(1, 1), PCM16, SMALL_BYTES, true},
    };
    for (const SizeCase& c : cases) ASSERT_TRUE(WriteZeroWav(c.path, c.format, c.dataBytes)) << c.what;
    // Lengths beyond the file are cut to what it holds, so this one is a few blocks too.
    WriteFile("inst/bass1.wav",
              WavHeader(IMA, CLAIMED_BYTES) + std::string(IMA_BLOCKS * IMA_BLOCK_BYTES_PER_CHANNEL, '\0'));

    StartUp();

    int loaded = 0;
    for (const SizeCase& c : cases) {
        EXPECT_EQ(SampleBank[c.slot] != nullptr, c.loads) << c.what;
        loaded += c.loads ? 1 : 0;
    }
    EXPECT_NE(SampleBank[MelodicSlot(4, 1)], nullptr) << "a few blocks claiming 4 GiB";
    EXPECT_EQ(SlotsHeld(), loaded + 1);
    RunFrames();
}

// Eight samples just under the largest fill the bank but for a little room: the next large one
// is refused, a short one after it still loads.
TEST_F(SampleSizeTest, BankBeyondItsLimitLeavesTheLaterSlotsEmpty) {
    static_assert(LARGEST_BANK_VALUES % LARGEST_SAMPLE_VALUES == 0);
    constexpr int FULL_SAMPLES = int(LARGEST_BANK_VALUES / LARGEST_SAMPLE_VALUES);
    static_assert(FULL_SAMPLES <= DRUM_HITS);
    constexpr uint64_t ROOM_LEFT_EACH = 1000;
    for (int hit = 1; hit <= FULL_SAMPLES; ++hit)
        ASSERT_TRUE(WriteZeroWav("inst/d1-" + std::to_string(hit) + ".wav", PCM8,
                                 uint32_t(LARGEST_SAMPLE_VALUES - ROOM_LEFT_EACH)));
    ASSERT_TRUE(WriteZeroWav("inst/d2-1.wav", PCM8, uint32_t(LARGEST_SAMPLE_VALUES)));
    ASSERT_TRUE(WriteZeroWav("inst/d2-2.wav", PCM16, SMALL_BYTES));

    StartUp();

    for (int hit = 1; hit <= FULL_SAMPLES; ++hit) EXPECT_NE(SampleBank[DrumSlot(1, hit)], nullptr) << hit;
    EXPECT_EQ(SampleBank[DrumSlot(2, 1)], nullptr);
    EXPECT_NE(SampleBank[DrumSlot(2, 2)], nullptr);
    EXPECT_EQ(SlotsHeld(), FULL_SAMPLES + 1);
    RunFrames();
}

// Sounds that are let go give their room back: a fresh program loads the same bank again.
TEST_F(SampleSizeTest, ReleasedSoundsGiveTheirRoomBack) {
    constexpr int ROUNDS = 2;
    const int fill = int(LARGEST_BANK_VALUES / LARGEST_SAMPLE_VALUES);
    ASSERT_TRUE(WriteZeroWav("inst/big.wav", PCM8, uint32_t(LARGEST_SAMPLE_VALUES)));
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<std::shared_ptr<TSound>> held;
        for (int i = 0; i < fill; ++i) held.push_back(TSound::Load("inst/big.wav", TSound::FLAG_ONCE));
        for (int i = 0; i < fill; ++i) ASSERT_NE(held[size_t(i)], nullptr) << "round " << round << ", sound " << i;
        EXPECT_EQ(TSound::Load("inst/big.wav", TSound::FLAG_ONCE), nullptr) << "round " << round;
    }
}

}  // namespace
