// The song loaded or written is the very file chosen in the dialog, whatever links or missing
// folders lie between; the save asks about the file it really writes; a start song that is there
// but unreadable is never replaced unasked; a failed save stops playback before its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/keyboard.h"
#include "app/program.h"
#include "app/song_image.h"
#include "app/state.h"
#include "support/fresh_program.h"
#include "support/song_cells.h"

namespace fs = std::filesystem;

namespace {

enum class Layout {
    PLAIN,        // tunes/ is a folder of its own
    LINKED,       // tunes -> store/songs, a folder one level further down
    NO_FOLDER,    // there is no tunes/
    LINK_INSIDE,  // tunes/ is a folder, tunes/up -> .. and tunes/down -> tunes/deep
};

class ChosenFile : public FreshProgram {
protected:
    static std::string Work() { return GetCurrentDir(); }

    // "<work>" stands for the working folder's absolute path.
    static std::string Expand(std::string text) {
        if (text.rfind("<work>", 0) == 0) text = Work() + text.substr(6);
        return text;
    }

    static void Lay(Layout layout) {
        fs::create_directories("store/songs/deep");
        fs::create_directories("tunes/deep");
        switch (layout) {
            case Layout::PLAIN:
                break;
            case Layout::LINKED:
                fs::remove_all("tunes");
                fs::create_directory_symlink("store/songs", "tunes");
                break;
            case Layout::NO_FOLDER:
                fs::remove_all("tunes");
                break;
            case Layout::LINK_INSIDE:
                fs::create_directory_symlink("..", "tunes/up");
                fs::create_directory_symlink("deep", "tunes/down");
                break;
        }
    }

    static void CtrlFrame(int key) {
        HeadlessKeyDown(VK_LCONTROL);
        HeadlessTapKey(key);
        HandleEditKeys();
        HandleFileCommands();
        HeadlessKeyUp(VK_LCONTROL);
    }
};

struct NameCase {
    Layout layout;
    std::string chosen;  // absolute
    std::string name;    // what SongNameOfFile gives
};

// Each name's song path must lead to the chosen file itself, not only look like it.
TEST_F(ChosenFile, NamesReachTheChosenFileThroughTheFileSystem) {
    const NameCase cases[] = {
        {Layout::PLAIN, "<work>/tunes/a.png", "a.png"},
        {Layout::PLAIN, "<work>/tunes/deep/b.png", "deep/b.png"},
        {Layout::PLAIN, "<work>/tunes/x\\y.png", "x\\y.png"},
        {Layout::PLAIN, "<work>/outside.png", "<work>/outside.png"},
        {Layout::PLAIN, "<work>/store/songs/c.png", "<work>/store/songs/c.png"},
        {Layout::LINKED, "<work>/tunes/a.png", "a.png"},
        {Layout::LINKED, "<work>/store/songs/a.png", "a.png"},
        {Layout::LINKED, "<work>/store/songs/deep/b.png", "deep/b.png"},
        {Layout::LINKED, "<work>/outside.png", "<work>/outside.png"},  // not ../outside: that is store/outside.png
        {Layout::LINKED, "<work>/store/outside.png", "<work>/store/outside.png"},
        {Layout::NO_FOLDER, "<work>/far.png", "<work>/far.png"},
        {Layout::NO_FOLDER, "<work>/store/songs/c.png", "<work>/store/songs/c.png"},
        {Layout::LINK_INSIDE, "<work>/tunes/up/d.png", "<work>/tunes/up/d.png"},
        {Layout::LINK_INSIDE, "<work>/tunes/down/e.png", "deep/e.png"},
    };
    for (const NameCase& c : cases) {
        const std::string chosen = Expand(c.chosen);
        SCOPED_TRACE(chosen + " in layout " + std::to_string(static_cast<int>(c.layout)));
        fs::remove_all("store");
        fs::remove_all("tunes");
        fs::remove("outside.png");
        fs::remove("far.png");
        Lay(c.layout);
        const std::string name = SongNameOfFile(chosen);
        EXPECT_EQ(name, Expand(c.name));
        WriteFile(chosen, "the chosen file");
        EXPECT_TRUE(fs::equivalent(SongPath(name), chosen)) << SongPath(name);
    }
}

TEST_F(ChosenFile, AnAbsoluteNameIsItsOwnSongPath) {
    EXPECT_EQ(SongPath("/some/where/far"), "/some/where/far.png");
    EXPECT_EQ(SongPath("/some/where/Far.PNG"), "/some/where/Far.PNG");
    EXPECT_EQ(SongPath("a\\b"), "tunes/a\\b.png");
}

// With tunes/ a link, the open dialog's choice in the program folder is the file read...
TEST_F(ChosenFile, LoadReadsTheChosenFileWhenTheSongFolderIsALink) {
    Lay(Layout::LINKED);
    FillSong();
    ASSERT_EQ(SaveSong(Work() + "/chosen"), 1);
    SongData.fill(0);
    ASSERT_EQ(SaveSong(Work() + "/store/chosen"), 1);  // where a lexical ../chosen would lead
    HeadlessQueueFileAnswer(Work() + "/chosen.png");
    CtrlFrame('L');
    EXPECT_TRUE(SongIsFilled());
    EXPECT_EQ(TuneName, Work() + "/chosen");
}

// ...and the save dialog's choice there is the file written, the unrelated file left alone.
TEST_F(ChosenFile, SaveAsWritesTheChosenFileWhenTheSongFolderIsALinkOrMissing) {
    for (Layout layout : {Layout::LINKED, Layout::NO_FOLDER}) {
        SCOPED_TRACE(static_cast<int>(layout));
        fs::remove_all("store");
        fs::remove_all("tunes");
        fs::remove("outside.png");
        Lay(layout);
        WriteFile("store/outside.png", "unrelated");
        FillSong();
        HeadlessQueueFileAnswer(Work() + "/outside.png");
        CtrlFrame('A');
        EXPECT_EQ(TuneName, Work() + "/outside");
        EXPECT_EQ(ReadFile("store/outside.png"), "unrelated");
        SongData.fill(0);
        LoadSong(Work() + "/outside");
        EXPECT_TRUE(SongIsFilled());
    }
    EXPECT_TRUE(HeadlessNotifications().empty());
}

TEST_F(ChosenFile, BackslashesAreOrdinaryCharactersOfTheName) {
    FillSong();
    HeadlessQueueFileAnswer(Work() + "/tunes/a\\b");
    CtrlFrame('A');
    EXPECT_EQ(TuneName, "a\\b");
    EXPECT_TRUE(fs::is_regular_file("tunes/a\\b.png"));
    EXPECT_FALSE(fs::exists("tunes/a"));

    SongData.fill(0);
    HeadlessQueueFileAnswer(Work() + "/tunes/a\\b.png");
    CtrlFrame('L');
    EXPECT_TRUE(SongIsFilled());
    EXPECT_EQ(TuneName, "a\\b");
}

struct ReplaceCase {
    std::string typed;  // in the song folder
    bool there;         // tunes/Temp.png is there before
    std::vector<int> answers;
    size_t questions;
    bool written;  // tunes/Temp.png holds the song afterwards
};

// The dialog knows only the name as typed; "Temp" and "Temp.PNG" are written as Temp.png, so the
// question is about Temp.png, and No writes nothing.
TEST_F(ChosenFile, SaveAsAsksAboutTheFileItReallyWrites) {
    const ReplaceCase cases[] = {
        {"Temp", true, {0}, 1, false}, {"Temp.PNG", true, {0}, 1, false}, {"Temp.png", true, {0}, 1, false},
        {"Temp", true, {1}, 1, true},  {"Temp.PNG", true, {1}, 1, true},  {"Temp", false, {}, 0, true},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.typed + (c.there ? " over Temp.png" : " with no Temp.png"));
        HeadlessReset();
        ResetProgramState();
        fs::remove_all("tunes");
        fs::create_directory("tunes");
        if (c.there) WriteFile("tunes/Temp.png", "older");
        TuneName = "mine";
        FillSong();
        for (int answer : c.answers) HeadlessQueueConfirmAnswer(answer);
        HeadlessQueueFileAnswer(Work() + "/tunes/" + c.typed);
        CtrlFrame('A');
        ASSERT_EQ(HeadlessQuestions().size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(HeadlessQuestions()[0], "tunes/Temp.png already exists. Replace it?");
        }
        EXPECT_FALSE(fs::exists("tunes/Temp.PNG"));
        EXPECT_FALSE(fs::exists("tunes/Temp"));
        if (c.written) {
            EXPECT_EQ(TuneName, "Temp");
            SongData.fill(0);
            LoadSong("Temp");
            EXPECT_TRUE(SongIsFilled());
        } else {
            EXPECT_EQ(TuneName, "mine");
            EXPECT_EQ(ReadFile("tunes/Temp.png"), "older");
        }
    }
}

TEST_F(ChosenFile, SaveOfANamedSongDoesNotAsk) {
    WriteFile("tunes/mine.png", "older");
    TuneName = "mine";
    FillSong();
    CtrlFrame('S');
    EXPECT_TRUE(HeadlessQuestions().empty());
    LoadSong("mine");
    EXPECT_TRUE(SongIsFilled());
}

// The box holds the frame loop: voices left sounding would play on, and the rows race after it.
TEST_F(ChosenFile, FailedSaveDuringPlaybackStopsBeforeTheBox) {
    fs::remove_all("tunes");
    TuneName = "lost";
    PlayerState = STATE_SONG;
    ChannelMuted[2] = 1;
    ChannelVoice[0] = TAudioDriver::AllocChannel();
    CtrlFrame('S');
    ASSERT_EQ(HeadlessNotifications().size(), 1u);
    EXPECT_EQ(PlayerState, STATE_EDITING);
    EXPECT_EQ(ChannelVoice[0], nullptr);
    EXPECT_EQ(ChannelMuted[2], 1);
}

TEST_F(ChosenFile, SuccessfulSaveDuringPlaybackPlaysOn) {
    TuneName = "kept";
    PlayerState = STATE_SONG;
    CtrlFrame('S');
    EXPECT_TRUE(HeadlessNotifications().empty());
    EXPECT_EQ(PlayerState, STATE_SONG);
}

struct StartSongCase {
    const char* what;
    const char* contents;  // of tunes/Temp.png; null: no such file
    std::string name;      // the name the editor starts with
};

TEST_F(ChosenFile, AStartSongThatIsThereButUnreadableStartsUnnamed) {
    const StartSongCase cases[] = {
        {"unreadable", "not a picture", "New"},
        {"missing", nullptr, "Temp"},
    };
    for (const StartSongCase& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessReset();
        ResetProgramState();
        fs::remove("tunes/Temp.png");
        if (c.contents) WriteFile("tunes/Temp.png", c.contents);
        StartUp();
        EXPECT_EQ(TuneName, c.name);
        CtrlFrame('S');
        if (c.contents) {
            EXPECT_EQ(ReadFile("tunes/Temp.png"), c.contents);
            EXPECT_EQ(HeadlessFileRequests().size(), 1u);  // Save asks for a name
        } else {
            EXPECT_TRUE(fs::exists("tunes/Temp.png"));
        }
    }
}

TEST_F(ChosenFile, AReadableStartSongKeepsItsName) {
    FillSong();
    ASSERT_EQ(SaveSong("Temp"), 1);
    SongData.fill(0);
    ResetProgramState();
    StartUp();
    EXPECT_EQ(TuneName, "Temp");
    EXPECT_TRUE(SongIsFilled());
}

// Every song start writes over the scratch image, so no spelling or link may save a song there;
// the refusal says the name is kept for song play, and nothing is written.
TEST_F(ChosenFile, SaveAsRefusesEveryNameOfTheScratchImage) {
    const std::string scratch = "tunes/" + SCRATCH_SONG;
    const std::string refusal =
        "The name tunes/_Play.png is kept for song play, which writes over it at every start. "
        "Choose another name.";
    struct ScratchCase {
        std::string typed;  // below the song folder, or absolute
        std::string shown;  // the song path in the message
    };
    const ScratchCase cases[] = {
        {"_Play", "tunes/_Play.png"},
        {"_Play.png", "tunes/_Play.png"},
        {"_Play.PNG", "tunes/_Play.png"},
        {"alias", "tunes/alias.png"},
        {"<work>/tunes/deep/../_Play.png", "tunes/_Play.png"},
        {"<work>/hard.png", "<work>/hard.png"},
    };
    for (const ScratchCase& c : cases) {
        SCOPED_TRACE(c.typed);
        HeadlessReset();
        fs::remove_all("tunes");
        fs::create_directories("tunes/deep");
        WriteFile(scratch, "scratch");
        fs::create_symlink(SCRATCH_SONG, "tunes/alias.png");
        fs::remove("hard.png");
        fs::create_hard_link(scratch, "hard.png");
        TuneName = "mine";
        FillSong();
        const std::string typed = Expand(c.typed);
        HeadlessQueueFileAnswer(typed[0] == '/' ? typed : Work() + "/tunes/" + typed);
        CtrlFrame('A');
        ASSERT_EQ(HeadlessNotifications().size(), 1u);
        EXPECT_EQ(HeadlessNotifications()[0], ReplaceAll(refusal, "tunes/_Play.png", Expand(c.shown)));
        EXPECT_TRUE(HeadlessQuestions().empty());
        EXPECT_EQ(ReadFile(scratch), "scratch");
        EXPECT_EQ(TuneName, "mine");
    }
}

// A song loaded from the scratch image may be edited; Ctrl+S then asks for a name.
TEST_F(ChosenFile, SaveOfTheScratchImageAsksForAName) {
    FillSong();
    ASSERT_EQ(SaveSong(SCRATCH_SONG), 1);
    HeadlessQueueFileAnswer(Work() + "/tunes/" + SCRATCH_SONG);
    CtrlFrame('L');
    ASSERT_EQ(TuneName, "_Play");
    SongData[0] = 0;
    const std::string before = ReadFile("tunes/" + SCRATCH_SONG);
    HeadlessQueueFileAnswer(Work() + "/tunes/kept");
    CtrlFrame('S');
    EXPECT_EQ(HeadlessFileRequests().size(), 2u);
    EXPECT_EQ(ReadFile("tunes/" + SCRATCH_SONG), before);
    EXPECT_EQ(TuneName, "kept");
    SongData[0] = 1;
    LoadSong("kept");
    EXPECT_EQ(SongData[0], 0);
}

// The extension is taken off only where the shorter name still leads to the chosen file.
TEST_F(ChosenFile, LoadAndSaveTheFileWithTwoExtensions) {
    struct TwoCase {
        std::string chosen, name, other;  // the file chosen, the name it gives, a neighbour it must not touch
    };
    const TwoCase cases[] = {
        {"X.png.png", "X.png.png", "X.png"},
        {"Y.PNG", "Y.PNG", "Y.png"},
        {"Z.png", "Z", "Z.png.png"},
    };
    for (const TwoCase& c : cases) {
        SCOPED_TRACE(c.chosen);
        HeadlessReset();
        FillSong();
        ASSERT_EQ(SaveSong(c.chosen), 1);
        WriteFile("tunes/" + c.other, "other");
        SongData.fill(0);
        HeadlessQueueFileAnswer(Work() + "/tunes/" + c.chosen);
        CtrlFrame('L');
        EXPECT_EQ(TuneName, c.name);
        EXPECT_TRUE(SongIsFilled());
        SongData[0] = 0;
        CtrlFrame('S');
        SongData[0] = 9;
        LoadSong(c.name);
        EXPECT_EQ(SongData[0], 0);
        EXPECT_EQ(ReadFile("tunes/" + c.other), "other");
    }
    HeadlessReset();
    HeadlessQueueFileAnswer(Work() + "/tunes/W.png.png");
    CtrlFrame('A');
    EXPECT_EQ(TuneName, "W.png.png");
    EXPECT_TRUE(fs::exists("tunes/W.png.png"));
    EXPECT_FALSE(fs::exists("tunes/W.png"));
}

// A song that is a link is written through to its file, so the question names both; No writes
// nothing, Yes writes the file behind the link and keeps the link.
TEST_F(ChosenFile, TheQuestionNamesTheFileBehindALink) {
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        HeadlessReset();
        fs::remove_all("tunes");
        fs::remove_all("store");
        fs::create_directories("tunes");
        fs::create_directories("store");
        WriteFile("store/.cool.png", "older");
        fs::create_symlink("../store/.cool.png", "tunes/Cool.png");
        FillSong();
        HeadlessQueueConfirmAnswer(answer);
        HeadlessQueueFileAnswer(Work() + "/tunes/Cool");
        CtrlFrame('A');
        ASSERT_EQ(HeadlessQuestions().size(), 1u);
        EXPECT_EQ(HeadlessQuestions()[0],
                  "tunes/Cool.png is a link to " + Work() + "/store/.cool.png, which already exists. Replace it?");
        EXPECT_TRUE(fs::is_symlink("tunes/Cool.png"));
        if (answer == 0) {
            EXPECT_EQ(ReadFile("store/.cool.png"), "older");
        } else {
            SongData.fill(0);
            LoadSong("Cool");
            EXPECT_TRUE(SongIsFilled());
        }
    }
}

// A song near the system's path limit loads, so it saves, also over itself: the save never
// builds a longer path (the temporary name beside a short file name would pass the limit).
TEST_F(ChosenFile, ASongAtTheLongestPathSaves) {
    constexpr size_t LONGEST = 4085;
    const std::string file = "sss";
    std::string name;
    while (name.size() + 201 + file.size() + std::string("tunes/.png").size() <= LONGEST)
        name += std::string(200, 'd') + "/";
    name += std::string(LONGEST - name.size() - file.size() - std::string("tunes/.png").size() - 1, 'e') + "/" + file;
    ASSERT_EQ(SongPath(name).size(), LONGEST);
    fs::create_directories(fs::path("tunes/" + name).parent_path());
    FillSong();
    ASSERT_EQ(SaveSong(name), 1);
    SongData[0] = 0;
    TuneName = name;
    CtrlFrame('S');
    EXPECT_TRUE(HeadlessNotifications().empty());
    SongData.fill(9);
    LoadSong(name);
    EXPECT_TRUE(LastLoadSucceeded);
    EXPECT_EQ(SongData[0], 0);
    EXPECT_EQ(SongData[1], FilledValue(1));
}

// A file chosen in the Load dialog that does not load says why.
TEST_F(ChosenFile, ALoadThatFailsSaysWhy) {
    WriteFile("tunes/Broken.png", "not a picture");
    HeadlessQueueFileAnswer(Work() + "/tunes/Broken.png");
    CtrlFrame('L');
    ASSERT_EQ(HeadlessNotifications().size(), 1u);
    EXPECT_EQ(HeadlessNotifications()[0], "Could not load tunes/Broken.png: it is not a PNG picture, or it is damaged");
    fs::create_symlink("Loop.png", "tunes/Loop.png");
    HeadlessQueueFileAnswer(Work() + "/tunes/Loop.png");
    CtrlFrame('L');
    ASSERT_EQ(HeadlessNotifications().size(), 2u);
    EXPECT_EQ(HeadlessNotifications()[1], "Could not load tunes/Loop.png: its symbolic links go round in a loop");
}

}  // namespace
