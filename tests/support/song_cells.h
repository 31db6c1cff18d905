// Writing the song in tests: one cell's four values at once.
#pragma once

#include "app/state.h"

inline void WriteCell(int pattern, int channel, int row, int note, int volume, int effect, int value) {
    const int at = CellStart(pattern, channel, row);
    SongData[at + NOTE_COLUMN] = note;
    SongData[at + VOLUME_COLUMN] = volume;
    SongData[at + EFFECT_COLUMN] = effect;
    SongData[at + VALUE_COLUMN] = value;
}
