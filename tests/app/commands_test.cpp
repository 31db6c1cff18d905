/*
 * Tests drive the editor's file and clipboard commands one frame at a time, through a headless
 * keyboard, mouse and dialog queue built on the FreshProgram fixture. Each test queues the dialog
 * answer before the frame that opens the dialog; with no answer queued, the dialog counts as
 * cancelled. It then checks the requested dialogs (title, filter, start folder, save flag), the
 * globals the commands change (TuneName, SongData, PlayerState, Clipboard) and the files written
 * under tunes/. The clipboard tests fill one channel with known values and trace them through Cut,
 * Copy and Paste.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/keyboard.h"
#include "app/song_image.h"
#include "app/state.h"
#include "log_lines.h"
#include "support/fresh_program.h"
#include "support/song_cells.h"

namespace fs = std::filesystem;

namespace {

using Keys = std::vector<int>;

// Both the Open and Save dialogs are expected to pass exactly this filter string, so any change to
// it must be made here too.
const std::string FILTER = "Duvov-Ove png files:png;All Files:*";

class Commands : public FreshProgram {
protected:
    // The trailing slash matters: startPath is compared to this exactly, and tests append file
    // names straight onto it.
    static std::string SongFolder() { return GetCurrentDir() + "/tunes/"; }

    // One frame of the keyboard stage and the command stages, with the keys tapped before it.
    static void Frame(const Keys& taps = {}) {
        for (int key : taps) HeadlessTapKey(key);
        HandleEditKeys();
        HandleFileCommands();
        HandleClipboardKeys();
    }
    // Ctrl goes down before the taps and is released only after all three stages, so every letter
    // tapped in the frame sees Ctrl held.
    static void CtrlFrame(const Keys& taps) {
        HeadlessKeyDown(VK_LCONTROL);
        Frame(taps);
        HeadlessKeyUp(VK_LCONTROL);
    }
    static bool SongIsEmpty() {
        return std::all_of(SongData.begin(), SongData.end(), [](int value) { return value == 0; });
    }
    // The extension comparison is case-sensitive, so a file ending in ".PNG" is not counted.
    // Called on "." it also catches stray writes outside tunes/.
    static int PngFilesIn(const std::string& folder) {
        int count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().extension() == ".png") ++count;
        return count;
    }
};

// ---- New -----------------------------------------------------------------------------------------

TEST_F(Commands, NewEmptiesTheSongAndLetsPlaybackGoOn) {
    // Both letters run New. The checks after it show that New only empties SongData and renames
    // the song: playback, pattern limits, mutes, clipboard and the edited pattern are left as they
    // were.
    for (int key : {'N', 'W'}) {
        SCOPED_TRACE(key);
        ResetProgramState();
        FillSong();
        PlayerState = STATE_SONG;
        MaxPattern[2] = 9;
        ChannelMuted[3] = 1;
        Clipboard[5] = 7;
        EditPattern = 4;
        CtrlFrame({key});
        EXPECT_EQ(TuneName, "New");
        EXPECT_TRUE(SongIsEmpty());
        EXPECT_EQ(PlayerState, STATE_SONG);
        EXPECT_EQ(MaxPattern[2], 9);
        EXPECT_EQ(ChannelMuted[3], 1);
        EXPECT_EQ(Clipboard[5], 7);
        EXPECT_EQ(EditPattern, 4);
    }
    EXPECT_TRUE(HeadlessFileRequests().empty());
}

TEST_F(Commands, NewAndWInOneFrameEachRunNew) {
    FillSong();
    CtrlFrame({'N', 'W'});
    EXPECT_EQ(TuneName, "New");
    EXPECT_TRUE(SongIsEmpty());
    EXPECT_EQ(KeyPressCount(), 0);
}

// New runs before Save within the frame, so Save sees the unnamed song and opens its dialog. No
// answer is queued, so the dialog is cancelled and the name stays "New".
TEST_F(Commands, NewAndSaveInOneFrameAskForAName) {
    FillSong();
    CtrlFrame({'N', 'S'});
    EXPECT_TRUE(SongIsEmpty());
    ASSERT_EQ(HeadlessFileRequests().size(), 1u);
    EXPECT_EQ(HeadlessFileRequests()[0].title, "Save Duvov-Ove");
    EXPECT_EQ(TuneName, "New");
}

// ---- Save and Save As ----------------------------------------------------------------------------

TEST_F(Commands, SaveOfAnUnnamedSongOpensTheSaveDialog) {
    // Opening the dialog stops playback. This is why the pattern-play state turns into editing
    // below, while a direct save keeps playing.
    TuneName = "New";
    PlayerState = STATE_PATTERN;
    CtrlFrame({'S'});
    ASSERT_EQ(HeadlessFileRequests().size(), 1u);
    const HeadlessFileRequest& request = HeadlessFileRequests()[0];
    EXPECT_EQ(request.title, "Save Duvov-Ove");
    EXPECT_EQ(request.filter, FILTER);
    EXPECT_EQ(request.save, 1);
    EXPECT_EQ(request.startPath, SongFolder());
    EXPECT_EQ(PlayerState, STATE_EDITING);
    EXPECT_EQ(TuneName, "New");
}

TEST_F(Commands, SaveOfANamedSongWritesAtOnceWithoutStopping) {
    FillSong();
    TuneName = "new";  // only "New" is the unnamed song
    PlayerState = STATE_SONG;
    CtrlFrame({'S'});
    EXPECT_TRUE(HeadlessFileRequests().empty());
    EXPECT_EQ(PlayerState, STATE_SONG);
    ASSERT_TRUE(fs::exists("tunes/new.png"));
    SongData.fill(0);
    LoadSong("new");
    EXPECT_TRUE(SongIsFilled());
    EXPECT_TRUE(HeadlessNotifications().empty());
}

struct NameCase {
    std::string chosen;  // below the test's working folder; "<songs>" is the song folder path
    std::string name;
    std::string file;
};

// The cases show the naming rule. Inside the song folder, a trailing .png in any case is dropped
// ("Tune.PNG" becomes "Tune", written as Tune.png). Any other extension is kept and .png is added
// ("notes.txt" becomes notes.txt.png). Outside the folder, the name is the absolute path;
// "tunes2.png" only shares the prefix "tunes", so it counts as outside.
TEST_F(Commands, SaveAsTurnsTheChosenPathIntoASongName) {
    fs::create_directories("tunes/old");
    fs::create_directories("tunes/sub");
    fs::create_directories("elsewhere");
    const NameCase cases[] = {
        {"<songs>tune", "tune", "tunes/tune.png"},
        {"<songs>Tune.PNG", "Tune", "tunes/Tune.png"},
        {"<songs>song.png", "song", "tunes/song.png"},
        {"<songs>notes.txt", "notes.txt", "tunes/notes.txt.png"},
        {"<songs>old/a.png", "old/a", "tunes/old/a.png"},
        {"<songs>sub\\b.png", "sub\\b", "tunes/sub\\b.png"},  // "\\" is part of the file's name
        {"<songs>a\\b", "a\\b", "tunes/a\\b.png"},
        {"<work>/elsewhere/c.png", "<work>/elsewhere/c", "elsewhere/c.png"},
        {"<work>/tunes2.png", "<work>/tunes2", "tunes2.png"},
    };
    // The numbers 7 and 6 are the lengths of "<songs>" and "<work>". At most one of the two
    // prefixes matches any given string.
    const auto expand = [](std::string text) {
        if (text.rfind("<songs>", 0) == 0) text = SongFolder() + text.substr(7);
        if (text.rfind("<work>", 0) == 0) text = GetCurrentDir() + text.substr(6);
        return text;
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.chosen);
        ResetProgramState();
        FillSong();
        HeadlessQueueFileAnswer(expand(c.chosen));
        CtrlFrame({'A'});
        EXPECT_EQ(TuneName, expand(c.name));
        EXPECT_TRUE(fs::exists(c.file));
        // Exactly one picture may exist anywhere in the working tree. It is removed so the next
        // case starts counting again from zero.
        EXPECT_EQ(PngFilesIn("."), 1);
        fs::remove(c.file);
    }
    EXPECT_TRUE(HeadlessNotifications().empty());
}

// Ctrl is never released here. The cancelled dialog stops playback, frees the voice and keeps the
// mute, and the dialog also swallows the X press. CtrlHeld reads 0 for the rest of that frame.
TEST_F(Commands, SaveAsLogsTheSongFolderAndKeepsAllWhenCancelled) {
    StartLog();
    FillSong();
    PlayerState = STATE_SONG;
    ChannelMuted[2] = 1;
    ChannelVoice[1] = TAudioDriver::AllocChannel();
    HeadlessKeyDown(VK_LCONTROL);
    Frame({'A', 'X'});  // the dialog drops the X press, so nothing is cut
    EXPECT_EQ(PlayerState, STATE_EDITING);
    EXPECT_EQ(ChannelVoice[1], nullptr);
    EXPECT_EQ(ChannelMuted[2], 1);
    EXPECT_EQ(TuneName, "Temp");
    EXPECT_TRUE(SongIsFilled());
    EXPECT_EQ(CtrlHeld, 0);
    EXPECT_EQ(PngFilesIn("tunes"), 0);
    EXPECT_EQ(LoggedMessages(), std::vector<std::string>{"Save As : " + SongFolder()});
}

// After a dialog frame, Ctrl reads as down again on the next frame because the key is still held.
// The A tapped in the third frame therefore opens a second dialog.
TEST_F(Commands, CtrlHeldThroughADialogStillReadsDown) {
    HeadlessKeyDown(VK_LCONTROL);
    Frame({'A'});
    Frame({'Z'});  // Ctrl is still down: Ctrl+Z is nothing
    EXPECT_EQ(CtrlHeld, 1);
    EXPECT_TRUE(SongIsEmpty());
    Frame({'A'});
    EXPECT_EQ(HeadlessFileRequests().size(), 2u);
}

// With tunes/ removed, the direct save fails and the user gets a notification that ends with the
// cause.
TEST_F(Commands, SaveThatCannotBeWrittenTellsTheUser) {
    fs::remove_all("tunes");
    TuneName = "lost";
    CtrlFrame({'S'});
    ASSERT_EQ(HeadlessNotifications().size(), 1u);
    const std::string missing = ": the file or its folder does not exist";
    EXPECT_EQ(HeadlessNotifications()[0], "Could not save tunes/lost.png" + missing);

    HeadlessQueueFileAnswer(SongFolder() + "other.png");
    CtrlFrame({'A'});
    ASSERT_EQ(HeadlessNotifications().size(), 2u);
    // With no song folder no name below it reaches the file, so the name is its absolute path.
    EXPECT_EQ(HeadlessNotifications()[1], "Could not save " + SongFolder() + "other.png" + missing);
}

// ---- Load ----------------------------------------------------------------------------------------

TEST_F(Commands, LoadReadsTheChosenSongAndTakesItsName) {
    // SaveSong returns 1 on success. The Load dialog differs from the Save dialog only in its
    // title and in having save set to 0.
    FillSong();
    ASSERT_EQ(SaveSong("good"), 1);
    SongData.fill(0);
    PlayerState = STATE_PATTERN;
    HeadlessQueueFileAnswer(SongFolder() + "good.png");
    CtrlFrame({'L'});
    ASSERT_EQ(HeadlessFileRequests().size(), 1u);
    const HeadlessFileRequest& request = HeadlessFileRequests()[0];
    EXPECT_EQ(request.title, "Open Duvov-Ove");
    EXPECT_EQ(request.filter, FILTER);
    EXPECT_EQ(request.save, 0);
    EXPECT_EQ(request.startPath, SongFolder());
    EXPECT_EQ(TuneName, "good");
    EXPECT_TRUE(SongIsFilled());
    EXPECT_EQ(PlayerState, STATE_EDITING);
}

// Names passed to SaveSong are relative to tunes/, so "../elsewhere/far" writes to
// elsewhere/far.png. Loading that file back gives its absolute path without the extension.
TEST_F(Commands, LoadWithTheOKeyAndFromOutsideTheSongFolder) {
    fs::create_directories("elsewhere");
    FillSong();
    ASSERT_EQ(SaveSong("../elsewhere/far"), 1);
    ASSERT_TRUE(fs::exists("elsewhere/far.png"));
    SongData.fill(0);
    HeadlessQueueFileAnswer(GetCurrentDir() + "/elsewhere/far.png");
    CtrlFrame({'O'});
    EXPECT_EQ(TuneName, GetCurrentDir() + "/elsewhere/far");
    EXPECT_TRUE(SongIsFilled());
}

// SaveSong keeps "Loud.PNG" as the file's own extension and adds nothing. After the load, the
// name's song path leads back to that same file.
TEST_F(Commands, LoadOfAnUpperCaseExtensionReadsThatFile) {
    FillSong();
    ASSERT_EQ(SaveSong("Loud.PNG"), 1);
    ASSERT_TRUE(fs::exists("tunes/Loud.PNG"));
    SongData.fill(0);
    HeadlessQueueFileAnswer(SongFolder() + "Loud.PNG");
    CtrlFrame({'L'});
    EXPECT_TRUE(SongIsFilled());
    EXPECT_EQ(SongPath(TuneName), "tunes/Loud.PNG");
}

// A file that is not a song loads nothing, yet the dialog has still stopped playback. The song,
// its name and the mutes all stay as they were, and exactly one log line is written.
TEST_F(Commands, LoadOfAnotherKindOfFileLoadsNothingButStops) {
    StartLog();
    WriteFile("tunes/picture.bmp", "BM not a song");
    FillSong();
    PlayerState = STATE_SONG;
    ChannelMuted[4] = 1;
    HeadlessQueueFileAnswer(SongFolder() + "picture.bmp");
    CtrlFrame({'L'});
    EXPECT_EQ(PlayerState, STATE_EDITING);
    EXPECT_EQ(ChannelMuted[4], 1);
    EXPECT_EQ(TuneName, "Temp");
    EXPECT_TRUE(SongIsFilled());
    EXPECT_EQ(LoggedMessages(), std::vector<std::string>{"Load : " + SongFolder()});
}

// Because the name stays "mine" after the failed load, the next Ctrl+S writes mine.png and leaves
// the broken file untouched.
TEST_F(Commands, FailedLoadKeepsTheOldNameSoSaveCannotOverwriteTheFile) {
    WriteFile("tunes/broken.png", "not a picture");
    FillSong();
    TuneName = "mine";
    HeadlessQueueFileAnswer(SongFolder() + "broken.png");
    CtrlFrame({'L'});
    EXPECT_EQ(TuneName, "mine");
    EXPECT_TRUE(SongIsFilled());
    CtrlFrame({'S'});
    EXPECT_EQ(ReadFile("tunes/broken.png"), "not a picture");
    EXPECT_TRUE(fs::exists("tunes/mine.png"));
}

TEST_F(Commands, CancelledLoadChangesNothing) {
    FillSong();
    CtrlFrame({'L'});
    EXPECT_EQ(HeadlessFileRequests().size(), 1u);
    EXPECT_EQ(TuneName, "Temp");
    EXPECT_TRUE(SongIsFilled());
    EXPECT_EQ(CtrlHeld, 0);
}

// ---- Icons and keys ------------------------------------------------------------------------------

struct IconCase {
    const char* what;
    int mouseX, mouseY;
    size_t dialogs;
    std::string name;
};

// The icon hotspots are New at (256,32), Load at (296,32), Save at (336,32) and Save As at
// (336,72). x=276 lies between New and Load and hits nothing. Each case is reset, so the dialog
// count belongs to that case alone. Save writes "Temp" directly, while Save As and Load open
// dialogs that are then cancelled.
TEST_F(Commands, IconsStartTheirCommandsWithoutCtrl) {
    const IconCase cases[] = {
        {"New", 256, 32, 0, "New"},
        {"Save", 336, 32, 0, "Temp"},
        {"Save As", 336, 72, 1, "Temp"},
        {"Load", 296, 32, 1, "Temp"},
        {"between the icons", 276, 32, 0, "Temp"},
    };
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessReset();
        ResetProgramState();
        HeadlessMouseMove(c.mouseX, c.mouseY);
        LeftClick = 1;
        Frame();
        EXPECT_EQ(HeadlessFileRequests().size(), c.dialogs);
        EXPECT_EQ(TuneName, c.name);
    }
    EXPECT_TRUE(fs::exists("tunes/Temp.png"));  // the Save icon wrote the named song
}

// LeftClick is still 1 afterwards: once the key command has fired, the click is not consumed by
// the icon check.
TEST_F(Commands, KeyFiresFirstAndItsIconIsNotTested) {
    HeadlessMouseMove(256, 32);  // over the New icon
    LeftClick = 1;
    CtrlFrame({'N'});
    EXPECT_EQ(TuneName, "New");
    EXPECT_EQ(LeftClick, 1);
}

// Letters tapped without Ctrl are not kept until a later Ctrl frame. The empty Ctrl frames below
// prove that nothing fires late.
TEST_F(Commands, CommandLettersTypedWithoutCtrlDoNotWaitForIt) {
    FillSong();
    PlayerState = STATE_SONG;
    Frame({'N', 'X', 'V', 'L'});  // nothing asks for letters during playback
    CtrlFrame({});
    EXPECT_EQ(TuneName, "Temp");
    EXPECT_TRUE(SongIsFilled());
    EXPECT_TRUE(HeadlessFileRequests().empty());
    EXPECT_TRUE(std::all_of(Clipboard.begin(), Clipboard.end(), [](int value) { return value == 0; }));

    PlayerState = STATE_EDITING;
    Frame({'A'});  // the editor enters nothing for A
    CtrlFrame({});
    EXPECT_TRUE(HeadlessFileRequests().empty());
}

// ---- Clipboard -----------------------------------------------------------------------------------

int ChannelValue(int pattern, int channel, int entry) { return SongData[CellStart(pattern, channel, 0) + entry]; }

// Each entry gets (entry + seed) % 32, a non-zero pattern that tells the channel apart from a
// cleared one. For example, seed 2 gives entry 1 the value 3.
void FillChannel(int pattern, int channel, int seed) {
    for (int entry = 0; entry < CHANNEL_SIZE; ++entry)
        SongData[CellStart(pattern, channel, 0) + entry] = (entry + seed) % 32;
}

// The clipboard starts out all zero, so pasting before any cut clears the channel.
TEST_F(Commands, PasteBeforeAnyCutClearsTheChannel) {
    FillChannel(0, 2, 5);
    CursorChannel = 2;
    CtrlFrame({'V'});
    for (int entry = 0; entry < CHANNEL_SIZE; ++entry) ASSERT_EQ(ChannelValue(0, 2, entry), 0) << entry;
}

// Paste does not empty the clipboard, so two pastes copy the same cut into channels 3 and 4 of
// pattern 5.
TEST_F(Commands, CutAndPasteMoveAllEightColumnsAndTheClipboardKeepsThem) {
    FillChannel(2, 1, 3);
    FillChannel(2, 0, 9);
    EditPattern = 2;
    CursorChannel = 1;
    CtrlFrame({'X'});
    for (int entry = 0; entry < CHANNEL_SIZE; ++entry) {
        ASSERT_EQ(ChannelValue(2, 1, entry), 0);
        ASSERT_EQ(Clipboard[entry], (entry + 3) % 32);
        ASSERT_EQ(ChannelValue(2, 0, entry), (entry + 9) % 32);  // the neighbour is untouched
    }
    EditPattern = 5;
    CursorChannel = 3;
    CtrlFrame({'V'});
    CursorChannel = 4;
    CtrlFrame({'V'});
    for (int entry = 0; entry < CHANNEL_SIZE; ++entry) {
        ASSERT_EQ(ChannelValue(5, 3, entry), (entry + 3) % 32);
        ASSERT_EQ(ChannelValue(5, 4, entry), (entry + 3) % 32);
    }
}

TEST_F(Commands, CopyLeavesTheChannel) {
    FillChannel(0, 4, 1);
    CursorChannel = 4;
    CtrlFrame({'C'});
    for (int entry = 0; entry < CHANNEL_SIZE; ++entry) {
        ASSERT_EQ(Clipboard[entry], (entry + 1) % 32);
        ASSERT_EQ(ChannelValue(0, 4, entry), (entry + 1) % 32);
    }
}

// Cut then Paste within one frame restores the channel exactly, and the clipboard still holds the
// cut values.
TEST_F(Commands, CutAndPasteInOneFramePutTheChannelBack) {
    FillChannel(0, 2, 11);
    CursorChannel = 2;
    CtrlFrame({'X', 'V'});
    for (int entry = 0; entry < CHANNEL_SIZE; ++entry) {
        ASSERT_EQ(ChannelValue(0, 2, entry), (entry + 11) % 32);
        ASSERT_EQ(Clipboard[entry], (entry + 11) % 32);
    }
}

// In the pattern-play state, an X without Ctrl does nothing. Entry 1 with seed 2 stays 3, and the
// clipboard stays 0.
TEST_F(Commands, ClipboardWithoutCtrlDoesNothing) {
    FillChannel(0, 0, 2);
    Clipboard.fill(0);
    PlayerState = STATE_PATTERN;
    Frame({'X'});
    EXPECT_EQ(ChannelValue(0, 0, 1), 3);
    EXPECT_EQ(Clipboard[1], 0);
}

// During song play, Copy reads the pattern that ChannelPattern shows for the channel, not
// EditPattern. Entry 10 is (10+4)%32=14 from pattern 7, then (10+6)%32=16 from pattern 63.
TEST_F(Commands, SongPlayCopiesThePatternTheGridShowsForTheChannel) {
    FillChannel(7, 3, 4);
    FillChannel(63, 3, 6);
    PlayerState = STATE_SONG;
    EditPattern = 1;
    CursorChannel = 3;
    ChannelPattern[3] = 7;
    CtrlFrame({'C'});
    EXPECT_EQ(Clipboard[10], 14);
    ChannelPattern[3] = 63;  // the song's last pattern
    CtrlFrame({'C'});
    EXPECT_EQ(Clipboard[10], 16);
    EXPECT_EQ(PlayerState, STATE_SONG);
}

// FillSong overwrites the first channel fill before "other" is saved. The channel is then refilled
// and copied, and the copy survives both New and the Load. Pasting writes entry 20 back to
// (20+8)%32=28 over the loaded song.
TEST_F(Commands, NewAndLoadKeepTheClipboard) {
    FillChannel(0, 1, 8);
    FillSong();
    ASSERT_EQ(SaveSong("other"), 1);
    CursorChannel = 1;
    SongData.fill(0);
    FillChannel(0, 1, 8);
    CtrlFrame({'C'});
    CtrlFrame({'N'});
    HeadlessQueueFileAnswer(SongFolder() + "other.png");
    CtrlFrame({'L'});
    EXPECT_EQ(TuneName, "other");
    for (int entry = 0; entry < CHANNEL_SIZE; ++entry) ASSERT_EQ(Clipboard[entry], (entry + 8) % 32);
    CtrlFrame({'V'});
    EXPECT_EQ(ChannelValue(0, 1, 20), 28);
}

}  // namespace
