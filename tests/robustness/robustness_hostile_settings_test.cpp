// Settings files and debug logs that could stall the start: a settings file of sixteen
// megabytes of zero bytes (each one ends an empty line), and a debug.txt that is a FIFO or a
// device rather than a file. Start-up reaches the frame loop; the log is written only to a
// regular file, a linked one included. Each start runs under a hang check.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/debug_log.h"
#include "app/program.h"
#include "app/state.h"
#include "support/fresh_program.h"
#include "support/hang_check.h"

namespace {

namespace fs = std::filesystem;
using hang_check::Outcome;

const char* const SETTINGS = "Ostinade.ini";
const char* const LOG = "debug.txt";
constexpr size_t SIXTEEN_MEGABYTES = 16u << 20;
constexpr int FRAMES = 10;

class HostileSettingsTest : public FreshProgram {
protected:
    // Start-up and a few frames in a child process; true when the log opened and took a line.
    static Outcome StartAndLog() {
        return hang_check::RunInChild([] {
            StartUp();
            for (int frame = 0; frame < FRAMES; ++frame)
                if (RunFrame() != 0) return false;
            LogMessage("after start-up");
            return DebugFile != nullptr;
        });
    }
};

// Zero bytes and line feeds each end an empty line; the line after them still counts.
TEST_F(HostileSettingsTest, SixteenMegabytesOfEndMarksStartTheProgram) {
    for (const char mark : {'\0', '\n'}) {
        SCOPED_TRACE(mark == '\0' ? "zero bytes" : "line feeds");
        WriteFile(SETTINGS, std::string(SIXTEEN_MEGABYTES, mark) + "TUNE=After\r\n");
        const Outcome outcome = hang_check::RunInChild([] {
            StartUp();
            return TuneName == "After" && RunFrame() == 0;
        });
        EXPECT_EQ(outcome, Outcome::TRUE) << hang_check::Name(outcome);
    }
}

// No reader ever opens the FIFO: a log that waited for one would wait forever.
TEST_F(HostileSettingsTest, FifoAsTheDebugLogGivesNoLog) {
    WriteFile(SETTINGS, "DEBUG=1\r\nTUNE=Song\r\n");
    ASSERT_EQ(::mkfifo(LOG, 0644), 0);
    const Outcome outcome = StartAndLog();
    EXPECT_EQ(outcome, Outcome::FALSE) << hang_check::Name(outcome);
    struct stat info;
    ASSERT_EQ(::lstat(LOG, &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A FIFO that a reader holds open would accept the log; it is no file all the same.
TEST_F(HostileSettingsTest, FifoWithAReaderAsTheDebugLogGivesNoLog) {
    WriteFile(SETTINGS, "DEBUG=1\r\n");
    ASSERT_EQ(::mkfifo(LOG, 0644), 0);
    const int reader = ::open(LOG, O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Outcome outcome = StartAndLog();
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "a line reached the FIFO";
    ::close(reader);
    EXPECT_EQ(outcome, Outcome::FALSE) << hang_check::Name(outcome);
}

TEST_F(HostileSettingsTest, DeviceAsTheDebugLogGivesNoLog) {
    WriteFile(SETTINGS, "DEBUG=1\r\n");
    fs::create_symlink("/dev/null", LOG);
    const Outcome outcome = StartAndLog();
    EXPECT_EQ(outcome, Outcome::FALSE) << hang_check::Name(outcome);
}

// A link to a regular file is the user's choice of where the log goes: it is written there.
TEST_F(HostileSettingsTest, LinkToARegularFileTakesTheLog) {
    WriteFile(SETTINGS, "DEBUG=1\r\n");
    fs::create_directory("logs");
    WriteFile("logs/today.txt", "old lines\r\n");
    fs::create_symlink("logs/today.txt", LOG);
    const Outcome outcome = StartAndLog();
    ASSERT_EQ(outcome, Outcome::TRUE) << hang_check::Name(outcome);
    EXPECT_TRUE(fs::is_symlink(LOG));
    const std::string lines = ReadFile("logs/today.txt");
    EXPECT_EQ(lines.find("old lines"), std::string::npos);
    EXPECT_NE(lines.find(" :> after start-up\r\n"), std::string::npos) << lines;
}

}  // namespace
