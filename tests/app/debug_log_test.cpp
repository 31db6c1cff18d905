/*
 * Checks the debug log: once opened, each message becomes a line in debug.txt holding the whole
 * seconds since StartTime right-aligned in eight columns, then " :> ", the text and CRLF; while it
 * is closed, a message returns 0 and writes nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/debug_log.h"
#include "app/log_lines.h"
#include "app/state.h"
#include "support/fresh_program.h"

namespace {

using DebugLog = FreshProgram;

TEST_F(DebugLog, LineCarriesWholeSecondsRightAligned) {
    HeadlessSetClock(1000);
    StartTime = ClockMillis();
    OpenDebugLog();
    LogMessage("first");
    // 3900 ms after the start is shown as 3 seconds, truncated, not rounded to 4.
    HeadlessAdvanceClock(3900);
    LogMessage("at 3.9");
    HeadlessSetClock(1000 + 125000);
    LogMessage("at 125");
    EXPECT_EQ(LoggedText(), "       0 :> first\r\n       3 :> at 3.9\r\n     125 :> at 125\r\n");
}

TEST_F(DebugLog, IsQuietWhenOff) {
    EXPECT_EQ(LogMessage("nothing"), 0);
    EXPECT_FALSE(std::filesystem::exists("debug.txt"));
}

TEST_F(DebugLog, ReadsTheClockOnlyForALineItWrites) {
    const int before = HeadlessClockReads();
    LogMessage("off");
    EXPECT_EQ(HeadlessClockReads(), before);
    OpenDebugLog();
    LogMessage("on");
    // Exactly one clock read per line written.
    EXPECT_EQ(HeadlessClockReads(), before + 1);
}

TEST_F(DebugLog, ClosingKeepsTheLinesAndDropsLaterMessages) {
    OpenDebugLog();
    LogMessage("kept");
    CloseDebugLog();
    EXPECT_EQ(DebugFile, nullptr);
    EXPECT_EQ(LogMessage("dropped"), 0);
    EXPECT_EQ(ReadFile("debug.txt"), "       0 :> kept\r\n");
}

TEST_F(DebugLog, ReopeningStartsTheLogAfresh) {
    OpenDebugLog();
    LogMessage("first opening");
    // A second opening truncates the file, so the first line is gone.
    OpenDebugLog();
    LogMessage("second opening");
    EXPECT_EQ(LoggedText(), "       0 :> second opening\r\n");
}

}  // namespace
