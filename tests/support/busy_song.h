// A song with every value varied: its image takes hundreds of kilobytes and a while to write.
#pragma once

#include <cstdint>

#include "app/state.h"

inline void FillBusySong(uint32_t seed = 12345) {
    uint32_t state = seed;
    for (int index = 0; index < SONG_SIZE; ++index) {
        state = state * 1103515245u + 12345u;
        SongData[index] = static_cast<int>((state >> 16) % (MAX_VALUE + 1));
    }
}
