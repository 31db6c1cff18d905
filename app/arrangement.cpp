// The generated song. Before each group of draws the generator is seeded from the song's seed,
// the section number and the channel, so one seed always gives the same instruments, patterns,
// mutes and chords for the same song and chord list, whatever was drawn before.
#include "arrangement.h"

#include <cstdint>

#include "debug_log.h"
#include "exact_arithmetic.h"
#include "instruments.h"
#include "platform/platform.h"
#include "row_time.h"
#include "state.h"

namespace {

constexpr uint32_t SECTION_SEED_STEP = 9;
constexpr uint32_t CHANNEL_SEED_STEP = 7;
constexpr int DISCARD_BEFORE_DRAWS = 11;
constexpr int DISCARD_BEFORE_CHORD = 16;
constexpr int DISCARD_LOW = 1, DISCARD_HIGH = 5;
constexpr int REPEATS_UNIT = 2;  // a section lasts 2 or 4 passes
const std::string FIRST_CHORDS = "QQJJ";

// Seeds are 32-bit sums that wrap on overflow.
int SeedOf(int section, int channel) {
    return static_cast<int>(static_cast<uint32_t>(SongSeed) + static_cast<uint32_t>(section) * SECTION_SEED_STEP +
                            static_cast<uint32_t>(channel) * CHANNEL_SEED_STEP);
}

void SeedAndDiscard(int seed, int discards) {
    SeedRandom(seed);
    for (int draw = 0; draw < discards; ++draw) RandomInt(DISCARD_LOW, DISCARD_HIGH);
}

int PickRepeats() { return REPEATS_UNIT * RandomInt(1, 2); }

// The two drum channels never fall silent together.
void KeepADrumChannel() {
    if (ChannelMuted[0] == 1 && ChannelMuted[1] == 1) ChannelMuted[0] = 0;
}

// One letter per pass; the last letter is replaced by a chord string drawn from the list. The
// draw is made even with no chord strings, so the sequence stays the same; the queue then keeps
// its last letter.
void AdvanceChordQueue() {
    if (ChordQueue.size() == 1) {
        const int index = RandomInt(0, ChordCount - 1);
        if (ChordCount > 0) ChordQueue = " " + ChordAt(index);
    }
    if (ChordQueue.size() > 1) ChordQueue.erase(0, 1);
}

void StartNextSection() {
    SeedAndDiscard(SeedOf(SectionNumber, 0), DISCARD_BEFORE_DRAWS);
    RepeatsLeft = PickRepeats();
    SectionNumber = WrappingSum(SectionNumber, 1);
    for (int channel = 0; channel < ChannelCount; ++channel) {
        SeedAndDiscard(SeedOf(SectionNumber, channel), DISCARD_BEFORE_DRAWS);
        ChannelPattern[channel] = RandomInt(0, MaxPattern[channel]);
        if (PlayerState == STATE_SONG) ChannelMuted[channel] = NextMuted[channel];
        NextMuted[channel] = RandomInt(0, 1);
        EarlyEntry[channel] = RandomInt(0, 1);
    }
    if (PlayerState == STATE_SONG) KeepADrumChannel();
}

}  // namespace

void StartSong(int seed, int tempo) {
    LogMessage("Playing  " + TuneName + " - " + IntToString(seed));
    SectionNumber = 0;
    SongSeed = seed;
    NextRowTime = FirstRowDueTime(ClockMillis());
    CurrentRow = 0;
    Tempo = tempo;

    SeedAndDiscard(SeedOf(SectionNumber, 0), DISCARD_BEFORE_DRAWS);
    PickInstrumentVariants();
    for (int channel = 0; channel < ChannelCount; ++channel) {
        SeedAndDiscard(SeedOf(SectionNumber, channel), DISCARD_BEFORE_DRAWS);
        ChannelPattern[channel] = RandomInt(0, MaxPattern[channel]);
        NextMuted[channel] = RandomInt(0, 1);
        EarlyEntry[channel] = RandomInt(0, 1);
        ChannelMuted[channel] = RandomInt(0, 1);
    }
    KeepADrumChannel();
    RepeatsLeft = PickRepeats();  // continues from the last channel's draws
    ChordQueue = FIRST_CHORDS;
}

void EndOfPass() {
    if (PlayerState == STATE_SONG) LogMessage("New Pattern : " + IntToString(SectionNumber));
    SeedAndDiscard(SeedOf(SectionNumber, 0), DISCARD_BEFORE_CHORD);
    AdvanceChordQueue();
    RepeatsLeft = RepeatsLeft - 1;
    if (RepeatsLeft >= 1) return;
    StartNextSection();
}

std::string ChordAt(int index) {
    if (index < 0 || index >= CHORD_SLOTS) return "";
    return ChordList[index];
}
