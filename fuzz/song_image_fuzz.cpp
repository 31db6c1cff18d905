// Any bytes as a song image: LoadSong either fills the whole song from a 512 x 512 picture, every
// value blue div 8 and so in 0..31, with MaxPattern to match, or leaves the song and MaxPattern
// exactly as they were; a song it loads saves and reads back unchanged. Never a crash, a hang
// or a runaway allocation.
#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/song_image.h"
#include "app/state.h"
#include "fuzz_folder.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

const char* const SONG_NAME = "Fuzz";
const char* const ROUND_TRIP_NAME = "RoundTrip";
constexpr int SONG_SIDE = 512;
constexpr int BLOCK_SIDE = 64;
constexpr int BLOCKS_ACROSS = SONG_SIDE / BLOCK_SIDE;
constexpr uint32_t BLUE_MASK = 0xFF;
constexpr int BLUE_SCALE = 8;  // blue = value x 8
// Stand-ins outside every range the loader may write, so any stray write shows.
constexpr int UNTOUCHED_VALUE = 99;
constexpr int UNTOUCHED_PATTERN = 77;

constexpr size_t PNG_SIGNATURE_BYTES = 8;
constexpr size_t CHUNK_LENGTH_BYTES = 4, CHUNK_TYPE_BYTES = 4, CHUNK_CRC_BYTES = 4;
// One mutation in this many keeps whatever checksums it made, so the checksum failures stay covered.
constexpr unsigned KEEP_BROKEN_CRC_ONE_IN = 8;

void Fail(const char* what, int index) {
    std::fprintf(stderr, "song image fuzz: %s (index %d)\n", what, index);
    std::abort();
}

uint32_t ReadBigEndian(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

void WriteBigEndian(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

// libpng refuses a chunk whose checksum is wrong before it looks inside, so a mutation inside a
// chunk would never reach the decoder; rewriting every complete chunk's checksum lets it.
void RepairChunkChecksums(uint8_t* data, size_t size) {
    size_t at = PNG_SIGNATURE_BYTES;
    while (at + CHUNK_LENGTH_BYTES + CHUNK_TYPE_BYTES <= size) {
        const size_t length = ReadBigEndian(data + at);
        const size_t typeAt = at + CHUNK_LENGTH_BYTES;
        const size_t crcAt = typeAt + CHUNK_TYPE_BYTES + length;
        if (length > size || crcAt + CHUNK_CRC_BYTES > size) return;
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), data + typeAt, static_cast<uInt>(CHUNK_TYPE_BYTES + length));
        WriteBigEndian(data + crcAt, static_cast<uint32_t>(crc));
        at = crcAt + CHUNK_CRC_BYTES;
    }
}

// The song the loader must produce from a picture, read the way the file format lays it out.
void ExpectSongFrom(const TPixmap& picture) {
    for (int pattern = 0; pattern < PatternCount; ++pattern)
        for (int channel = 0; channel < MaxChannels; ++channel)
            for (int row = 0; row < ROW_COUNT; ++row)
                for (int column = 0; column < COLUMN_COUNT; ++column) {
                    const int x = (pattern % BLOCKS_ACROSS) * BLOCK_SIDE + channel * COLUMN_COUNT + column;
                    const int y = (pattern / BLOCKS_ACROSS) * BLOCK_SIDE + row;
                    const int index = pattern * PATTERN_SIZE + channel * CHANNEL_SIZE + row * ROW_SIZE + column;
                    const int expected = static_cast<int>(TPixmap::ReadPixel(&picture, x, y) & BLUE_MASK) / BLUE_SCALE;
                    if (SongData[index] < 0 || SongData[index] > MAX_VALUE) Fail("value outside 0..31", index);
                    if (SongData[index] != expected) Fail("value is not blue div 8", index);
                }
    const std::array<int, 8> loaded = MaxPattern;
    ComputeMaxPattern();
    for (int channel = 0; channel < MaxChannels; ++channel)
        if (loaded[channel] != MaxPattern[channel]) Fail("MaxPattern does not match the song", channel);
}

// The program's own save of the song just loaded reads back as the very same song.
void ExpectSaveRoundTrip() {
    const std::array<int, SONG_SIZE> loaded = SongData;
    if (SaveSong(ROUND_TRIP_NAME) != 1) Fail("the loaded song could not be saved", 0);
    SongData.fill(UNTOUCHED_VALUE);
    LoadSong(ROUND_TRIP_NAME);
    for (int index = 0; index < SONG_SIZE; ++index)
        if (SongData[index] != loaded[index]) Fail("a saved song read back differently", index);
}

void ExpectSongUntouched() {
    for (int index = 0; index < SONG_SIZE; ++index)
        if (SongData[index] != UNTOUCHED_VALUE) Fail("a failed load changed the song", index);
    for (int channel = 0; channel < MaxChannels; ++channel)
        if (MaxPattern[channel] != UNTOUCHED_PATTERN) Fail("a failed load changed MaxPattern", channel);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzTarget();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % KEEP_BROKEN_CRC_ONE_IN != 0) RepairChunkChecksums(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = SongPath(SONG_NAME);
    WriteInputFile(path, data, size);
    SongData.fill(UNTOUCHED_VALUE);
    MaxPattern.fill(UNTOUCHED_PATTERN);

    LoadSong(SONG_NAME);

    const std::shared_ptr<TPixmap> picture = ReadPngPixmap(path, SONG_SIDE);
    const bool isSong = picture && picture->width == SONG_SIDE && picture->height == SONG_SIDE;
    if (isSong != LastLoadSucceeded) Fail("LoadSong's success differs from the picture's readability", 0);
    if (isSong) {
        ExpectSongFrom(*picture);
        ExpectSaveRoundTrip();
    } else {
        ExpectSongUntouched();
    }
    return 0;
}
