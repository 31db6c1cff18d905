// What a save does with the file it replaces: names up to the file system's limit, saves killed
// half-way, targets that are no files, owners, hard links, and a folder that takes no new file.
// Every save leaves the song folder holding the songs and nothing else.
//
// Some cases need another user or a system without unnamed files; they run in a child process
// that becomes nobody, or hides /proc in a mount namespace of its own, and hands its result
// back through a pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app/commands.h"
#include "app/keyboard.h"
#include "app/song_image.h"
#include "app/state.h"
#include "support/busy_song.h"
#include "support/fresh_program.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;
constexpr size_t LONGEST_FILE_NAME = 255;  // bytes, on the file systems Linux mounts
constexpr size_t PNG_EXTENSION_BYTES = 4;
constexpr int KILLS = 24;
constexpr int KILL_DELAY_STEP_MICROS = 3000;
constexpr int KILL_DELAY_STEPS = 12;  // kills land all over a save of a busy song
const char* const TEMPORARY_PREFIX = ".ostinade.tmp-";

enum class Child { SELF, NOBODY, WITHOUT_UNNAMED_FILES };

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Turns the process into what the case needs; false when it cannot be had here.
bool Become(Child child) {
    switch (child) {
        case Child::SELF:
            return true;
        case Child::NOBODY:
            return ::setgroups(0, nullptr) == 0 && ::setgid(NOGROUP) == 0 && ::setuid(NOBODY) == 0;
        case Child::WITHOUT_UNNAMED_FILES:
            // Without /proc an unnamed file cannot be given a name.
            return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", "/proc", "tmpfs", 0, nullptr) == 0 && ::access("/proc/self/fd", F_OK) != 0;
    }
    return false;
}

void WriteAll(int fd, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const ssize_t wrote = ::write(fd, text.data() + at, text.size() - at);
        if (wrote <= 0) return;
        at += static_cast<size_t>(wrote);
    }
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    return text;
}

// The text work gives, as the child gives it; nothing when the child could not be had.
std::optional<std::string> InChild(Child child, const std::function<std::string()>& work) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return std::nullopt;
    const pid_t process = ::fork();
    if (process == 0) {
        ::close(pipeEnds[0]);
        if (!Become(child)) ::_exit(1);
        WriteAll(pipeEnds[1], work());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    const std::string text = process > 0 ? ReadAll(pipeEnds[0]) : std::string();
    ::close(pipeEnds[0]);
    int status = 0;
    if (process < 0 || ::waitpid(process, &status, 0) != process || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// A process id that ran and is gone.
pid_t EndedProcess() {
    const pid_t process = ::fork();
    if (process == 0) ::_exit(0);
    ::waitpid(process, nullptr, 0);
    return process;
}

class SaveTargetTest : public FreshProgram {
protected:
    // The notifications of one Ctrl+S of the song named name.
    static std::string CtrlS(const std::string& name) {
        TuneName = name;
        HeadlessKeyDown(VK_LCONTROL);
        HeadlessTapKey('S');
        HandleEditKeys();  // samples Ctrl
        HandleFileCommands();
        HeadlessKeyUp(VK_LCONTROL);
        std::string shown;
        for (const std::string& text : HeadlessNotifications()) shown += text + "\n";
        return shown;
    }
    static std::string SavedBytes(uint32_t seed) {
        FillBusySong(seed);
        EXPECT_EQ(SaveSong("reference"), 1);
        const std::string bytes = ReadFile("tunes/reference.png");
        fs::remove("tunes/reference.png");
        return bytes;
    }
};

TEST_F(SaveTargetTest, NamesUpToTheFileSystemsLimitSave) {
    const std::string expected = SavedBytes(1);
    for (size_t fileBytes = LONGEST_FILE_NAME - 13; fileBytes <= LONGEST_FILE_NAME; ++fileBytes) {
        const std::string name(fileBytes - PNG_EXTENSION_BYTES, 'n');
        SCOPED_TRACE(fileBytes);
        ASSERT_EQ(SaveSong(name), 1);
        EXPECT_EQ(ReadFile("tunes/" + name + ".png"), expected);
        EXPECT_EQ(Entries("tunes"), std::set<std::string>{name + ".png"});
        ASSERT_EQ(SaveSong(name), 1) << "replacing the file";
        EXPECT_EQ(Entries("tunes"), std::set<std::string>{name + ".png"});
        fs::remove("tunes/" + name + ".png");
    }
    EXPECT_EQ(SaveSong(std::string(LONGEST_FILE_NAME - PNG_EXTENSION_BYTES + 1, 'n')), 0);
    EXPECT_EQ(Entries("tunes"), std::set<std::string>{});
}

// A save killed at any point leaves the song it replaces whole; what a kill leaves of the new
// file is gone by the end of the next save. Without unnamed files the temporary file has a name
// from the start, so the kills leave such files behind for that save to remove.
TEST_F(SaveTargetTest, KilledSavesLeaveNoTemporaryFiles) {
    const std::string older = SavedBytes(2);
    const std::string newer = SavedBytes(3);
    for (const Child way : {Child::SELF, Child::WITHOUT_UNNAMED_FILES}) {
        SCOPED_TRACE(way == Child::SELF ? "unnamed files" : "named files");
        FillBusySong(2);
        ASSERT_EQ(SaveSong("Busy"), 1);
        FillBusySong(3);
        int killed = 0;
        for (int kill = 0; kill < KILLS; ++kill) {
            int started[2];
            ASSERT_EQ(::pipe(started), 0);
            const pid_t saver = ::fork();
            ASSERT_GE(saver, 0);
            if (saver == 0) {
                if (!Become(way)) ::_exit(1);
                for (;;) {
                    WriteAll(started[1], "s");
                    SaveSong("Busy");
                }
            }
            ::close(started[1]);
            char mark;
            const bool saving = ::read(started[0], &mark, 1) == 1;
            ::close(started[0]);
            if (saving) ::usleep(static_cast<useconds_t>(kill % KILL_DELAY_STEPS * KILL_DELAY_STEP_MICROS));
            ::kill(saver, SIGKILL);
            int status = 0;
            ::waitpid(saver, &status, 0);
            if (!saving) break;  // the child could not become what the case needs
            ++killed;
            const std::string song = ReadFile("tunes/Busy.png");
            ASSERT_TRUE(song == older || song == newer) << "a kill left a broken song";
        }
        if (killed == 0) {
            std::cout << "[ SKIPPED  ] a system without unnamed files needs root here\n";
            continue;
        }

        ASSERT_EQ(SaveSong("Busy"), 1);

        EXPECT_EQ(Entries("tunes"), std::set<std::string>{"Busy.png"});
        EXPECT_EQ(ReadFile("tunes/Busy.png"), newer);
    }
}

TEST_F(SaveTargetTest, SavesWithoutUnnamedFilesLeaveOnlyTheSong) {
    const std::string expected = SavedBytes(4);
    const auto saved = InChild(Child::WITHOUT_UNNAMED_FILES,
                               [] { return std::to_string(SaveSong("Named")) + std::to_string(SaveSong("Named")); });
    if (!saved) GTEST_SKIP() << "hiding /proc needs root and mount namespaces";
    EXPECT_EQ(*saved, "11");
    EXPECT_EQ(ReadFile("tunes/Named.png"), expected);
    EXPECT_EQ(Entries("tunes"), std::set<std::string>{"Named.png"});
}

// Only the temporary files of processes that are gone are removed: not those of a save still
// running, nor files of any other name.
TEST_F(SaveTargetTest, LeftoversOfEndedSavesAreRemoved) {
    const std::string ended = TEMPORARY_PREFIX + std::to_string(EndedProcess());
    const std::string running = TEMPORARY_PREFIX + std::to_string(::getppid());
    const std::string others[] = {running, TEMPORARY_PREFIX + std::string("12x"), "Song.png.tmp-1", "Keep" + ended};
    WriteFile("tunes/" + ended, "left by a killed save");
    for (const std::string& name : others) WriteFile("tunes/" + name, "not ours to remove");
    FillBusySong(5);

    ASSERT_EQ(SaveSong("Song"), 1);

    std::set<std::string> expected(std::begin(others), std::end(others));
    expected.insert("Song.png");
    EXPECT_EQ(Entries("tunes"), expected);
}

struct NodeCase {
    const char* what;
    const char* song;                              // the song's name, as a file in tunes/
    std::function<bool(const std::string&)> make;  // makes the node at the song's file; false when it cannot be had
    mode_t type;                                   // of the file behind the song's path
    const char* reason;                            // the message's reason
};

// A song whose file is a FIFO, a device or a folder, directly or through a link, is refused
// with the message; the node stays as it was.
TEST_F(SaveTargetTest, TargetsThatAreNoRegularFilesAreRefused) {
    const auto fifo = [](const std::string& at) { return ::mkfifo(at.c_str(), 0644) == 0; };
    const auto linkedFifo = [](const std::string& at) {
        fs::create_symlink("Pipe", at);
        return ::mkfifo("tunes/Pipe", 0644) == 0;
    };
    // The superuser would replace the real /dev/null if the save went wrong, so it gets a node
    // of its own.
    const auto linkedNull = [](const std::string& at) {
        if (::geteuid() != 0) {
            fs::create_symlink("/dev/null", at);
            return true;
        }
        fs::create_symlink("../null", at);
        return ::mknod("null", S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    };
    const auto folder = [](const std::string& at) { return fs::create_directory(at); };
    const NodeCase cases[] = {
        {"a FIFO", "Fifo", fifo, S_IFIFO, "it is not a regular file"},
        {"a link to a FIFO", "LinkedFifo", linkedFifo, S_IFIFO, "it is not a regular file"},
        {"a link to /dev/null", "LinkedNull", linkedNull, S_IFCHR, "it is not a regular file"},
        {"a folder", "Folder", folder, S_IFDIR, "it is a folder"},
    };
    FillBusySong(6);
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessReset();
        const std::string file = std::string("tunes/") + c.song + ".png";
        if (!c.make(file)) {
            std::cout << "[ SKIPPED  ] " << c.what << ": cannot be made here\n";
            continue;
        }
        const std::set<std::string> before = Entries("tunes");

        EXPECT_EQ(CtrlS(c.song), "Could not save " + file + ": " + c.reason + "\n");

        struct stat info;
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.type);
        EXPECT_EQ(Entries("tunes"), before);
    }
}

TEST_F(SaveTargetTest, ReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another user";
    FillBusySong(7);
    ASSERT_EQ(SaveSong("Theirs"), 1);
    ASSERT_EQ(::chown("tunes/Theirs.png", NOBODY, NOGROUP), 0);
    ASSERT_EQ(::chmod("tunes/Theirs.png", 0640), 0);
    const std::string expected = SavedBytes(8);

    ASSERT_EQ(SaveSong("Theirs"), 1);

    struct stat info;
    ASSERT_EQ(::stat("tunes/Theirs.png", &info), 0);
    EXPECT_EQ(info.st_uid, NOBODY);
    EXPECT_EQ(info.st_gid, NOGROUP);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile("tunes/Theirs.png"), expected);
}

// The new file takes the name; another name of the old file keeps what it held.
TEST_F(SaveTargetTest, HardLinkKeepsTheOldContents) {
    const std::string older = SavedBytes(9);
    const std::string newer = SavedBytes(10);
    FillBusySong(9);
    ASSERT_EQ(SaveSong("Linked"), 1);
    fs::create_hard_link("tunes/Linked.png", "tunes/Other.png");
    FillBusySong(10);

    ASSERT_EQ(SaveSong("Linked"), 1);

    EXPECT_EQ(ReadFile("tunes/Linked.png"), newer);
    EXPECT_EQ(ReadFile("tunes/Other.png"), older);
}

// A writable song in a folder that takes no new file: the save is refused (writing in place
// could lose the song on a full disk) and the message says why. The superuser may write into
// any folder, so then the save runs as nobody, who owns the song but not the folder.
TEST_F(SaveTargetTest, FolderThatTakesNoNewFileIsNamedInTheMessage) {
    FillBusySong(11);
    ASSERT_EQ(SaveSong("Temp"), 1);
    const std::string before = ReadFile("tunes/Temp.png");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        fs::permissions(folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
        ASSERT_EQ(::chown("tunes/Temp.png", NOBODY, NOGROUP), 0);
    }
    fs::permissions("tunes", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    if (!asRoot && ::access("tunes", W_OK) == 0) GTEST_SKIP() << "the folder stays writable for this user";
    FillBusySong(12);

    const auto shown = InChild(asRoot ? Child::NOBODY : Child::SELF, [] {
        if (::access("tunes/Temp.png", W_OK) != 0) return std::string("the song is not writable");
        return CtrlS("Temp");
    });

    fs::permissions("tunes", fs::perms::owner_all);
    if (!shown) GTEST_SKIP() << "no unprivileged user to save as";
    EXPECT_EQ(*shown, "Could not save tunes/Temp.png: the folder cannot be written\n");
    EXPECT_EQ(ReadFile("tunes/Temp.png"), before);
    EXPECT_EQ(Entries("tunes"), std::set<std::string>{"Temp.png"});
}

}  // namespace
