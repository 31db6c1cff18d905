/*
 * Checks the song image format: a 512×512 RGBA PNG in which each song value sits in a pixel's blue
 * byte as value × 8, while optional artwork supplies red and green. Helpers write PNGs of any
 * colour type through libpng, decode saved files with libpng alone, and walk the raw chunk list,
 * so results do not depend on the program's own reader. The cases cover save and load round trips,
 * the file path rule, MaxPattern, rejection of wrong, broken or huge files without touching the
 * song, the log lines, and a failed save that keeps the old file.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/file_size_limit.h"
#include "app/log_lines.h"
#include "app/song_image.h"
#include "app/state.h"
#include "support/fresh_program.h"

namespace fs = std::filesystem;

namespace {

// The side length, in pixels, of the square song image.
constexpr int SIDE = 512;

// The pixel that holds a song value, by the layout of the song image.
struct Pixel {
    int x, y;
};
// Patterns sit in an 8 × 8 grid of 64 × 64 tiles, with channel × 8 + column across and row down.
// For example, PixelOf(9, 3, 5, 2) gives x = 64 + 24 + 2 = 90 and y = 64 + 5 = 69.
Pixel PixelOf(int pattern, int channel, int row, int column) {
    return {(pattern % 8) * 64 + channel * 8 + column, (pattern / 8) * 64 + row};
}

// A picture decoded by libpng itself, independent of the program's reader: AARRGGBB words.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    // Pixels are stored row by row.
    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

Picture DecodeWithLibpng(const std::string& path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On failure the picture stays empty with width 0, which the width assertions catch.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: a little-endian AARRGGBB word
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.argb.resize(static_cast<size_t>(image.width) * image.height);
    // A stride of 0 asks libpng for packed rows; a failed read empties the picture again.
    if (!png_image_finish_read(&image, nullptr, picture.argb.data(), 0, nullptr)) picture = Picture{};
    return picture;
}

// Writes a PNG with the low-level libpng interface, so any colour type and depth can be made.
// sample(x, y, channel) gives each sample of the picture at its bit depth.
void WritePng(const std::string& path, int width, int height, int colorType, int bitDepth,
              const std::function<int(int, int, int)>& sample, const std::vector<png_color>& palette = {}) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any write error; FAIL() then returns from the function once
    // everything is released.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        FAIL() << "libpng failed writing " << path;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_byte> row(rowBytes);
    for (int y = 0; y < height; ++y) {
        // Samples narrower than a byte are ORed in, so the row must start at zero each time.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const int value = sample(x, y, c);
                const int index = x * channels + c;
                // 16-bit samples are stored high byte first.
                if (bitDepth == 16) {
                    row[index * 2] = static_cast<png_byte>(value >> 8);
                    row[index * 2 + 1] = static_cast<png_byte>(value & 0xFF);
                } else if (bitDepth == 8) {
                    row[index] = static_cast<png_byte>(value);
                } else {
                    const int perByte = 8 / bitDepth;
                    // Samples are packed from the top bit down. At depth 2 there are 4 per byte,
                    // so index 0 shifts by 6 and index 3 by 0.
                    const int shift = 8 - bitDepth * (index % perByte + 1);
                    row[index / perByte] |= static_cast<png_byte>(value << shift);
                }
            }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void WriteRgba(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& argbAt) {
    WritePng(path, width, height, PNG_COLOR_TYPE_RGBA, 8, [&](int x, int y, int c) {
        const uint32_t argb = argbAt(x, y);
        const int shifts[] = {16, 8, 0, 24};  // R, G, B, A
        return static_cast<int>((argb >> shifts[c]) & 0xFF);
    });
}

// A song with a different value in nearly every place, all eight channels and columns included.
void FillEverywhere() {
    // The modulo keeps each value in 0..MAX_VALUE, and the i / PATTERN_SIZE term shifts every
    // pattern so that no two patterns repeat each other.
    for (int i = 0; i < SONG_SIZE; ++i) SongData[i] = (i * 7 + i / PATTERN_SIZE) % (MAX_VALUE + 1);
}

// A song that compresses poorly, so its image is a large file.
void FillNoisily(uint32_t seed) {
    uint32_t state = seed;
    for (int& value : SongData) {
        // A linear congruential step; the top five bits give values 0 to 31.
        state = state * 1664525u + 1013904223u;
        value = static_cast<int>(state >> 27);
    }
}

std::vector<std::string> ChunkTypes(const std::string& bytes) {
    std::vector<std::string> types;
    // Chunks start after the 8-byte signature.
    size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const uint32_t length = (static_cast<uint8_t>(bytes[at]) << 24) | (static_cast<uint8_t>(bytes[at + 1]) << 16) |
                                (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]);
        const std::string type = bytes.substr(at + 4, 4);
        // Repeats in a row collapse, so several IDAT chunks count as one.
        if (types.empty() || types.back() != type) types.push_back(type);
        // Each chunk is 4 bytes of length, 4 of type, the data, and 4 of CRC.
        at += 12 + length;
    }
    return types;
}

uint32_t BigEndian(const std::string& bytes, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) | static_cast<uint8_t>(bytes[at + 3]);
}

// A PNG signature and a well-formed IHDR claiming a picture far too big to decode.
std::string HugeHeaderPng() {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    std::string ihdr = "IHDR";
    auto put32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
    };
    put32(ihdr, 100000);
    put32(ihdr, 100000);
    // Bit depth 8, colour type 6, and zero compression, filter and interlace.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    put32(bytes, 13);
    bytes += ihdr;
    // The CRC covers the type and the data, so a reader accepts the header and must reject the
    // picture for its size alone.
    put32(bytes, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), ihdr.size())));
    return bytes;
}

class SongImage : public FreshProgram {
protected:
    // Puts a recognisable song and MaxPattern in place, to show that a failed load leaves both.
    void MarkSong() {
        FillEverywhere();
        before_ = SongData;
        MaxPattern = {1, 2, 3, 4, 5, 6, 7, 8};
    }
    // Checks that the song and MaxPattern are exactly as MarkSong left them, and that
    // LastLoadSucceeded is false.
    void ExpectSongUntouched() {
        EXPECT_TRUE(SongData == before_);
        EXPECT_EQ(MaxPattern, (std::array<int, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_FALSE(LastLoadSucceeded);
    }
    // The song as MarkSong left it, for comparison after a failed load.
    std::array<int, SONG_SIZE> before_{};
};

TEST_F(SongImage, SongPathsAddTheExtensionOnlyWhenMissing) {
    struct Case {
        const char* name;
        const char* path;
    };
    // ".png" is added unless the name already ends in it in any case. "notes.txt" and "png" both
    // get it, and an empty name gives "tunes/.png".
    const Case cases[] = {{"Temp", "tunes/Temp.png"},
                          {"Song.PNG", "tunes/Song.PNG"},
                          {"Song.Png", "tunes/Song.Png"},
                          {"notes.txt", "tunes/notes.txt.png"},
                          {"", "tunes/.png"},
                          {"_Play.png", "tunes/_Play.png"},
                          {"sub/dir/x", "tunes/sub/dir/x.png"},
                          {"png", "tunes/png.png"}};
    for (const Case& c : cases) EXPECT_EQ(SongPath(c.name), c.path) << "name '" << c.name << "'";
}

TEST_F(SongImage, RoundTripKeepsEveryValueOfAllEightChannelsAndColumns) {
    FillEverywhere();
    const std::array<int, SONG_SIZE> saved = SongData;
    ASSERT_EQ(SaveSong("Round"), 1);
    // Clearing the song before the load proves the values came from the file.
    SongData.fill(0);
    LoadSong("Round");
    EXPECT_TRUE(LastLoadSucceeded);
    EXPECT_TRUE(SongData == saved);
    // Spot checks of the stored-only channels and columns.
    EXPECT_EQ(SongData[CellStart(63, 7, 63) + 7], saved[CellStart(63, 7, 63) + 7]);
    EXPECT_EQ(SongData[CellStart(10, 5, 3) + 4], saved[CellStart(10, 5, 3) + 4]);
}

TEST_F(SongImage, SavedFileIsPlainRgbaWithOnlyImageChunks) {
    SongData[CellStart(3, 2, 1)] = 17;
    ASSERT_EQ(SaveSong("Format"), 1);
    const std::string bytes = ReadFile("tunes/Format.png");
    // 33 bytes are the signature plus the whole IHDR chunk (4 + 4 + 13 + 4), enough for every byte
    // read below.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(ChunkTypes(bytes), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndian(bytes, 16), 512u);
    EXPECT_EQ(BigEndian(bytes, 20), 512u);
    EXPECT_EQ(static_cast<int>(bytes[24]), 8);  // bit depth
    EXPECT_EQ(static_cast<int>(bytes[25]), 6);  // RGBA
    EXPECT_EQ(static_cast<int>(bytes[26]), 0);  // compression
    EXPECT_EQ(static_cast<int>(bytes[27]), 0);  // filter
    EXPECT_EQ(static_cast<int>(bytes[28]), 0);  // not interlaced
}

TEST_F(SongImage, PixelsCarryTheValueInBlueAndTheArtworkInRedAndGreen) {
    const Pixel where = PixelOf(9, 3, 5, 2);
    SongData[CellStart(9, 3, 5) + 2] = 5;

    ASSERT_EQ(SaveSong("Plain"), 1);
    const Picture plain = DecodeWithLibpng("tunes/Plain.png");
    ASSERT_EQ(plain.width, SIDE);
    // Value 5 becomes blue 5 × 8 = 0x28 with full alpha. Without artwork, red and green are 0.
    EXPECT_EQ(plain.At(where.x, where.y), 0xFF000028u);
    EXPECT_EQ(plain.At(0, 0), 0xFF000000u);

    WriteRgba("art.png", SIDE, SIDE, [](int, int) { return 0x78123456u; });
    AdditivePath = "art.png";
    ASSERT_EQ(SaveSong("Art"), 1);
    const Picture art = DecodeWithLibpng("tunes/Art.png");
    ASSERT_EQ(art.width, SIDE);
    // The artwork's red 0x12 and green 0x34 are kept, its blue is replaced by the value, and its
    // alpha 0x78 becomes 0xFF.
    EXPECT_EQ(art.At(where.x, where.y), 0xFF123428u);
    EXPECT_EQ(art.At(0, 0), 0xFF123400u);

    // The artwork is read afresh at every save.
    WriteRgba("art.png", SIDE, SIDE, [](int, int) { return 0xFFABCDEFu; });
    ASSERT_EQ(SaveSong("Art"), 1);
    EXPECT_EQ(DecodeWithLibpng("tunes/Art.png").At(where.x, where.y), 0xFFABCD28u);
}

TEST_F(SongImage, ArtworkOfAnotherSizeOrMissingIsIgnored) {
    SongData[CellStart(0, 0, 0)] = 31;
    WriteRgba("small.png", 256, 256, [](int, int) { return 0xFF123456u; });
    for (const char* artwork : {"small.png", "missing.png", ""}) {
        AdditivePath = artwork;
        ASSERT_EQ(SaveSong("NoArt"), 1);
        const Picture picture = DecodeWithLibpng("tunes/NoArt.png");
        ASSERT_EQ(picture.width, SIDE) << artwork;
        bool redOrGreen = false;
        for (uint32_t argb : picture.argb) redOrGreen |= (argb & 0x00FFFF00u) != 0;
        EXPECT_FALSE(redOrGreen) << artwork;
        // Value 31 gives blue 31 × 8 = 248 = 0xF8.
        EXPECT_EQ(picture.At(0, 0), 0xFF0000F8u) << artwork;
    }
}

TEST_F(SongImage, ReadingTakesBlueDivEightAndIgnoresTheRest) {
    // Pattern 0, channel 0: the 256 values of rows 0..31 get blue 0..255, with noise elsewhere.
    WriteRgba("tunes/Blue.png", SIDE, SIDE, [](int x, int y) {
        const uint32_t noise = (static_cast<uint32_t>(x * 31 + y * 17) & 0xFF) << 16 | 0x00005500u |
                               (static_cast<uint32_t>(x + y) & 0xFF) << 24;
        // Blue b sits at (b % 8, b / 8), which is cell row b / 8, column b % 8, so it reads as b /
        // 8. For example, 247 reads as 30.
        const uint32_t blue = (x < 8 && y < 32) ? static_cast<uint32_t>(y * 8 + x) : 0;
        return noise | blue;
    });
    LoadSong("Blue");
    ASSERT_TRUE(LastLoadSucceeded);
    struct Case {
        int blue;
        int value;
    };
    const Case cases[] = {{0, 0}, {7, 0}, {8, 1}, {15, 1}, {16, 2}, {247, 30}, {248, 31}, {255, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(SongData[CellStart(0, 0, c.blue / 8) + c.blue % 8], c.value) << "blue " << c.blue;
    // Channel 1 starts at x = 8, where blue is 0 even though the other bytes carry noise.
    EXPECT_EQ(SongData[CellStart(0, 1, 0)], 0);
    EXPECT_EQ(MaxPattern[0], 0);
}

TEST_F(SongImage, MaxPatternIsTheHighestPatternUsedByEachChannel) {
    SongData[CellStart(4, 3, 10) + 1] = 9;
    SongData[CellStart(12, 3, 63) + 3] = 1;
    SongData[CellStart(20, 7, 0) + 6] = 2;  // a stored-only column counts
    SongData[CellStart(0, 5, 5)] = 3;       // only pattern 0 used: still 0
    SongData[CellStart(63, 2, 0)] = 1;
    ASSERT_EQ(SaveSong("Used"), 1);
    MaxPattern = {9, 9, 9, 9, 9, 9, 9, 9};
    SongData.fill(0);
    LoadSong("Used");
    // Each channel takes the highest pattern holding any nonzero value: channel 2 gets 63, channel
    // 3 gets 12 rather than 4, and channel 7 gets 20 from column 6. Channel 5, used only in
    // pattern 0, stays at 0.
    EXPECT_EQ(MaxPattern, (std::array<int, 8>{0, 0, 63, 12, 0, 0, 0, 20}));

    // The same rule applied to the song in memory.
    SongData.fill(0);
    SongData[CellStart(7, 1, 2) + 2] = 4;
    ComputeMaxPattern();
    EXPECT_EQ(MaxPattern, (std::array<int, 8>{0, 7, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SongImage, SavingLeavesMaxPatternAlone) {
    SongData[CellStart(30, 0, 0)] = 1;
    MaxPattern = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(SaveSong("Keep"), 1);
    EXPECT_EQ(MaxPattern, (std::array<int, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(SongImage, WrongSizeAndMissingFilesLeaveTheSongAsItWas) {
    WriteRgba("tunes/Narrow.png", 511, 512, [](int, int) { return 0xFF0000FFu; });
    WriteRgba("tunes/Tall.png", 512, 513, [](int, int) { return 0xFF0000FFu; });
    MarkSong();
    StartLog();
    LoadSong("Narrow");
    ExpectSongUntouched();
    LoadSong("Tall");
    ExpectSongUntouched();
    LoadSong("Missing");
    ExpectSongUntouched();
    // Only the missing file logs "xxxx-Load failed"; a picture of the wrong size logs only its
    // "Loading" line.
    EXPECT_EQ(LoggedMessages(), (std::vector<std::string>{"Loading tunes/Narrow.png", "Loading tunes/Tall.png",
                                                          "Loading tunes/Missing.png", "xxxx-Load failed"}));
}

TEST_F(SongImage, UnreadableFilesAreReportedAndLeaveTheSong) {
    MarkSong();
    ASSERT_EQ(SaveSong("Whole"), 1);
    const std::string whole = ReadFile("tunes/Whole.png");
    WriteFile("tunes/Text.png", "this is not a picture");
    WriteFile("tunes/Cut.png", whole.substr(0, whole.size() / 2));
    WriteFile("tunes/Huge.png", HugeHeaderPng());
    WriteFile("tunes/Empty.png", "");
    // Plain text, half a valid file, an oversized header and an empty file must each fail and
    // leave the song intact.
    for (const char* name : {"Text", "Cut", "Huge", "Empty"}) {
        SCOPED_TRACE(name);
        SongData = before_;
        MaxPattern = {1, 2, 3, 4, 5, 6, 7, 8};
        StartLog();
        LoadSong(name);
        ExpectSongUntouched();
        EXPECT_EQ(LoggedMessages(), (std::vector<std::string>{"Loading " + SongPath(name), "xxxx-Load failed"}));
    }
}

TEST_F(SongImage, PicturesOfOtherColourTypesLoadAsSongs) {
    struct Case {
        const char* name;
        int colorType, bitDepth;
        int sample;  // every sample of the picture
        int value;   // the song value it reads as
    };
    // Each sample becomes an 8-bit blue divided by 8. Grey 0x50 = 80 gives 10; grey 2-bit 1
    // becomes 85 and gives 10; grey-alpha 0x28 = 40 gives 5; RGBA 16-bit 0x98 = 152 gives 19;
    // palette blue 120 gives 15.
    const Case cases[] = {
        {"Grey8", PNG_COLOR_TYPE_GRAY, 8, 0x50, 10},
        {"Grey4", PNG_COLOR_TYPE_GRAY, 4, 0xF, 31},  // expanded to 255
        {"Grey2", PNG_COLOR_TYPE_GRAY, 2, 0x1, 10},  // 85
        {"GreyAlpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 0x28, 5},
        {"Rgb16", PNG_COLOR_TYPE_RGB, 16, 0x40FF, 8},  // the high byte, 0x40
        {"Rgba16", PNG_COLOR_TYPE_RGBA, 16, 0x98FF, 19},
        {"Palette", PNG_COLOR_TYPE_PALETTE, 8, 1, 15},  // entry 1 has blue 120
    };
    const std::vector<png_color> palette = {{0, 0, 0}, {200, 100, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePng(
            std::string("tunes/") + c.name + ".png", SIDE, SIDE, c.colorType, c.bitDepth,
            [&](int, int, int) { return c.sample; },
            c.colorType == PNG_COLOR_TYPE_PALETTE ? palette : std::vector<png_color>{});
        SongData.fill(0);
        LoadSong(c.name);
        ASSERT_TRUE(LastLoadSucceeded);
        EXPECT_EQ(SongData[0], c.value);
        EXPECT_EQ(SongData[SONG_SIZE - 1], c.value);
        // Every value is nonzero, so channel 7 is used up to the last pattern.
        EXPECT_EQ(MaxPattern[7], 63);
    }
}

TEST_F(SongImage, LogLinesOfASaveAndALoad) {
    StartLog();
    // The name already ends in .png, so no second extension appears in the log.
    ASSERT_EQ(SaveSong("_Play.png"), 1);
    LoadSong("_Play.png");
    EXPECT_EQ(LoggedMessages(),
              (std::vector<std::string>{"Saving tunes/_Play.png", "   Preparing tunes/_Play.png",
                                        "   Saved tunes/_Play.png", "Loading tunes/_Play.png",
                                        "   Preparing tunes/_Play.png", "   Loaded tunes/_Play.png"}));
}

TEST_F(SongImage, AFailedSaveReportsItselfAndKeepsTheOldFile) {
    FillNoisily(12345);
    ASSERT_EQ(SaveSong("Old"), 1);
    const std::string old = ReadFile("tunes/Old.png");
    // Noisy data makes the file larger than 8192 bytes, so a 4096 limit cuts the save off partway.
    ASSERT_GT(old.size(), 8192u);
    FillNoisily(777);
    StartLog();
    {
        const FileSizeLimit diskFull(4096);
        // While diskFull is in scope, SaveSong must report failure with 0.
        EXPECT_EQ(SaveSong("Old"), 0);
    }
    // The old file must stay byte for byte, and Old.png must be the only file left in tunes.
    EXPECT_TRUE(ReadFile("tunes/Old.png") == old);
    std::vector<std::string> left;  // no half-written file stays behind
    for (const auto& entry : fs::directory_iterator("tunes")) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{"Old.png"}));

    fs::remove_all("tunes");
    // With the tunes folder gone the save also returns 0 and creates no file, though both saves
    // still log their Saving and Preparing lines.
    EXPECT_EQ(SaveSong("Gone"), 0);
    EXPECT_FALSE(fs::exists("tunes/Gone.png"));
    EXPECT_EQ(LoggedMessages(),
              (std::vector<std::string>{"Saving tunes/Old.png", "   Preparing tunes/Old.png",
                                        "   Save failed tunes/Old.png", "Saving tunes/Gone.png",
                                        "   Preparing tunes/Gone.png", "   Save failed tunes/Gone.png"}));
}

}  // namespace
