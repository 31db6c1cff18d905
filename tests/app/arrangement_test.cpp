/*
 * Tests of the song arrangement: StartSong(seed, tempo) lays out the first pass, and each
 * EndOfPass call moves it on by one pass. The fixture builds on FreshProgram, then gives channels
 * 1 to 4 instruments, lets every channel choose patterns up to 7 and sets two chord strings. Tests
 * read the resulting global state through the helpers below and compare it pass by pass. They
 * cover reproducibility per seed, how a seed wraps, section lengths, mute rules and how the chord
 * queue is refilled.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "app/arrangement.h"
#include "app/log_lines.h"
#include "app/state.h"
#include "support/fresh_program.h"

namespace {

using Five = std::array<int, 5>;

// Only channels 0 to 4 are compared. Variants reads InstrumentVariant from index 1 to 5, one place
// above the other arrays.
Five FirstFive(const std::array<int, 8>& values) { return {values[0], values[1], values[2], values[3], values[4]}; }
Five Variants() {
    return {InstrumentVariant[1], InstrumentVariant[2], InstrumentVariant[3], InstrumentVariant[4],
            InstrumentVariant[5]};
}

// Everything the arrangement decides, to compare two songs.
struct Arrangement {
    Five variants, patterns, muted, nextMuted, earlyEntry;
    int repeatsLeft, section;
    std::string chords;
    // The defaulted comparison checks every field, so one differing channel or chord queue makes
    // two arrangements differ.
    bool operator==(const Arrangement&) const = default;
};
Arrangement Current() {
    return {Variants(),
            FirstFive(ChannelPattern),
            FirstFive(ChannelMuted),
            FirstFive(NextMuted),
            FirstFive(EarlyEntry),
            RepeatsLeft,
            SectionNumber,
            ChordQueue};
}

class SongArrangement : public FreshProgram {
protected:
    void SetUp() override {
        // The base SetUp runs first so that its reset cannot undo the values set below.
        FreshProgram::SetUp();
        InstrumentCount = {0, 4, 3, 3, 4, 0, 0, 0};
        for (int channel = 0; channel < ChannelCount; ++channel) MaxPattern[channel] = 7;
        SetChords({"wer", "q"});
        PlayerState = STATE_SONG;
    }
    static void SetChords(const std::vector<std::string>& chords) {
        // Every slot is cleared first, so no string from an earlier call lingers past the new
        // ChordCount.
        ChordList.fill("");
        for (size_t i = 0; i < chords.size(); ++i) ChordList[i] = chords[i];
        ChordCount = static_cast<int>(chords.size());
    }
    // The arrangement of every pass from the start of a song.
    static std::vector<Arrangement> Passes(int seed, int count) {
        StartSong(seed, 95);
        std::vector<Arrangement> passes;
        for (int pass = 0; pass < count; ++pass) {
            // The snapshot is taken before EndOfPass, so passes[0] is the state straight after
            // StartSong.
            passes.push_back(Current());
            EndOfPass();
        }
        return passes;
    }
};

TEST_F(SongArrangement, TheWorkedExamplePassByPass) {
    HeadlessSetClock(5000);
    StartLog();
    StartSong(1000, 95);
    EXPECT_EQ(Variants(), (Five{4, 1, 3, 2, 4}));
    EXPECT_EQ(RepeatsLeft, 4);
    EXPECT_EQ(FirstFive(ChannelPattern), (Five{7, 1, 2, 4, 5}));
    EXPECT_EQ(FirstFive(ChannelMuted), (Five{0, 1, 0, 1, 1}));
    // These are the mutes the next section takes: at pass 4, when section 1 begins, ChannelMuted
    // equals exactly {0, 0, 1, 1, 0}.
    EXPECT_EQ(FirstFive(NextMuted), (Five{0, 0, 1, 1, 0}));
    EXPECT_EQ(FirstFive(EarlyEntry), (Five{1, 0, 0, 1, 0}));
    EXPECT_EQ(SongSeed, 1000);
    EXPECT_EQ(SectionNumber, 0);
    EXPECT_EQ(Tempo, 95);
    EXPECT_EQ(CurrentRow, 0);
    EXPECT_EQ(NextRowTime, 5100);
    EXPECT_EQ(ChordQueue, "QQJJ");

    // One letter is taken per pass. "QQJJ" from the start lasts four passes, then refills follow.
    // The sections run 4, 4, 2 and 4 passes long.
    const std::string letters = "QQJJqqqqqwerwe";
    const int sections[] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 3};
    std::vector<std::string> expectedLog = {"Playing  Temp - 1000"};
    for (int pass = 0; pass < 14; ++pass) {
        SCOPED_TRACE(testing::Message() << "pass " << pass + 1);
        EXPECT_EQ(ChordQueue.substr(0, 1), letters.substr(pass, 1));
        EXPECT_EQ(SectionNumber, sections[pass]);
        if (pass == 4) {
            EXPECT_EQ(FirstFive(ChannelPattern), (Five{2, 4, 5, 7, 0}));
            EXPECT_EQ(FirstFive(ChannelMuted), (Five{0, 0, 1, 1, 0}));
            EXPECT_EQ(FirstFive(NextMuted), (Five{1, 1, 0, 0, 1}));
        }
        if (pass == 8) {
            EXPECT_EQ(FirstFive(ChannelPattern), (Five{6, 7, 1, 2, 3}));
            // NextMuted at pass 4 would mute channels 0 and 1 together, which the drum test below
            // rules out, so channel 0 stays on.
            EXPECT_EQ(FirstFive(ChannelMuted), (Five{0, 1, 0, 0, 1}));  // channel 0 kept playing
        }
        EndOfPass();
        // Each pass end logs the section of the pass that just ended.
        expectedLog.push_back("New Pattern : " + std::to_string(sections[pass]));
    }
    EXPECT_EQ(LoggedMessages(), expectedLog);
}

TEST_F(SongArrangement, OneSeedOneArrangementWhateverCameBefore) {
    const std::vector<Arrangement> first = Passes(1000, 20);
    // Extra draws and a changed tempo must not matter: StartSong reseeds from the seed alone and
    // takes the tempo it is given.
    for (int draw = 0; draw < 37; ++draw) RandomInt(0, 99);
    Tempo = 10;
    StartSong(1000, 300);
    EXPECT_EQ(Tempo, 300);
    std::vector<Arrangement> again;
    for (int pass = 0; pass < 20; ++pass) {
        again.push_back(Current());
        EndOfPass();
    }
    EXPECT_TRUE(again == first);
    EXPECT_FALSE(Passes(1001, 20) == first);
}

TEST_F(SongArrangement, SeedsUseTheirLowThirtyOneBitsAndWrap) {
    // A range of 64 patterns makes any difference between the two seeds more likely to show.
    for (int channel = 0; channel < ChannelCount; ++channel) MaxPattern[channel] = 63;
    struct Pair {
        int seed, same;
    };
    // Seeds that differ by 2^31, so every sum of seed, 9 x section and 7 x channel agrees in its
    // low 31 bits, even where one of the two wraps past 2147483647.
    const Pair pairs[] = {{5, INT_MIN + 5}, {INT_MAX, -1}, {INT_MAX - 20, -21}, {INT_MAX - 30, -31}};
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.seed);
        EXPECT_TRUE(Passes(pair.seed, 40) == Passes(pair.same, 40));
    }
}

TEST_F(SongArrangement, SeedsZeroAndLowestSeedTheStartState) {
    for (int channel = 0; channel < ChannelCount; ++channel) MaxPattern[channel] = 63;
    // Seed 0 and INT_MIN, which agrees with 0 in its low 31 bits, must start exactly like seed
    // 4660.
    StartSong(4660, 95);
    const Five variants = Variants();
    const int pattern = ChannelPattern[0], nextMuted = NextMuted[0], earlyEntry = EarlyEntry[0];
    for (int seed : {0, INT_MIN}) {
        SCOPED_TRACE(seed);
        StartSong(seed, 95);
        EXPECT_EQ(Variants(), variants);
        EXPECT_EQ(ChannelPattern[0], pattern);
        EXPECT_EQ(NextMuted[0], nextMuted);
        EXPECT_EQ(EarlyEntry[0], earlyEntry);
    }
}

TEST_F(SongArrangement, TheDrumChannelsAreNeverSilentTogether) {
    int sections = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        StartSong(seed * 7919, 95);
        for (int pass = 0; pass < 60; ++pass) {
            EXPECT_FALSE(ChannelMuted[0] == 1 && ChannelMuted[1] == 1) << "seed " << seed << " pass " << pass;
            // RepeatsLeft 1 marks the last pass of a section. Requiring more than 500 of them over
            // 2400 passes makes sure many section changes were checked.
            if (RepeatsLeft == 1) ++sections;
            EndOfPass();
        }
    }
    EXPECT_GT(sections, 500);
}

TEST_F(SongArrangement, SectionsLastTwoOrFourPasses) {
    StartSong(31337, 95);
    for (int pass = 0; pass < 200; ++pass) {
        const int section = SectionNumber;
        const int repeats = RepeatsLeft;
        EndOfPass();
        if (SectionNumber != section) {
            EXPECT_EQ(repeats, 1);
            // A section changes only after its last repeat, and the new one then has 2 or 4 passes
            // to play.
            EXPECT_TRUE(RepeatsLeft == 2 || RepeatsLeft == 4) << RepeatsLeft;
        } else {
            EXPECT_EQ(RepeatsLeft, repeats - 1);
        }
    }
}

TEST_F(SongArrangement, EmptyChannelsAlwaysPlayPatternZero) {
    MaxPattern.fill(0);
    StartSong(99, 95);
    for (int pass = 0; pass < 50; ++pass) {
        EXPECT_EQ(FirstFive(ChannelPattern), (Five{0, 0, 0, 0, 0}));
        EndOfPass();
    }
}

// A single-letter chord is refilled at every pass end; an empty chord string leaves a space.
TEST_F(SongArrangement, AOneChordListRefillsTheQueueAtEveryPassEnd) {
    struct Case {
        const char* chord;
        const char* queue;
    };
    for (const Case& c : {Case{"q", "q"}, Case{"", " "}}) {
        SCOPED_TRACE(c.chord);
        SetChords({c.chord});
        StartSong(1000, 95);
        // These four pass ends use up the queue StartSong made for seed 1000.
        for (int pass = 0; pass < 4; ++pass) EndOfPass();
        for (int pass = 5; pass <= 20; ++pass) {
            EXPECT_EQ(ChordQueue, c.queue) << pass;
            EndOfPass();
        }
    }
}

// With no chord strings the refill still makes its draw, and the last letter keeps playing.
TEST_F(SongArrangement, WithoutChordStringsTheQueueKeepsItsLastLetter) {
    SetChords({});
    StartSong(1000, 95);
    for (int pass = 0; pass < 4; ++pass) EndOfPass();
    ASSERT_EQ(ChordQueue, "J");
    ASSERT_GE(RepeatsLeft, 2);  // the next pass end starts no section, so the draws after it show
    EndOfPass();
    EXPECT_EQ(ChordQueue, "J");
    // This replays the generator from the section's seed, SongSeed + 9 x SectionNumber: 16 draws
    // from 1 to 5, then the chord draw over the empty range 0 to -1. The next value must match,
    // which proves the pass end made exactly those draws.
    const int next = RandomInt(0, 1000000);
    SeedRandom(SongSeed + 9 * SectionNumber);
    for (int discard = 0; discard < 16; ++discard) RandomInt(1, 5);
    RandomInt(0, -1);
    EXPECT_EQ(RandomInt(0, 1000000), next);
    for (int pass = 0; pass < 30; ++pass) {
        EndOfPass();
        EXPECT_EQ(ChordQueue, "J");
    }
}

TEST_F(SongArrangement, PassEndsInPatternPlayArrangeSilently) {
    PlayerState = STATE_PATTERN;
    ChannelMuted = {1, 1, 0, 1, 0, 0, 0, 0};
    StartLog();
    EndOfPass();  // before any song: seed 0, empty queue, RepeatsLeft 0
    EXPECT_EQ(ChordQueue, "");
    // Outside song play a pass end still moves the section on, but it keeps the mutes and logs
    // nothing.
    EXPECT_EQ(SectionNumber, 1);
    EXPECT_TRUE(RepeatsLeft == 2 || RepeatsLeft == 4);
    EXPECT_EQ(ChannelMuted, (std::array<int, 8>{1, 1, 0, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(SongArrangement, ChordAtReadsTheList) {
    EXPECT_EQ(ChordAt(0), "wer");
    EXPECT_EQ(ChordAt(1), "q");
    // Any index outside the set chords, whether past ChordCount, negative or 64, reads as an empty
    // string.
    EXPECT_EQ(ChordAt(2), "");
    EXPECT_EQ(ChordAt(-1), "");
    EXPECT_EQ(ChordAt(64), "");
}

}  // namespace
