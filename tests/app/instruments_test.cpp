/*
 * Checks LoadInstruments, which takes counts of drum kits, leads, accompaniments and basses,
 * records first variant draws and loads the WAV files under inst/ into SampleBank. Hit h of kit k
 * lands in slot k * 10 + h and variant i of melodic type t in slot (t - 1) * 100 + i; a missing
 * file leaves only its slot empty. Also checks the slot and channel-type helpers and that
 * StopAllChannels clears voices but not levels.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>

#include "app/instruments.h"
#include "app/state.h"
#include "app/wav_files.h"
#include "support/fresh_program.h"

namespace {

// The 42 slots the start-up's counts fill: kits 1..4 x hits 1..8, leads, accompaniments, basses.
std::set<int> ExpectedSlots() {
    std::set<int> slots;
    for (int kit = 1; kit <= 4; ++kit)
        for (int hit = 1; hit <= 8; ++hit) slots.insert(kit * 10 + hit);
    // Leads 101..103, then accompaniments 201..203 and basses 301..304: 32 + 3 + 3 + 4 = 42.
    for (int i = 1; i <= 3; ++i) slots.insert(100 + i);
    for (int i = 1; i <= 3; ++i) slots.insert(200 + i);
    for (int i = 1; i <= 4; ++i) slots.insert(300 + i);
    return slots;
}

std::set<int> FilledSlots() {
    std::set<int> slots;
    // Scans every slot, so a file landing in an unexpected slot also shows.
    for (int slot = 0; slot < SAMPLE_SLOTS; ++slot)
        if (SampleBank[slot]) slots.insert(slot);
    return slots;
}

void ExpectFirstVariants() {
    // Indexes 1 to 4 hold the counts passed to LoadInstruments.
    EXPECT_EQ(InstrumentCount, (std::array<int, 8>{0, 4, 3, 3, 4, 0, 0, 0}));
    EXPECT_EQ(InstrumentVariant, (std::array<int, 8>{0, 2, 1, 3, 1, 3, 0, 0}));
}

class Instruments : public FreshProgram {};

TEST_F(Instruments, AllFortyTwoFilesFillExactlyTheirSlots) {
    WriteAllInstruments();
    LoadInstruments(4, 3, 3, 4);
    EXPECT_EQ(FilledSlots(), ExpectedSlots());
    EXPECT_EQ(FilledSlots().size(), 42u);
    ExpectFirstVariants();
    // Drum hits play once; the melodic samples loop.
    EXPECT_FALSE(SampleBank[11]->looping);
    // Slot 48, kit 4 hit 8, is the last drum slot.
    EXPECT_FALSE(SampleBank[48]->looping);
    for (int slot : {101, 103, 201, 203, 301, 304}) EXPECT_TRUE(SampleBank[slot]->looping) << slot;
}

TEST_F(Instruments, AMissingFileEmptiesOnlyItsSlot) {
    WriteAllInstruments();
    // Kit 2, hit 5: slot 25.
    std::filesystem::remove("inst/d2-5.wav");
    LoadInstruments(4, 3, 3, 4);
    std::set<int> expected = ExpectedSlots();
    expected.erase(25);
    EXPECT_EQ(FilledSlots(), expected);
    ExpectFirstVariants();
}

TEST_F(Instruments, AnEmptyFolderStillDrawsTheSameFirstVariants) {
    HeadlessSetClock(123456);  // the clock plays no part in the first draws
    LoadInstruments(4, 3, 3, 4);
    EXPECT_TRUE(FilledSlots().empty());
    ExpectFirstVariants();
}

TEST_F(Instruments, MelodicFilesAreNamedByTheLastDigitOfTheVariant) {
    for (const char* file : {"inst/lead1.wav", "inst/lead0.wav", "inst/bass2.wav"}) WriteWav(file);
    // With a bass count of 2 only bass2.wav exists, so 302 fills and 301 stays empty; leads 2 to 9
    // have no file.
    LoadInstruments(0, 11, 0, 2);
    // lead 10 reads lead0.wav and lead 11 reads lead1.wav again.
    EXPECT_EQ(FilledSlots(), (std::set<int>{101, 110, 111, 302}));
    EXPECT_EQ(InstrumentCount, (std::array<int, 8>{0, 0, 11, 0, 2, 0, 0, 0}));
}

TEST_F(Instruments, SlotsAndTypes) {
    EXPECT_EQ(DrumSlot(1, 1), 11);
    EXPECT_EQ(DrumSlot(4, 8), 48);
    EXPECT_EQ(MelodicSlot(2, 3), 103);
    EXPECT_EQ(MelodicSlot(3, 1), 201);
    EXPECT_EQ(MelodicSlot(4, 4), 304);
    const int types[] = {1, 1, 2, 3, 4};
    // Five channels: two drum channels, then one each for leads, accompaniments and basses.
    for (int channel = 0; channel < ChannelCount; ++channel) EXPECT_EQ(InstrumentType(channel), types[channel]);
}

TEST_F(Instruments, StopAllChannelsForgetsEveryVoiceAndKeepsTheLevels) {
    WriteAllInstruments();
    LoadInstruments(4, 3, 3, 4);
    // One voice with no channel and one on an allocated channel, so both kinds are stopped.
    ChannelVoice[0] = TSound::Play(SampleBank[21], nullptr);
    ChannelVoice[2] = TSound::Play(SampleBank[103], TAudioDriver::AllocChannel());
    ChannelLevel[0] = 3.5f;
    ASSERT_EQ(HeadlessActiveVoices(), 2);
    StopAllChannels();
    // Every handle is released.
    for (const auto& voice : ChannelVoice) EXPECT_FALSE(voice);
    EXPECT_EQ(ChannelLevel[0], 3.5f);
    HeadlessRenderAudio(4800);
    // Once audio is rendered, no voice still plays.
    EXPECT_EQ(HeadlessActiveVoices(), 0);
    StopAllChannels();  // nothing left to stop
    for (const auto& voice : ChannelVoice) EXPECT_FALSE(voice);
    // The player state was editing and stays so.
    EXPECT_EQ(PlayerState, STATE_EDITING);
}

}  // namespace
