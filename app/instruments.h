// The instrument bank: the samples of inst/ in the sample bank, and the first variants.
#pragma once

void LoadInstruments(int kits, int leads, int accompaniments, int basses);
void StopAllChannels();  // stops and forgets every played channel's voice
