// The instrument bank: the samples of inst/ in the sample bank, and the first variants.
#pragma once

constexpr int DRUM_HITS = 8;  // hits per drum kit

void LoadInstruments(int kits, int leads, int accompaniments, int basses);
void StopAllChannels();  // stops and forgets every played channel's voice

int InstrumentType(int channel);         // 1 drum kit (channels 0, 1), 2 lead, 3 accompaniment, 4 bass
int DrumSlot(int kit, int hit);          // sample slot of hit 1..8 of a kit
int MelodicSlot(int type, int variant);  // sample slot of a lead, accompaniment or bass variant
void PickInstrumentVariants();           // picks InstrumentVariant 1..5 at random, in channel order, from the counts
