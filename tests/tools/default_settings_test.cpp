// The settings file that the build puts beside a new program: read through the program's own
// settings passes, it leaves every key at its default and gives song play a chord list whose
// every letter transposes by a real factor.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/note_tables.h"
#include "app/settings.h"
#include "support/fresh_program.h"

namespace {

constexpr const char* SHIPPED_SETTINGS = OSTINADE_SOURCE_DIR "/data/Ostinade.ini";
// The chords keep the melodic channels between a minor third below and a fifth above their
// written pitch, where the bass stays audible and the lead does not grow shrill.
constexpr float LOWEST_CHORD = 0.84f, HIGHEST_CHORD = 1.5f;

class DefaultSettings : public FreshProgram {
protected:
    void SetUp() override {
        FreshProgram::SetUp();
        WriteFile("Ostinade.ini", ReadFile(SHIPPED_SETTINGS));
        ASSERT_FALSE(ReadFile("Ostinade.ini").empty());
    }
};

TEST_F(DefaultSettings, KeepEveryKeyAtItsDefault) {
    ReadSettingsPass1();
    ReadSettingsPass2();
    EXPECT_EQ(TuneName, "Temp");
    EXPECT_EQ(AdditivePath, "");
    EXPECT_EQ(DebugFile, nullptr);
    EXPECT_FALSE(std::filesystem::exists("debug.txt"));
}

TEST_F(DefaultSettings, GiveSongPlayChordsOfRealLetters) {
    ReadSettingsPass2();
    EXPECT_GE(ChordCount, 10);
    EXPECT_LE(ChordCount, 16);
    for (int index = 0; index < ChordCount; ++index) {
        const std::string& chord = ChordList[index];
        EXPECT_GE(chord.size(), 2u) << chord;
        EXPECT_LE(chord.size(), 8u) << chord;
        for (char letter : chord) {
            const float factor = ChordRatio(std::string(1, letter));
            EXPECT_GE(factor, LOWEST_CHORD) << chord << ": " << letter;
            EXPECT_LE(factor, HIGHEST_CHORD) << chord << ": " << letter;
        }
    }
}

}  // namespace
