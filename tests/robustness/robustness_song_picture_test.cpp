// Song images a user could really have: pictures of every PNG colour type and depth, saved by
// any drawing program, and a song file cut short by a full disk or a broken download.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/song_image.h"
#include "app/state.h"
#include "support/fresh_program.h"
#include "support/png_files.h"

namespace {

constexpr int SIDE = 512;
constexpr int BLOCK = 64;
constexpr int BLOCKS_ACROSS = SIDE / BLOCK;
constexpr int BLUE_SCALE = 8;
constexpr int NOT_LOADED = -1;  // no loader writes this, so a left-over shows

// A well-mixed number from a pixel position and a channel, for varied sample values.
uint32_t Mix(int x, int y, int channel) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(channel + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Index in SongData of the value shown by pixel (x, y), from the layout of the song image.
int SongIndexOfPixel(int x, int y) {
    const int pattern = (y / BLOCK) * BLOCKS_ACROSS + x / BLOCK;
    const int channel = (x % BLOCK) / COLUMN_COUNT;
    return pattern * PATTERN_SIZE + channel * CHANNEL_SIZE + (y % BLOCK) * ROW_SIZE + x % COLUMN_COUNT;
}

struct ColourCase {
    const char* name;
    int colourType;
    int bitDepth;
    bool transparency;  // a tRNS chunk
    bool interlaced;
};

int ChannelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            return 1;  // grey, palette index
    }
}

// A 512 x 512 picture of the case with varied samples, and the 8-bit blue each pixel decodes
// to: high byte of 16-bit samples, small greys scaled to 0..255, the palette entry's blue, grey
// standing for blue.
struct SongPicture {
    png_files::Picture picture;
    std::vector<int> blue;  // SIDE x SIDE
};

uint8_t PaletteBlue(int entry) { return static_cast<uint8_t>(entry * 53 + 17); }

SongPicture MakeSongPicture(const ColourCase& kind) {
    SongPicture made;
    png_files::Picture& picture = made.picture;
    picture.width = picture.height = SIDE;
    picture.colourType = kind.colourType;
    picture.bitDepth = kind.bitDepth;
    picture.interlaced = kind.interlaced;
    const int channels = ChannelsOf(kind.colourType);
    const uint32_t largest = (1u << kind.bitDepth) - 1;
    const bool palette = kind.colourType == PNG_COLOR_TYPE_PALETTE;
    const int blueChannel = (kind.colourType & PNG_COLOR_MASK_COLOR) && !palette ? 2 : 0;
    if (palette) {
        for (uint32_t entry = 0; entry <= largest; ++entry)
            picture.palette.push_back({static_cast<png_byte>(entry * 37), static_cast<png_byte>(entry * 91),
                                       PaletteBlue(static_cast<int>(entry))});
    }
    made.blue.resize(SIDE * SIDE);
    for (int y = 0; y < SIDE; ++y) {
        std::vector<uint8_t> row((static_cast<size_t>(SIDE) * channels * kind.bitDepth + 7) / 8, 0);
        for (int x = 0; x < SIDE; ++x)
            for (int c = 0; c < channels; ++c) {
                const uint32_t sample = Mix(x, y, c) & largest;
                const size_t bit = (static_cast<size_t>(x) * channels + c) * kind.bitDepth;
                if (kind.bitDepth == 16) {
                    row[bit / 8] = static_cast<uint8_t>(sample >> 8);
                    row[bit / 8 + 1] = static_cast<uint8_t>(sample);
                } else {
                    row[bit / 8] |= static_cast<uint8_t>(sample << (8 - kind.bitDepth - bit % 8));
                }
                if (c != blueChannel) continue;
                int blue = 0;
                if (palette)
                    blue = PaletteBlue(static_cast<int>(sample));
                else if (kind.bitDepth == 16)
                    blue = static_cast<int>(sample >> 8);
                else
                    blue = static_cast<int>(sample * 255 / largest);
                made.blue[y * SIDE + x] = blue;
            }
        picture.rows.push_back(std::move(row));
    }
    if (kind.transparency && palette) {
        for (uint32_t entry = 0; entry <= largest; ++entry)
            picture.paletteAlpha.push_back(static_cast<uint8_t>(entry * 29));
    } else if (kind.transparency) {
        // The colour of the first pixel becomes transparent: such pixels still carry their blue.
        picture.transparentColour = true;
        const auto first = [&](int c) { return static_cast<png_uint_16>(Mix(0, 0, c) & largest); };
        picture.transparent.gray = first(0);
        picture.transparent.red = first(0);
        picture.transparent.green = first(1);
        picture.transparent.blue = first(2);
    }
    return made;
}

const ColourCase COLOUR_CASES[] = {
    {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
    {"grey2", PNG_COLOR_TYPE_GRAY, 2, false, false},
    {"grey4", PNG_COLOR_TYPE_GRAY, 4, false, false},
    {"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false},
    {"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
    {"grey1_trns", PNG_COLOR_TYPE_GRAY, 1, true, false},
    {"grey2_trns", PNG_COLOR_TYPE_GRAY, 2, true, false},
    {"grey4_trns", PNG_COLOR_TYPE_GRAY, 4, true, false},
    {"grey8_trns", PNG_COLOR_TYPE_GRAY, 8, true, false},
    {"grey16_trns", PNG_COLOR_TYPE_GRAY, 16, true, false},
    {"grey_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
    {"grey_alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
    {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
    {"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false},
    {"rgb8_trns", PNG_COLOR_TYPE_RGB, 8, true, false},
    {"rgb16_trns", PNG_COLOR_TYPE_RGB, 16, true, false},
    {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
    {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
    {"palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
    {"palette2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
    {"palette4", PNG_COLOR_TYPE_PALETTE, 4, false, false},
    {"palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
    {"palette1_trns", PNG_COLOR_TYPE_PALETTE, 1, true, false},
    {"palette2_trns", PNG_COLOR_TYPE_PALETTE, 2, true, false},
    {"palette4_trns", PNG_COLOR_TYPE_PALETTE, 4, true, false},
    {"palette8_trns", PNG_COLOR_TYPE_PALETTE, 8, true, false},
    {"grey2_interlaced", PNG_COLOR_TYPE_GRAY, 2, false, true},
    {"rgb16_interlaced", PNG_COLOR_TYPE_RGB, 16, false, true},
    {"palette4_trns_interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
};

class SongPictureTest : public FreshProgram {
protected:
    // A song using every value, with MaxPattern to match, as a song that is open in the editor.
    static void FillOpenSong() {
        for (int index = 0; index < SONG_SIZE; ++index)
            SongData[index] = static_cast<int>(Mix(index, 7, 3) % (MAX_VALUE + 1));
        ComputeMaxPattern();
    }
};

TEST_F(SongPictureTest, EveryColourTypeLoadsAsBlueDivEight) {
    for (const ColourCase& kind : COLOUR_CASES) {
        SCOPED_TRACE(kind.name);
        const SongPicture made = MakeSongPicture(kind);
        ASSERT_TRUE(png_files::WritePicture("tunes/" + std::string(kind.name) + ".png", made.picture));
        SongData.fill(NOT_LOADED);

        LoadSong(kind.name);

        ASSERT_TRUE(LastLoadSucceeded);
        std::array<int, MaxChannels> expectedMax{};
        int wrong = 0;
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x) {
                const int index = SongIndexOfPixel(x, y);
                const int expected = made.blue[y * SIDE + x] / BLUE_SCALE;
                if (SongData[index] != expected && ++wrong <= 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") gave " << SongData[index] << ", not "
                                  << expected;
                const int channel = (x % BLOCK) / COLUMN_COUNT;
                if (expected != 0)
                    expectedMax[channel] = std::max(expectedMax[channel], (y / BLOCK) * BLOCKS_ACROSS + x / BLOCK);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(MaxPattern, expectedMax);
    }
}

// The blue of every value, whatever the picture's alpha says: a transparent pixel is not a
// silent one, and nothing is premultiplied.
TEST_F(SongPictureTest, FullyTransparentPixelsKeepTheirValues) {
    png_files::Picture picture;
    picture.width = picture.height = SIDE;
    picture.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int y = 0; y < SIDE; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < SIDE; ++x)
            row.insert(row.end(), {0x12, 0x34, static_cast<uint8_t>((x + y) % (MAX_VALUE + 1) * BLUE_SCALE), 0});
        picture.rows.push_back(row);
    }
    ASSERT_TRUE(png_files::WritePicture("tunes/Clear.png", picture));

    LoadSong("Clear");

    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x)
            ASSERT_EQ(SongData[SongIndexOfPixel(x, y)], (x + y) % (MAX_VALUE + 1)) << x << ", " << y;
}

// Cut anywhere, from just after the signature to one byte short of the end, the file leaves the
// song in the editor exactly as it was, MaxPattern too.
TEST_F(SongPictureTest, TruncatedSongLeavesTheOpenSongAsItWas) {
    FillOpenSong();
    ASSERT_EQ(SaveSong("Whole"), 1);
    const std::string whole = png_files::ReadBytes("tunes/Whole.png");
    ASSERT_GT(whole.size(), 1000u);
    for (int index = 0; index < SONG_SIZE; ++index) SongData[index] = (index / 3) % (MAX_VALUE + 1);
    ComputeMaxPattern();
    const auto songBefore = SongData;
    const auto maxBefore = MaxPattern;

    const size_t cuts[] = {0,
                           4,
                           png_files::SIGNATURE_BYTES,
                           20,
                           33,
                           100,
                           whole.size() / 2,
                           whole.size() * 9 / 10,
                           whole.size() - png_files::CHUNK_OVERHEAD - 1};
    for (size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        png_files::WriteBytes("tunes/Cut.png", whole.substr(0, cut));

        LoadSong("Cut");

        EXPECT_FALSE(LastLoadSucceeded);
        EXPECT_TRUE(SongData == songBefore);
        EXPECT_EQ(MaxPattern, maxBefore);
    }
}

// A song whose every chunk is there but whose checksums were damaged on the way.
TEST_F(SongPictureTest, DamagedChecksumLeavesTheOpenSongAsItWas) {
    FillOpenSong();
    ASSERT_EQ(SaveSong("Whole"), 1);
    std::string damaged = png_files::ReadBytes("tunes/Whole.png");
    const size_t firstImageData = damaged.find("IDAT");
    ASSERT_NE(firstImageData, std::string::npos);
    damaged[firstImageData + 4 + 100] ^= 0x55;  // a byte of compressed data
    png_files::WriteBytes("tunes/Damaged.png", damaged);
    SongData.fill(5);
    ComputeMaxPattern();
    const auto maxBefore = MaxPattern;

    LoadSong("Damaged");

    for (int index = 0; index < SONG_SIZE; ++index) ASSERT_EQ(SongData[index], 5) << index;
    EXPECT_EQ(MaxPattern, maxBefore);
}

}  // namespace
