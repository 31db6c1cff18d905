// Settings files a user could end up with: empty, binary (a picture saved under the wrong name),
// a folder in its place, and lines of ten megabytes. The program starts, keeps every default it
// cannot read, takes the lines it can, and runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/program.h"
#include "app/song_image.h"
#include "app/state.h"
#include "app/transport.h"
#include "support/fresh_program.h"

namespace {

const char* const SETTINGS = "Ostinade.ini";
constexpr size_t TEN_MEGABYTES = 10u << 20;
constexpr int FRAMES = 10;
constexpr int FASTEST_TEMPO = 320;
constexpr int FIRST_CHORD_LETTERS = 4;  // the built-in start of every song's chord sequence
// Frames enough for five passes at the fastest tempo: a row every 25 ms, a frame every 21 ms.
constexpr int FRAMES_FOR_FIVE_PASSES = 5 * 64 * 2;

class SettingsFileTest : public FreshProgram {
protected:
    static void ExpectDefaults() {
        EXPECT_EQ(TuneName, "Temp");
        EXPECT_EQ(AdditivePath, "");
        EXPECT_EQ(ChordCount, 0);
        EXPECT_EQ(DebugFile, nullptr);
        EXPECT_EQ(HeadlessRendererName(), "window surface");
    }
    static void RunFrames(int frames) {
        for (int frame = 0; frame < frames; ++frame) ASSERT_EQ(RunFrame(), 0) << "frame " << frame;
    }
    // Text of the given length built from chord letters.
    static std::string ChordLetters(size_t length) {
        const std::string letters = "qwertyuiop";
        std::string text;
        text.reserve(length);
        while (text.size() < length) text.push_back(letters[text.size() % letters.size()]);
        return text;
    }
};

TEST_F(SettingsFileTest, EmptyFileKeepsEveryDefault) {
    WriteFile(SETTINGS, "");
    StartUp();
    ExpectDefaults();
    RunFrames(FRAMES);
}

// Every byte value, zero bytes and lone CRs included, then a song image saved as the settings.
TEST_F(SettingsFileTest, BinaryFileKeepsEveryDefault) {
    std::string bytes;
    for (int round = 0; round < 4; ++round)
        for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
    for (int index = 0; index < SONG_SIZE; ++index) SongData[index] = index % 31;
    ASSERT_EQ(SaveSong("Picture"), 1);
    bytes += ReadFile("tunes/Picture.png");
    SongData.fill(0);
    WriteFile(SETTINGS, bytes);

    StartUp();

    ExpectDefaults();
    RunFrames(FRAMES);
}

TEST_F(SettingsFileTest, FolderInPlaceOfTheFileKeepsEveryDefault) {
    std::filesystem::create_directory(SETTINGS);
    StartUp();
    ExpectDefaults();
    RunFrames(FRAMES);
}

// A ten-megabyte line of junk without "=" or a line end swallows nothing after it but itself.
TEST_F(SettingsFileTest, TenMegabyteLinesDoNotSwallowTheLinesAround) {
    WriteFile(SETTINGS, "CHORD=qqtt\r\n" + std::string(TEN_MEGABYTES, 'x') + "\r\n" + std::string(TEN_MEGABYTES, '=') +
                            "\nTUNE=After\nCHORD=" + ChordLetters(TEN_MEGABYTES) + "\nCHORD=qrtq");
    StartUp();
    EXPECT_EQ(TuneName, "After");
    ASSERT_EQ(ChordCount, 3);
    EXPECT_EQ(ChordList[0], "qqtt");
    EXPECT_EQ(ChordList[1].size(), TEN_MEGABYTES);
    EXPECT_EQ(ChordList[1], ChordLetters(TEN_MEGABYTES));
    EXPECT_EQ(ChordList[2], "qrtq");
    RunFrames(FRAMES);
}

// The start song's name is ten megabytes long: it cannot be read, the editor shows it and runs.
TEST_F(SettingsFileTest, TenMegabyteSongNameStartsAnEmptySong) {
    WriteFile(SETTINGS, "TUNE=" + ChordLetters(TEN_MEGABYTES) + "\n");
    StartUp();
    EXPECT_EQ(TuneName.size(), TEN_MEGABYTES);
    EXPECT_FALSE(LastLoadSucceeded);
    for (int index = 0; index < SONG_SIZE; ++index) ASSERT_EQ(SongData[index], 0) << index;
    RunFrames(FRAMES);
}

// The only chord string is ten megabytes long: song play takes it up after the first chords
// and goes on playing it.
TEST_F(SettingsFileTest, TenMegabyteChordStringPlays) {
    WriteFile(SETTINGS, "CHORD=" + ChordLetters(TEN_MEGABYTES) + "\n");
    StartUp();
    ASSERT_EQ(ChordCount, 1);
    TempoSetting = FASTEST_TEMPO;
    StartSongPlay();
    ASSERT_EQ(PlayerState, STATE_SONG);
    int frame = 0;
    while (ChordQueue.size() <= FIRST_CHORD_LETTERS && frame < FRAMES_FOR_FIVE_PASSES) {
        ASSERT_EQ(RunFrame(), 0);
        ++frame;
    }
    EXPECT_GT(ChordQueue.size(), TEN_MEGABYTES / 2);
    EXPECT_EQ(PlayerState, STATE_SONG);
    RunFrames(FRAMES);
}

}  // namespace
