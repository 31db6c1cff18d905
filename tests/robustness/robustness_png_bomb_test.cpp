// Song images built to exhaust memory: headers that claim enormous pictures, and compressed data
// that inflates far beyond what a 512 x 512 song needs. The program reads what a song needs and
// no more, refuses the rest before taking memory for it, and goes on with the song it has.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/program.h"
#include "app/song_image.h"
#include "app/state.h"
#include "support/fresh_program.h"
#include "support/png_files.h"

namespace {

using namespace png_files;

constexpr int SIDE = 512;
constexpr int BLOCK = 64;  // one pattern's square
constexpr int BLOCKS_ACROSS = SIDE / BLOCK;
constexpr int BLUE_SCALE = 8;
constexpr int RGB_BYTES = 3;
constexpr uint8_t FILTER_NONE = 0;
constexpr size_t BOMB_MEGABYTES = 4096;  // 4 GiB of zeros behind a few megabytes of file
// Zeros after a song's rows: 256 MiB in a quarter of a megabyte of file.
constexpr size_t TRAILING_MEGABYTES = 256;
constexpr int FRAMES = 10;

// The filtered rows of a 512 x 512 RGB song whose value at pixel (x, y) is (x + y) mod 32.
std::string SongRows() {
    std::string rows;
    for (int y = 0; y < SIDE; ++y) {
        rows.push_back(static_cast<char>(FILTER_NONE));
        for (int x = 0; x < SIDE; ++x) {
            rows.append(RGB_BYTES - 1, '\0');  // red and green
            rows.push_back(static_cast<char>((x + y) % (MAX_VALUE + 1) * BLUE_SCALE));
        }
    }
    return rows;
}

int ValueOfPixel(int x, int y) {
    const int pattern = (y / BLOCK) * BLOCKS_ACROSS + x / BLOCK;
    return SongData[pattern * PATTERN_SIZE + (x % BLOCK) / COLUMN_COUNT * CHANNEL_SIZE + (y % BLOCK) * ROW_SIZE +
                    x % COLUMN_COUNT];
}

class PngBombTest : public FreshProgram {
protected:
    void SetUp() override {
        FreshProgram::SetUp();
        for (int index = 0; index < SONG_SIZE; ++index) SongData[index] = index % 29;
        ComputeMaxPattern();
        songBefore_ = SongData;
        maxBefore_ = MaxPattern;
    }
    void ExpectSongUnchanged() {
        EXPECT_TRUE(SongData == songBefore_);
        EXPECT_EQ(MaxPattern, maxBefore_);
    }
    void ExpectSongOfSongRows() {
        ASSERT_TRUE(LastLoadSucceeded);
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x) ASSERT_EQ(ValueOfPixel(x, y), (x + y) % (MAX_VALUE + 1)) << x << ", " << y;
    }

private:
    std::array<int, SONG_SIZE> songBefore_{};
    std::array<int, MaxChannels> maxBefore_{};
};

struct ClaimedSize {
    uint32_t width, height;
};

// Small files whose header claims a picture far too large (or no picture at all).
TEST_F(PngBombTest, HeaderClaimingAHugePictureIsRefused) {
    const ClaimedSize claims[] = {
        {100000, 100000}, {0x7FFFFFFF, 1}, {1, 0x7FFFFFFF}, {0x7FFFFFFF, 0x7FFFFFFF}, {4097, 4097}, {0, 0}, {0, SIDE},
    };
    for (const ClaimedSize& claim : claims) {
        SCOPED_TRACE(std::to_string(claim.width) + " x " + std::to_string(claim.height));
        WriteBytes("tunes/Bomb.png", Signature() + Header(claim.width, claim.height, 8, PNG_COLOR_TYPE_RGB_ALPHA) +
                                         ImageData(Zlib(std::string(1024, '\0'))) + End());
        LoadSong("Bomb");
        EXPECT_FALSE(LastLoadSucceeded);
        ExpectSongUnchanged();
    }
}

// The largest picture the reader takes in, 4096 x 4096, with all of its data present: it is
// decoded, found not to be a song, and the song stays.
TEST_F(PngBombTest, LargestDecodablePictureIsNotASong) {
    std::string rows;
    constexpr int LARGE = 4096;
    const std::string row(1 + LARGE, '\0');
    for (int y = 0; y < LARGE; ++y) rows += row;
    WriteBytes("tunes/Large.png",
               Signature() + Header(LARGE, LARGE, 8, PNG_COLOR_TYPE_GRAY) + ImageData(Zlib(rows)) + End());
    LoadSong("Large");
    EXPECT_FALSE(LastLoadSucceeded);
    ExpectSongUnchanged();
}

struct TrailingZeros {
    const char* what;
    std::string imageData;
};

// Zeros after the rows of a 512 x 512 song: the rows are all there, so the song loads, and
// nothing of the rest lands in memory. The reader stops at the end of the chunk that completes
// the picture, so even 4 GiB of zeros (4 MB of file, seconds of inflating) cost it nothing; a
// reader that inflated them would slow the whole suite down.
TEST_F(PngBombTest, ImageDataInflatingFarBeyondTheSongLoadsOnlyTheSong) {
    const std::string rows = SongRows();
    const TrailingZeros bombs[] = {
        {"256 MiB in chunks of 64 KiB", ImageData(ZlibWithTrailingZeros(rows, TRAILING_MEGABYTES))},
        {"4 GiB in chunks of 64 KiB", ImageData(ZlibWithTrailingZeros(rows, BOMB_MEGABYTES))},
        {"4 GiB in the chunk of the rows", Chunk("IDAT", ZlibWithTrailingZeros(rows, BOMB_MEGABYTES))},
    };
    for (const TrailingZeros& bomb : bombs) {
        SCOPED_TRACE(bomb.what);
        SongData.fill(0);
        WriteBytes("tunes/Bomb.png", Signature() + Header(SIDE, SIDE, 8, PNG_COLOR_TYPE_RGB) + bomb.imageData + End());
        LoadSong("Bomb");
        ExpectSongOfSongRows();
    }
}

// Text and colour-profile chunks that inflate to 4 GiB stand before the image data of a good
// song: they are skipped, and the song loads.
TEST_F(PngBombTest, AncillaryChunksInflatingToGigabytesAreSkipped) {
    const std::string zeros = ZlibWithTrailingZeros("", BOMB_MEGABYTES);
    const std::string text = Chunk("zTXt", std::string("Comment\0\0", 9) + zeros);
    const std::string profile = Chunk("iCCP", std::string("profile\0\0", 9) + zeros);
    const std::string international = Chunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + zeros);
    WriteBytes("tunes/Chunks.png", Signature() + Header(SIDE, SIDE, 8, PNG_COLOR_TYPE_RGB) + profile + text +
                                       international + ImageData(Zlib(SongRows())) + End());
    LoadSong("Chunks");
    ExpectSongOfSongRows();
}

// A chunk that claims gigabytes of data in a file of a few bytes.
TEST_F(PngBombTest, ChunkClaimingGigabytesInATinyFileIsRefused) {
    std::string lying = Signature() + Header(SIDE, SIDE, 8, PNG_COLOR_TYPE_RGB);
    PutBigEndian(lying, 0x7FFFFFF0);
    lying += "IDAT";
    lying += std::string(64, 'x');
    WriteBytes("tunes/Lying.png", lying);
    LoadSong("Lying");
    EXPECT_FALSE(LastLoadSucceeded);
    ExpectSongUnchanged();
}

// The start song itself is the bomb: the program starts with an empty song and runs.
TEST_F(PngBombTest, ProgramStartsAndRunsWhenTheStartSongIsABomb) {
    WriteBytes("tunes/Temp.png", Signature() + Header(100000, 100000, 16, PNG_COLOR_TYPE_RGB_ALPHA) +
                                     ImageData(ZlibWithTrailingZeros("", BOMB_MEGABYTES)) + End());
    StartUp();
    for (int index = 0; index < SONG_SIZE; ++index) ASSERT_EQ(SongData[index], 0) << index;
    for (int frame = 0; frame < FRAMES; ++frame) ASSERT_EQ(RunFrame(), 0);
    EXPECT_EQ(HeadlessWindowTitle(), "Ostinade");
}

}  // namespace
