// Text streams: how lines end on reading, what WriteLine puts in the file, and Eof.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/fresh_program.h"

namespace {

// Fixture that reads a text file back through the stream calls, so each case is checked the way a
// program would read it.
class PlatformStreams : public FreshProgram {
protected:
    // Writes the contents to lines.txt, then calls ReadLine while Eof reports 0 and collects every
    // line returned. If the file does not open, the failure is recorded and an empty vector comes
    // back, so the caller's comparison fails as well.
    std::vector<std::string> ReadAllLines(const std::string& contents) {
        WriteFile("lines.txt", contents);
        auto stream = OpenReadStream("lines.txt");
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_NE(stream, nullptr);
        std::vector<std::string> lines;
        if (!stream) return lines;
        while (!TIO::Eof(stream.get())) lines.push_back(TStream::ReadLine(stream.get()));
        // The stream is closed before its destroyer runs;
        // CloseTwiceAndDestroyAfterCloseAreHarmless expects that order to be harmless.
        TIO::Close(stream.get());
        return lines;
    }
};

// One case: the raw bytes put in the file and the lines ReadLine is expected to return, in order.
struct LineCase {
    std::string contents;
    std::vector<std::string> lines;
};

// In these cases a lone CR is dropped rather than ending a line ("a\rb\rc\n" gives "abc"), and CR
// before LF vanishes. A zero byte ends a line just as LF does. A final line without a terminator
// still comes back, and a trailing LF adds no empty line: "\n" gives one empty line, not two.
// Bytes above 0x7F pass through unchanged.
TEST_F(PlatformStreams, LinesEndAtLineFeedZeroByteOrEndOfFile) {
    // Contents holding a zero byte are built with an explicit length (4 and 2), because a plain
    // literal would end at the zero.
    const LineCase cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\rc\n", {"abc"}},
        {"\r\r\n", {""}},
        {std::string("a\0b\n", 4), {"a", "b"}},
        {std::string("\0\0", 2), {"", ""}},
        {"\n\n", {"", ""}},
        {"x\n\ny", {"x", "", "y"}},
        {"\n", {""}},
        {"KEY=\xE9t\xE9\r\n", {"KEY=\xE9t\xE9"}},
    };
    // On failure the input bytes are printed, so the failing case can be identified.
    for (const LineCase& c : cases) EXPECT_EQ(ReadAllLines(c.contents), c.lines) << c.contents;
}

// An empty file reports its end before any read. A ReadLine past the end returns "" and leaves Eof
// at 1.
TEST_F(PlatformStreams, EmptyFileIsAtItsEndAtOnce) {
    WriteFile("empty.txt", "");
    auto stream = OpenReadStream("empty.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(TIO::Eof(stream.get()), 1);
    EXPECT_EQ(TStream::ReadLine(stream.get()), "");
    EXPECT_EQ(TIO::Eof(stream.get()), 1);
}

// Eof turns 1 once the final LF has been consumed, which is why ReadAllLines gets no extra empty
// line from "one\ntwo\n".
TEST_F(PlatformStreams, EofTurnsTrueRightAfterTheLastLine) {
    WriteFile("two.txt", "one\ntwo\n");
    auto stream = OpenReadStream("two.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(TIO::Eof(stream.get()), 0);
    EXPECT_EQ(TStream::ReadLine(stream.get()), "one");
    EXPECT_EQ(TIO::Eof(stream.get()), 0);
    EXPECT_EQ(TStream::ReadLine(stream.get()), "two");
    EXPECT_EQ(TIO::Eof(stream.get()), 1);
}

TEST_F(PlatformStreams, LinesLongerThanTheBufferComeWhole) {
    // 10 * 1024 * 1024 + 3 = 10485763 bytes, between a CRLF line and a last line with no
    // terminator.
    const std::string longLine(10 * 1024 * 1024 + 3, 'q');
    WriteFile("long.txt", "first\r\n" + longLine + "\r\nlast");
    auto stream = OpenReadStream("long.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(TStream::ReadLine(stream.get()), "first");
    EXPECT_EQ(TStream::ReadLine(stream.get()), longLine);
    EXPECT_EQ(TStream::ReadLine(stream.get()), "last");
    EXPECT_EQ(TIO::Eof(stream.get()), 1);
}

// WriteLine returns 1 for each line written and adds CR LF after it. The expected length of 26 is
// 17 for the first text plus 2, then 2 for the empty line, then 3 bytes plus 2. The 0xFF and zero
// bytes are written as they are.
TEST_F(PlatformStreams, WriteLineEndsEachLineWithCarriageReturnLineFeed) {
    auto stream = OpenWriteStream("out.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(TStream::WriteLine(stream.get(), "       0 :> Start"), 1);
    EXPECT_EQ(TStream::WriteLine(stream.get(), ""), 1);
    EXPECT_EQ(TStream::WriteLine(stream.get(), std::string("\xFF\0z", 3)), 1);
    TIO::Close(stream.get());
    EXPECT_EQ(ReadFile("out.txt"), std::string("       0 :> Start\r\n\r\n\xFF\0z\r\n", 26));
}

// The file is read while the stream is still open, so the line must be in the file when WriteLine
// returns.
TEST_F(PlatformStreams, WrittenLinesReachTheFileBeforeClosing) {
    auto stream = OpenWriteStream("log.txt");
    ASSERT_NE(stream, nullptr);
    TStream::WriteLine(stream.get(), "kept");
    EXPECT_EQ(ReadFile("log.txt"), "kept\r\n");
}

// Opening for writing truncates an existing file, even when nothing is written.
TEST_F(PlatformStreams, OpeningForWritingEmptiesTheFile) {
    WriteFile("old.txt", "old contents\n");
    auto stream = OpenWriteStream("old.txt");
    ASSERT_NE(stream, nullptr);
    TIO::Close(stream.get());
    EXPECT_EQ(ReadFile("old.txt"), "");
}

// After Close, a second Close does nothing, WriteLine returns 0, and Eof reports 1. Destroying the
// closed stream leaves the file as it was.
TEST_F(PlatformStreams, CloseTwiceAndDestroyAfterCloseAreHarmless) {
    auto stream = OpenWriteStream("twice.txt");
    ASSERT_NE(stream, nullptr);
    TStream::WriteLine(stream.get(), "x");
    TIO::Close(stream.get());
    TIO::Close(stream.get());
    EXPECT_EQ(TStream::WriteLine(stream.get(), "late"), 0);
    EXPECT_EQ(TIO::Eof(stream.get()), 1);
    // Destroys the stream after it was closed; the file must still hold only the line written
    // before the close.
    stream.reset();
    EXPECT_EQ(ReadFile("twice.txt"), "x\r\n");
}

// Only the end of the inner scope closes the stream. ReadFile runs after it, so the check also
// covers the destroyer's close.
TEST_F(PlatformStreams, DestroyingAStreamClosesIt) {
    {
        auto stream = OpenWriteStream("scoped.txt");
        ASSERT_NE(stream, nullptr);
        TStream::WriteLine(stream.get(), "one");
    }
    EXPECT_EQ(ReadFile("scoped.txt"), "one\r\n");
}

// Opening a folder fails both for reading and for writing. Opening for writing does not create a
// missing parent folder.
TEST_F(PlatformStreams, MissingFilesAndFoldersDoNotOpen) {
    EXPECT_EQ(OpenReadStream("missing.txt"), nullptr);
    EXPECT_EQ(OpenReadStream("tunes"), nullptr);
    EXPECT_EQ(OpenWriteStream("no-such-folder/x.txt"), nullptr);
    EXPECT_EQ(OpenWriteStream("tunes"), nullptr);
}

// Every stream call takes a null stream: ReadLine gives "", WriteLine gives 0, Eof gives 1, and
// Close does nothing.
TEST_F(PlatformStreams, NullStreamsAreAnsweredQuietly) {
    EXPECT_EQ(TStream::ReadLine(nullptr), "");
    EXPECT_EQ(TStream::WriteLine(nullptr, "x"), 0);
    EXPECT_EQ(TIO::Eof(nullptr), 1);
    TIO::Close(nullptr);
}

TEST_F(PlatformStreams, ReadingAWriteStreamAndWritingAReadStreamFail) {
    WriteFile("r.txt", "line\n");
    auto reader = OpenReadStream("r.txt");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(TStream::WriteLine(reader.get(), "x"), 0);
    auto writer = OpenWriteStream("w.txt");
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(TStream::ReadLine(writer.get()), "");
    EXPECT_EQ(ReadFile("r.txt"), "line\n");
}

// The folder is compared with std::filesystem::current_path, and its last character must not be a
// slash.
TEST_F(PlatformStreams, CurrentDirIsTheWorkingFolderWithoutTrailingSlash) {
    EXPECT_EQ(GetCurrentDir(), std::filesystem::current_path().string());
    EXPECT_NE(GetCurrentDir().back(), '/');
}

}  // namespace
