/*
 * Checks the settings reader on Ostinade.ini: GetField splitting, key and value trimming, and the
 * two passes. The first pass reads the renderer, DEBUG and TUNE lines; the second reads the CHORD
 * and ADDITIVE lines. Each case writes the file, runs a pass, and reads the globals it sets, such
 * as SelectedRenderer, TuneName, DebugFile, ChordList and AdditivePath. The log cases read the
 * captured text to show that logging starts only at a DEBUG line.
 */
#include <gtest/gtest.h>

#include "app/debug_log.h"
#include "app/log_lines.h"
#include "app/settings.h"
#include "app/state.h"
#include "platform/common/window_state.h"
#include "support/fresh_program.h"

namespace {

using Settings = FreshProgram;

// Fields are counted from 1. Text with no separator gives the whole text for both index 1 and
// index 2, while index 3 gives "-+-". A field keeps its leading spaces but loses its trailing
// ones.
TEST(GetField, SplitsAtTheSeparator) {
    struct Case {
        const char* text;
        int index;
        const char* expected;
    };
    const Case cases[] = {
        {"KEY=value", 1, "KEY"}, {"KEY=value", 2, "value"}, {"KEY", 1, "KEY"},      {"KEY", 2, "KEY"},
        {"a=b=c", 2, "b"},       {"a=b=c", 3, "c"},         {"a=b", 3, "-+-"},      {"a", 3, "-+-"},
        {"=value", 1, ""},       {"KEY=", 2, ""},           {"  K = v  ", 2, " v"}, {"", 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetField(c.text, "=", c.index, 0), c.expected) << c.text << " field " << c.index;
    }
}

TEST(GetField, SpaceEndsAFieldWhenAsked) {
    // With the last argument 1, a space splits fields as the separator does, so "a b=c" has fields
    // a, b and c.
    EXPECT_EQ(GetField("ab cd=ef", "=", 1, 1), "ab");
    EXPECT_EQ(GetField("a b=c", "=", 2, 1), "b");
}

TEST(SettingLine, KeyIsTrimmedAndUpperCasedValueKeepsItsCase) {
    EXPECT_EQ(SettingKey("  graphics engine  =  OpenGL  "), "GRAPHICS ENGINE");
    EXPECT_EQ(SettingValue("  graphics engine  =  OpenGL  "), "OpenGL");
    // Tabs and control bytes such as \x01 are trimmed like spaces.
    EXPECT_EQ(SettingKey("\tTune\x01=x"), "TUNE");
    // A line without '=' has the whole line as its value.
    EXPECT_EQ(SettingValue("Tune"), "Tune");
}

TEST_F(Settings, FirstPassLines) {
    struct Case {
        const char* file;
        const char* renderer;
        const char* tune;
        bool logging;
    };
    // Keys must match exactly after trimming, so "GRAPHICS  ENGINE" with two spaces is ignored,
    // while renderer names match in any case. DEBUG turns on for ENABLED, 1 or on, but not for yes
    // or 0. A bare "Tune" line has key TUNE and value Tune, so it sets the tune. The last TUNE
    // line wins, and a lone \r ends a line.
    const Case cases[] = {
        {"  graphics engine  =  opengl  \n", "opengl renderer", "Temp", false},
        {"GRAPHICS  ENGINE=OPENGL\n", "window surface", "Temp", false},
        {"graphics engine=directx7\n", "software renderer", "Temp", false},
        {"GRAPHICS ENGINE=Direct3D9\n", "window surface", "Temp", false},
        {"DEBUG=ENABLED\n", "window surface", "Temp", true},
        {"debug = enabled\n", "window surface", "Temp", true},
        {"DEBUG=1\n", "window surface", "Temp", true},
        {"DEBUG=on\r\n", "window surface", "Temp", true},
        {"DEBUG=yes\n", "window surface", "Temp", false},
        {"DEBUG=0\n", "window surface", "Temp", false},
        {"TUNE= My Mixed Song \n", "window surface", "My Mixed Song", false},
        {"TUNE=first=second\n", "window surface", "first", false},
        {"Tune\n", "window surface", "Tune", false},
        {"TUNE=\n", "window surface", "", false},
        {"TUNE=a\nTUNE=b", "window surface", "b", false},
        {"", "window surface", "Temp", false},
        {"\r\r\r\nTUNE=z\r", "window surface", "z", false},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        ResetProgramState();
        // Removes a log left by an earlier case, so each case's logging result is its own.
        std::remove("debug.txt");
        WriteFile("Ostinade.ini", c.file);
        ReadSettingsPass1();
        EXPECT_STREQ(SelectedRenderer()->name, c.renderer) << c.file;
        EXPECT_EQ(TuneName, c.tune) << c.file;
        EXPECT_EQ(DebugFile != nullptr, c.logging) << c.file;
        // Closes the log so the next case starts with logging off.
        DebugFile.reset();
    }
}

TEST_F(Settings, ZeroBytesEndLines) {
    // The length 19 includes the literal's final zero byte. The zero bytes split the text into
    // lines, so the second TUNE line is the last one read.
    WriteFile("Ostinade.ini", std::string("TUNE=a\0TUNE=b\0junk", 19));
    ReadSettingsPass1();
    EXPECT_EQ(TuneName, "b");
}

TEST_F(Settings, MissingFileKeepsEveryDefault) {
    ReadSettingsPass1();
    ReadSettingsPass2();
    EXPECT_STREQ(SelectedRenderer()->name, "window surface");
    EXPECT_EQ(TuneName, "Temp");
    EXPECT_EQ(DebugFile, nullptr);
    EXPECT_EQ(AdditivePath, "");
    EXPECT_EQ(ChordCount, 0);
}

TEST_F(Settings, SecondPassKeepsTheFirst63ChordsInFileOrder) {
    std::string file = "ADDITIVE = art/Picture One.png \n";
    for (int i = 0; i < 70; ++i) file += "CHORD=c" + std::to_string(i) + "\n";
    WriteFile("Ostinade.ini", file);
    ReadSettingsPass2();
    EXPECT_EQ(AdditivePath, "art/Picture One.png");
    // Only the first 63 CHORD lines are kept; slot 63 stays empty and later lines are dropped.
    ASSERT_EQ(ChordCount, 63);
    EXPECT_EQ(ChordList[0], "c0");
    EXPECT_EQ(ChordList[62], "c62");
    EXPECT_EQ(ChordList[63], "");
}

TEST_F(Settings, PassesReadOnlyTheirOwnKeys) {
    WriteFile("Ostinade.ini", "TUNE=x\nCHORD=qq\nADDITIVE=a.png\n");
    ReadSettingsPass1();
    EXPECT_EQ(ChordCount, 0);
    EXPECT_EQ(AdditivePath, "");
    TuneName = "kept";
    ReadSettingsPass2();
    EXPECT_EQ(TuneName, "kept");
    EXPECT_EQ(ChordCount, 1);
}

TEST_F(Settings, LogShowsOnlyMessagesAfterTheDebugLine) {
    // The OPENGL line before DEBUG logs nothing. Only the directx7 line after it appears, as an
    // eight-wide number, ":>" and the message, ended by CRLF.
    WriteFile("Ostinade.ini", "GRAPHICS ENGINE=OPENGL\nDEBUG=1\nGRAPHICS ENGINE=directx7\n");
    ReadSettingsPass1();
    EXPECT_EQ(LoggedText(), "       0 :> DX7 Driver\r\n");
}

TEST_F(Settings, SecondDebugLineStartsTheLogAfresh) {
    // The second DEBUG line opens the log again from empty, so only the last GL Driver line
    // remains.
    WriteFile("Ostinade.ini", "DEBUG=1\nGRAPHICS ENGINE=OPENGL\nDEBUG=1\nGRAPHICS ENGINE=OPENGL\n");
    ReadSettingsPass1();
    EXPECT_EQ(LoggedText(), "       0 :> GL Driver\r\n");
}

TEST_F(Settings, UnwritableLogLeavesLoggingOff) {
    std::filesystem::create_directory("debug.txt");  // a folder cannot be opened as the log
    WriteFile("Ostinade.ini", "DEBUG=1\n");
    ReadSettingsPass1();
    EXPECT_EQ(DebugFile, nullptr);
    // With logging off, LogMessage writes nothing and returns 0.
    EXPECT_EQ(LogMessage("dropped"), 0);
}

TEST_F(Settings, HostileFilesAreReadWithoutHarm) {
    std::string binary;
    // Every byte value appears, repeating across 4096 bytes, along with files of carriage returns
    // only and of zero bytes only.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) & 0xFF);
    for (const std::string& file : {binary, std::string("\r\r\r\r"), std::string(1000, '\0')}) {
        ResetProgramState();
        WriteFile("Ostinade.ini", file);
        ReadSettingsPass1();
        ReadSettingsPass2();
        EXPECT_LE(ChordCount, 63);
    }
    ResetProgramState();
    // A 10 MiB value is read whole, and the CHORD line after it is still found.
    WriteFile("Ostinade.ini", "TUNE=" + std::string(10 * 1024 * 1024, 'x') + "\nCHORD=qq\n");
    ReadSettingsPass1();
    ReadSettingsPass2();
    EXPECT_EQ(TuneName.size(), 10u * 1024 * 1024);
    EXPECT_EQ(ChordCount, 1);
}

}  // namespace
