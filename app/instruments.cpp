// The instrument bank: every sample of inst/ loaded once into its slot of the sample bank, the
// variant counts per instrument type, and the channels' first variants.
#include "instruments.h"

#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "state.h"

namespace {

constexpr int TYPE_DRUM_KIT = 1;
constexpr int TYPE_LEAD = 2;
constexpr int TYPE_ACCOMPANIMENT = 3;
constexpr int TYPE_BASS = 4;
constexpr int KIT_SLOT_STEP = 10;    // kit k, hit h in slot k x 10 + h
constexpr int TYPE_SLOT_STEP = 100;  // lead i in 100 + i, accompaniment 200 + i, bass 300 + i
const std::string INSTRUMENT_FOLDER = "inst/";
const std::string SAMPLE_EXTENSION = ".wav";

struct MelodicKind {
    int type;
    const char* fileStem;
};
constexpr MelodicKind MELODIC_KINDS[] = {
    {TYPE_LEAD, "lead"},
    {TYPE_ACCOMPANIMENT, "accompany"},
    {TYPE_BASS, "bass"},
};

void StoreSample(int slot, const std::string& path, int flags) {
    if (slot < 0 || slot >= SAMPLE_SLOTS) return;
    SampleBank[slot] = TSound::Load(path, flags);
}

std::string DrumFile(int kit, int hit) {
    return INSTRUMENT_FOLDER + "d" + IntToString(kit) + "-" + IntToString(hit) + SAMPLE_EXTENSION;
}

// Melodic files carry only the last decimal digit of the variant: lead1.wav .. lead9.wav.
std::string MelodicFile(const char* stem, int variant) {
    return INSTRUMENT_FOLDER + stem + RightString("0" + IntToString(variant), 1) + SAMPLE_EXTENSION;
}

void LoadDrumKits(int kits) {
    for (int kit = 1; kit <= kits; ++kit)
        for (int hit = 1; hit <= DRUM_HITS; ++hit)
            StoreSample(DrumSlot(kit, hit), DrumFile(kit, hit), TSound::FLAG_ONCE);
    InstrumentCount[TYPE_DRUM_KIT] = kits;
}

void LoadMelodic(const MelodicKind& kind, int variants) {
    for (int variant = 1; variant <= variants; ++variant)
        StoreSample(MelodicSlot(kind.type, variant), MelodicFile(kind.fileStem, variant), TSound::FLAG_LOOP);
    InstrumentCount[kind.type] = variants;
}

}  // namespace

int InstrumentType(int channel) { return std::max(channel, TYPE_DRUM_KIT); }

int DrumSlot(int kit, int hit) { return kit * KIT_SLOT_STEP + hit; }

int MelodicSlot(int type, int variant) { return (type - 1) * TYPE_SLOT_STEP + variant; }

void PickInstrumentVariants() {
    for (int channel = 0; channel < ChannelCount; ++channel)
        InstrumentVariant[channel + 1] = RandomInt(1, InstrumentCount[InstrumentType(channel)]);
}

void LoadInstruments(int kits, int leads, int accompaniments, int basses) {
    LoadDrumKits(kits);
    const int counts[] = {leads, accompaniments, basses};
    for (int kind = 0; kind < static_cast<int>(std::size(MELODIC_KINDS)); ++kind)
        LoadMelodic(MELODIC_KINDS[kind], counts[kind]);
    // Nothing has seeded the generator yet, so every start begins with the same instruments.
    PickInstrumentVariants();
}

void StopAllChannels() {
    for (std::shared_ptr<TChannel>& voice : ChannelVoice) {
        if (voice) TChannel::Stop(voice.get());
        voice.reset();
    }
}
