// Writing the song in tests: one cell's four values at once, or every value of the song.
#pragma once

#include "app/state.h"

// A song with every value set, each from its index, so that any value lost or moved shows.
inline int FilledValue(int index) { return (index * 7 + 3) % (MAX_VALUE + 1); }
inline void FillSong() {
    for (int index = 0; index < SONG_SIZE; ++index) SongData[index] = FilledValue(index);
}
inline bool SongIsFilled() {
    for (int index = 0; index < SONG_SIZE; ++index)
        if (SongData[index] != FilledValue(index)) return false;
    return true;
}

inline void WriteCell(int pattern, int channel, int row, int note, int volume, int effect, int value) {
    const int at = CellStart(pattern, channel, row);
    SongData[at + NOTE_COLUMN] = note;
    SongData[at + VOLUME_COLUMN] = volume;
    SongData[at + EFFECT_COLUMN] = effect;
    SongData[at + VALUE_COLUMN] = value;
}
