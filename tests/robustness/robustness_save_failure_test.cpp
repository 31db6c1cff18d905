// Saving where it cannot succeed: no song folder, a read-only one, a full disk, a folder where
// the file should go. SaveSong says 0, the song file that was there stays byte for byte, no
// half-written file is left behind, and the program goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/song_image.h"
#include "app/state.h"
#include "support/busy_song.h"
#include "support/fresh_program.h"

namespace {

namespace fs = std::filesystem;

const char* const SONG_FOLDER = "tunes";
const char* const SONG_FILE = "tunes/Temp.png";
const char* const TINY_DISK = "size=64k";  // room for a sparse song, not for a full one
const char* const ROOMY_DISK = "size=4m";
constexpr size_t FILL_STEP = 4096;
constexpr int FRAMES = 10;

// A song with notes in a few cells: its image compresses to a few kilobytes.
void FillSparseSong() {
    SongData.fill(0);
    for (int row = 0; row < ROW_COUNT; row += 4) SongData[CellStart(0, 2, row)] = 13 + row % 12;
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class SaveFailureTest : public FreshProgram {
protected:
    void TearDown() override {
        if (mounted_) umount2((folder() / SONG_FOLDER).c_str(), MNT_DETACH);
        FreshProgram::TearDown();
    }

    // A small memory disk of its own over tunes/, when the test may mount one (root).
    bool MountSongDisk(const char* options) {
        if (::mount("tmpfs", SONG_FOLDER, "tmpfs", 0, options) != 0) return false;
        mounted_ = true;
        return true;
    }

    bool RemountSongDiskReadOnly() {
        return ::mount("tmpfs", SONG_FOLDER, "tmpfs", MS_REMOUNT | MS_RDONLY, ROOMY_DISK) == 0;
    }

    static void RunFrames() {
        for (int frame = 0; frame < FRAMES; ++frame) ASSERT_EQ(RunFrame(), 0);
    }

private:
    bool mounted_ = false;
};

TEST_F(SaveFailureTest, MissingSongFolderFailsAndCreatesNothing) {
    fs::remove_all(SONG_FOLDER);
    const std::set<std::string> before = Entries(".");
    FillBusySong();

    EXPECT_EQ(SaveSong("Temp"), 0);

    EXPECT_EQ(FileErrorText(LastFileError()), "the file or its folder does not exist");
    EXPECT_FALSE(fs::exists(SONG_FOLDER));
    EXPECT_EQ(Entries("."), before);
    StartUp();
    RunFrames();
}

// Names the folder cannot take: a subfolder that does not exist, and a folder standing where
// the song file would go.
TEST_F(SaveFailureTest, UnwritableSongPathsFailAndLeaveTheFolderAsItWas) {
    fs::create_directory("tunes/Folder.png");
    const std::set<std::string> before = Entries(SONG_FOLDER);
    FillBusySong();

    EXPECT_EQ(SaveSong("missing/sub/Song"), 0);
    EXPECT_EQ(FileErrorText(LastFileError()), "the file or its folder does not exist");
    EXPECT_EQ(SaveSong("Folder"), 0);
    EXPECT_EQ(FileErrorText(LastFileError()), "it is a folder");

    EXPECT_TRUE(fs::is_directory("tunes/Folder.png"));
    EXPECT_EQ(Entries(SONG_FOLDER), before);
}

TEST_F(SaveFailureTest, ReadOnlySongFolderKeepsThePreviousFile) {
    const bool asRoot = ::geteuid() == 0;
    if (asRoot && !MountSongDisk(ROOMY_DISK)) GTEST_SKIP() << "cannot mount a disk here: " << std::strerror(errno);
    FillSparseSong();
    ASSERT_EQ(SaveSong("Temp"), 1);
    const std::string previous = ReadFile(SONG_FILE);
    if (asRoot) {
        ASSERT_TRUE(RemountSongDiskReadOnly()) << std::strerror(errno);
    } else {
        fs::permissions(SONG_FOLDER, fs::perms::owner_read | fs::perms::owner_exec);
        if (::access(SONG_FOLDER, W_OK) == 0) GTEST_SKIP() << "the folder stays writable for this user";
    }
    FillBusySong();

    EXPECT_EQ(SaveSong("Temp"), 0);

    EXPECT_EQ(FileErrorText(LastFileError()), asRoot ? "the file system is read-only" : "the folder cannot be written");
    EXPECT_EQ(ReadFile(SONG_FILE), previous);
    EXPECT_EQ(Entries(SONG_FOLDER), std::set<std::string>{"Temp.png"});
    if (!asRoot) fs::permissions(SONG_FOLDER, fs::perms::owner_all);
}

// The disk fills up in the middle of the save: the earlier song stays whole and loads, no part
// of the new one is left, and once there is room again the same save succeeds.
TEST_F(SaveFailureTest, FullDiskKeepsThePreviousFileWhole) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    if (!MountSongDisk(TINY_DISK)) GTEST_SKIP() << "cannot mount a disk here: " << std::strerror(errno);
    FillSparseSong();
    ASSERT_EQ(SaveSong("Temp"), 1);
    const std::string previous = ReadFile(SONG_FILE);
    const auto sparseSong = SongData;
    {
        FILE* filler = std::fopen("tunes/filler", "wb");
        ASSERT_NE(filler, nullptr);
        const std::vector<char> block(FILL_STEP, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {}
        std::fclose(filler);
    }
    FillBusySong();

    EXPECT_EQ(SaveSong("Temp"), 0);

    EXPECT_EQ(FileErrorText(LastFileError()), "the disk is full");
    EXPECT_EQ(ReadFile(SONG_FILE), previous);
    EXPECT_EQ(Entries(SONG_FOLDER), (std::set<std::string>{"Temp.png", "filler"}));
    LoadSong("Temp");
    EXPECT_TRUE(SongData == sparseSong);

    fs::remove("tunes/filler");
    SongData = sparseSong;
    SongData[CellStart(1, 0, 0)] = 13;
    const auto editedSong = SongData;
    ASSERT_EQ(SaveSong("Temp"), 1);
    SongData.fill(0);
    LoadSong("Temp");
    EXPECT_TRUE(SongData == editedSong);
}

// A link loop says so; a write that succeeds leaves no error behind.
TEST_F(SaveFailureTest, LinkLoopsSayWhy) {
    fs::create_symlink("Loop2.png", "tunes/Loop1.png");
    fs::create_symlink("Loop1.png", "tunes/Loop2.png");
    FillSparseSong();
    EXPECT_EQ(SaveSong("Loop1"), 0);
    EXPECT_EQ(FileErrorText(LastFileError()), "its symbolic links go round in a loop");
    ASSERT_EQ(SaveSong("Kept"), 1);
    EXPECT_EQ(LastFileError(), 0);
}

// Flags of a file's inode (chattr): the superuser may write any file but an immutable one.
bool SetImmutable(const char* path, bool immutable) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    set = set && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return set;
}

TEST_F(SaveFailureTest, ReadOnlySongFilesSayWhy) {
    FillSparseSong();
    ASSERT_EQ(SaveSong("Kept"), 1);
    const std::string previous = ReadFile("tunes/Kept.png");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        if (!SetImmutable("tunes/Kept.png", true)) GTEST_SKIP() << "no immutable files here: " << std::strerror(errno);
    } else {
        fs::permissions("tunes/Kept.png", fs::perms::owner_read);
    }
    FillBusySong();
    EXPECT_EQ(SaveSong("Kept"), 0);
    EXPECT_EQ(FileErrorText(LastFileError()), "the file is read-only");
    if (asRoot) SetImmutable("tunes/Kept.png", false);
    EXPECT_EQ(ReadFile("tunes/Kept.png"), previous);
}

}  // namespace
