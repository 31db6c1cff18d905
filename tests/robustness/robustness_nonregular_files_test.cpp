// Files that are no files: a FIFO where the start song, a sample or the artwork should be, and
// links to /dev/zero and /dev/null in place of the settings. Every reader refuses them at once,
// as it refuses a missing file, and a link to a real file reads like the file.
//
// Each FIFO has a writer of its own, a thread that waits to hand the FIFO its bytes: a reader
// that waited for a writer gets them and shows it took the FIFO for a file, instead of holding
// the test forever.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "app/instruments.h"
#include "app/program.h"
#include "app/song_image.h"
#include "app/state.h"
#include "support/fresh_program.h"
#include "support/wav_bytes.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t PIPE_CAPACITY = 64 * 1024;  // a FIFO takes this much without a reader draining it
constexpr int FRAMES = 10;
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;
constexpr uint32_t ARTWORK_COLOUR = 0xFF123456u;

// A FIFO at path whose writer hands it the bytes once a reader opens it.
class FifoWithWriter {
public:
    FifoWithWriter(const std::string& path, std::string bytes) : path_(path), bytes_(std::move(bytes)) {
        EXPECT_LT(bytes_.size(), PIPE_CAPACITY) << "the writer would wait for the reader to drain it";
        made_ = ::mkfifo(path_.c_str(), 0644) == 0;
        EXPECT_TRUE(made_) << path_;
        if (made_) writer_ = std::thread([this] { Write(); });
    }
    // A reader of our own wakes a writer still waiting, so the thread always ends.
    ~FifoWithWriter() {
        if (!made_) return;
        const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        writer_.join();
        if (reader >= 0) ::close(reader);
    }

private:
    void Write() {
        // A reader that has already gone makes the write fail instead of killing the test.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const int fd = ::open(path_.c_str(), O_WRONLY);
        if (fd < 0) return;
        [[maybe_unused]] const ssize_t written = ::write(fd, bytes_.data(), bytes_.size());
        ::close(fd);
    }

    std::string path_, bytes_;
    bool made_ = false;
    std::thread writer_;
};

// A 16-bit mono sine of 200 frames at 22050 Hz.
std::string PlayableWav() {
    constexpr int FRAMES_OF_SOUND = 200;
    std::string data;
    for (int frame = 0; frame < FRAMES_OF_SOUND; ++frame)
        PutLittle(data, static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(frame * 0.2))), 2);
    WavFormat format;
    format.rate = 22050;
    return WavFileBytes(format, data);
}

class SpecialFileTest : public FreshProgram {
protected:
    // The bytes of a picture written by the program itself, one colour all over.
    std::string PictureBytes(int width, int height, uint32_t argb) {
        auto pixmap = TPixmap::Create(width, height, TPixmap::FORMAT_RGBA8888, 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) TPixmap::WritePixel(pixmap.get(), x, y, argb);
        EXPECT_EQ(WritePngPixmap(pixmap.get(), "picture-bytes.png", 5), 1);
        const std::string bytes = ReadFile("picture-bytes.png");
        fs::remove("picture-bytes.png");
        return bytes;
    }
    // The bytes of a saved song with a few notes; SongData is left empty.
    std::string SongBytes() {
        for (int row = 0; row < ROW_COUNT; row += 4) SongData[CellStart(0, 2, row)] = 13;
        EXPECT_EQ(SaveSong("song-bytes"), 1);
        SongData.fill(0);
        const std::string bytes = ReadFile("tunes/song-bytes.png");
        fs::remove("tunes/song-bytes.png");
        return bytes;
    }
    static void Link(const std::string& target, const std::string& link) { fs::create_symlink(target, link); }
};

TEST_F(SpecialFileTest, TextReaderOpensOnlyRegularFiles) {
    const FifoWithWriter fifo("fifo.ini", "TUNE=Fifo\r\n");
    Link("/dev/zero", "zero.ini");
    Link("/dev/null", "null.ini");
    for (const char* path : {"fifo.ini", "zero.ini", "null.ini", "tunes"})
        EXPECT_EQ(OpenReadStream(path), nullptr) << path;

    WriteFile("tunes/settings.txt", "TUNE=Linked\r\n");
    Link("tunes/settings.txt", "linked.ini");
    auto stream = OpenReadStream("linked.ini");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(TStream::ReadLine(stream.get()), "TUNE=Linked");
    EXPECT_EQ(TIO::Eof(stream.get()), 1);
}

TEST_F(SpecialFileTest, PictureReaderOpensOnlyRegularFiles) {
    const std::string picture = PictureBytes(3, 2, ARTWORK_COLOUR);
    const FifoWithWriter fifo("fifo.png", picture);
    Link("/dev/zero", "zero.png");
    Link("/dev/null", "null.png");
    for (const char* path : {"fifo.png", "zero.png", "null.png"}) EXPECT_EQ(ReadPngPixmap(path), nullptr) << path;

    WriteFile("tunes/real.png", picture);
    Link("tunes/real.png", "linked.png");
    auto pixmap = ReadPngPixmap("linked.png");
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(pixmap->width, 3);
    EXPECT_EQ(TPixmap::ReadPixel(pixmap.get(), 2, 1), ARTWORK_COLOUR);
}

TEST_F(SpecialFileTest, SampleReaderOpensOnlyRegularFiles) {
    const FifoWithWriter fifo("inst/fifo.wav", PlayableWav());
    Link("/dev/zero", "inst/zero.wav");
    for (const char* path : {"inst/fifo.wav", "inst/zero.wav"})
        EXPECT_EQ(TSound::Load(path, TSound::FLAG_ONCE), nullptr) << path;

    WriteFile("inst/real.wav", PlayableWav());
    Link("real.wav", "inst/linked.wav");
    auto sound = TSound::Load("inst/linked.wav", TSound::FLAG_LOOP);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->looping);
}

// A FIFO as the start song and as a drum hit: start-up goes on with an empty song and an empty
// slot, a linked lead loads, and the program runs.
TEST_F(SpecialFileTest, StartUpPassesOverFifosAsTheSongAndASample) {
    const FifoWithWriter song("tunes/Temp.png", SongBytes());
    const FifoWithWriter hit("inst/d1-1.wav", PlayableWav());
    WriteFile("lead.wav", PlayableWav());
    Link("../lead.wav", "inst/lead1.wav");

    StartUp();

    for (int index = 0; index < SONG_SIZE; ++index) ASSERT_EQ(SongData[index], 0) << index;
    EXPECT_EQ(SampleBank[DrumSlot(1, 1)], nullptr);
    EXPECT_NE(SampleBank[MelodicSlot(2, 1)], nullptr);
    for (int frame = 0; frame < FRAMES; ++frame) ASSERT_EQ(RunFrame(), 0);
}

// A FIFO named as the artwork: the song is saved without it.
TEST_F(SpecialFileTest, SaveIgnoresAFifoAsTheArtwork) {
    const FifoWithWriter artwork("art.png", PictureBytes(512, 512, ARTWORK_COLOUR));
    AdditivePath = "art.png";

    ASSERT_EQ(SaveSong("Plain"), 1);

    auto saved = ReadPngPixmap("tunes/Plain.png");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(TPixmap::ReadPixel(saved.get(), 0, 0), OPAQUE_BLACK);
    EXPECT_EQ(TPixmap::ReadPixel(saved.get(), 511, 511), OPAQUE_BLACK);
}

}  // namespace
