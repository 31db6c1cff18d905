// Song pictures carrying chunks the song does not need: text (990 zTXt chunks, each inflating to
// 7 MiB, in 7.7 MB of file), colour profiles, gamma and private chunks. A song needs only the
// chunks that carry the picture, so these are passed over unread: the song loads, as the start
// song and as the artwork of every save, and decodes exactly as the same picture without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "app/song_image.h"
#include "app/state.h"
#include "support/fresh_program.h"
#include "support/hang_check.h"
#include "support/hostile_files.h"
#include "support/png_files.h"

namespace {

using namespace png_files;
using hang_check::Outcome;

constexpr int TEXT_CHUNKS = 990;
constexpr size_t TEXT_MEGABYTES = 7;  // just under libpng's limit on the text of one chunk
constexpr int SIDE = 512;
constexpr int NOTE = 13;
constexpr uint32_t ARTWORK_PIXEL = 0xFF123456u;
constexpr uint32_t RED_GREEN = 0x00FFFF00u;
constexpr int FRAMES = 10;

class TextChunksTest : public FreshProgram {
protected:
    // tunes/<name>.png: a song with notes down channel 2 of pattern 0, padded with the bomb.
    void WriteSongWithTextChunks(const std::string& name) {
        for (int row = 0; row < ROW_COUNT; row += 4) SongData[CellStart(0, 2, row)] = NOTE;
        ASSERT_EQ(SaveSong(name), 1);
        SongData.fill(0);
        const std::string path = "tunes/" + name + ".png";
        WriteBytes(path, hostile_files::WithTextChunks(ReadBytes(path), TEXT_CHUNKS, TEXT_MEGABYTES));
    }
    static bool HoldsTheNotes() {
        for (int row = 0; row < ROW_COUNT; ++row)
            if (SongData[CellStart(0, 2, row)] != (row % 4 == 0 ? NOTE : 0)) return false;
        return true;
    }
};

TEST_F(TextChunksTest, StartSongWithTextChunksLoads) {
    WriteFile("Ostinade.ini", "TUNE=Bomb\r\n");
    WriteSongWithTextChunks("Bomb");
    const Outcome outcome = hang_check::RunInChild([] {
        StartUp();
        return LastLoadSucceeded && HoldsTheNotes() && RunFrame() == 0;
    });
    EXPECT_EQ(outcome, Outcome::TRUE) << hang_check::Name(outcome);
}

// The artwork is read afresh at every save: each save takes its colours, text or not.
TEST_F(TextChunksTest, ArtworkWithTextChunksColoursEverySave) {
    auto art = TPixmap::Create(SIDE, SIDE, TPixmap::FORMAT_RGBA8888, 4);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) TPixmap::WritePixel(art.get(), x, y, ARTWORK_PIXEL);
    ASSERT_EQ(WritePngPixmap(art.get(), "art.png", 5), 1);
    WriteBytes("art.png", hostile_files::WithTextChunks(ReadBytes("art.png"), TEXT_CHUNKS, TEXT_MEGABYTES));
    AdditivePath = "art.png";
    const Outcome outcome = hang_check::RunInChild([] {
        for (int save = 0; save < 3; ++save) {
            if (SaveSong("Decorated") != 1) return false;
            auto saved = ReadPngPixmap("tunes/Decorated.png");
            if (!saved || (TPixmap::ReadPixel(saved.get(), 7, 9) & RED_GREEN) != (ARTWORK_PIXEL & RED_GREEN))
                return false;
        }
        return true;
    });
    EXPECT_EQ(outcome, Outcome::TRUE) << hang_check::Name(outcome);
}

// Chunks of every kind the picture does not need, between the header and the palette.
std::string UnneededChunks() {
    std::string gamma, white;
    PutBigEndian(gamma, 45455);  // 1 / 2.2: applied, it would change every component
    for (uint32_t value : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u}) PutBigEndian(white, value);
    return Chunk("gAMA", gamma) + Chunk("cHRM", white) + Chunk("sRGB", std::string(1, '\0')) +
           Chunk("iCCP", std::string("profile\0\0", 9) + Zlib(std::string(600, 'p'))) +
           Chunk("tEXt", std::string("Title\0Song", 10)) +
           Chunk("zTXt", std::string("Comment\0\0", 9) + Zlib(std::string(5000, 'c'))) +
           Chunk("iTXt", std::string("Author\0\1\0en\0Autor\0", 18) + Zlib("someone")) +
           Chunk("tIME", std::string("\x07\xEA\x0C\x10\x01\x02\x03", 7)) +
           Chunk("pHYs", std::string("\0\0\x0B\x13\0\0\x0B\x13\x01", 9)) + Chunk("prVt", "private");
}

std::vector<uint32_t> PixelsOf(const std::string& path) {
    std::vector<uint32_t> pixels;
    auto pixmap = ReadPngPixmap(path);
    if (!pixmap) return pixels;
    for (int y = 0; y < pixmap->height; ++y)
        for (int x = 0; x < pixmap->width; ++x) pixels.push_back(TPixmap::ReadPixel(pixmap.get(), x, y));
    return pixels;
}

// Palette, transparency and 16-bit samples decode as they do without the other chunks.
TEST_F(TextChunksTest, PicturesDecodeAsWithoutTheChunksTheyDoNotNeed) {
    Picture palette = OneRow(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, 3);
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    palette.paletteAlpha = {0, 128};
    Picture keyed = OneRow(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, 2);
    keyed.transparentColour = true;
    keyed.transparent.red = 4;
    keyed.transparent.green = 5;
    keyed.transparent.blue = 6;
    const Picture grey16 = OneRow(PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xAB, 0xFF}, 2);
    const Picture rgba = OneRow(PNG_COLOR_TYPE_RGBA, 8, {200, 100, 50, 120}, 1);
    const std::pair<const char*, Picture> pictures[] = {
        {"palette with tRNS", palette}, {"rgb with tRNS", keyed}, {"grey 16", grey16}, {"rgba", rgba}};
    for (const auto& [name, picture] : pictures) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WritePicture("plain.png", picture));
        WriteBytes("padded.png", hostile_files::WithChunksAfterHeader(ReadBytes("plain.png"), UnneededChunks()));
        const std::vector<uint32_t> plain = PixelsOf("plain.png");
        ASSERT_EQ(plain.size(), size_t(picture.width));
        EXPECT_EQ(PixelsOf("padded.png"), plain);
    }
}

}  // namespace
