// Writes the seed song images of the song image corpus through the program's own save:
//   fuzz_seed_song <folder>
// A sparse song (the usual case: a few patterns in use), a song using every value in every
// column, and one saved over an artwork picture so red and green vary too.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/song_image.h"
#include "app/state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr int SONG_SIDE = 512;
constexpr int PNG_LEVEL = 5;
constexpr int ROW_ALIGN = 4;
constexpr int SPARSE_PATTERNS = 3;
constexpr int NOTE_EVERY_ROWS = 4;
constexpr int VALUE_RANGE = MAX_VALUE + 1;
constexpr int SEED_SONGS = 3;
const char* const ARTWORK_FILE = "artwork.png";

// A few patterns with notes on every fourth row of the five played channels.
void FillSparseSong() {
    SongData.fill(0);
    for (int pattern = 0; pattern < SPARSE_PATTERNS; ++pattern)
        for (int channel = 0; channel < ChannelCount; ++channel)
            for (int row = 0; row < ROW_COUNT; row += NOTE_EVERY_ROWS) {
                const int cell = CellStart(pattern, channel, row);
                SongData[cell] = 1 + (pattern * 7 + channel * 5 + row) % MAX_VALUE;
                SongData[cell + 1] = (row * 3) % VALUE_RANGE;
            }
}

void FillEverySongValue() {
    for (int index = 0; index < SONG_SIZE; ++index) SongData[index] = (index * 13 + index / 97) % VALUE_RANGE;
}

// Red and green sweep across the picture, so the merge shows in every pixel; alpha is halved
// to show it is dropped.
uint32_t ArtworkPixel(int x, int y) {
    constexpr uint32_t HALF_ALPHA = 0x80000000u, SOME_BLUE = 0x55u;
    return HALF_ALPHA | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 | SOME_BLUE;
}

bool WriteArtwork() {
    const std::shared_ptr<TPixmap> artwork = TPixmap::Create(SONG_SIDE, SONG_SIDE, TPixmap::FORMAT_RGBA8888, ROW_ALIGN);
    for (int y = 0; y < SONG_SIDE; ++y)
        for (int x = 0; x < SONG_SIDE; ++x) TPixmap::WritePixel(artwork.get(), x, y, ArtworkPixel(x, y));
    return WritePngPixmap(artwork.get(), ARTWORK_FILE, PNG_LEVEL) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_song <folder>\n");
        return 2;
    }
    fs::create_directories(fs::path(argv[1]) / "tunes");
    fs::current_path(argv[1]);
    HeadlessReset();
    ResetProgramState();

    int written = 0;
    FillSparseSong();
    written += SaveSong("../song-sparse");
    FillEverySongValue();
    written += SaveSong("../song-dense");
    if (!WriteArtwork()) return 1;
    AdditivePath = ARTWORK_FILE;
    FillSparseSong();
    written += SaveSong("../song-artwork");
    fs::remove(ARTWORK_FILE);
    fs::remove("tunes");
    return written == SEED_SONGS ? 0 : 1;
}
