// The file commands (New, Save, Save As, Load), each from a Ctrl key or its icon, and the
// clipboard commands (Cut, Copy, Paste of one channel of one pattern, all eight columns).
#include "commands.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "controls.h"
#include "debug_log.h"
#include "keys.h"
#include "platform/platform.h"
#include "song_image.h"
#include "state.h"
#include "transport.h"

namespace {

constexpr int NOTIFY_INFORMATION = 0;
constexpr int SAVE_DIALOG = 1, OPEN_DIALOG = 0;

const std::string SAVE_TITLE = "Save Duvov-Ove";
const std::string OPEN_TITLE = "Open Duvov-Ove";
const std::string SONG_FILTER = "Duvov-Ove png files:png;All Files:*";
const std::string REPLACE_QUESTION = " already exists. Replace it?";

std::string SongFolderPath() { return GetCurrentDir() + "/" + SONG_FOLDER + "/"; }

// Dialogs run with the program stopped; afterwards no key of this frame starts anything more.
std::string AskForFile(const std::string& logPrefix, const std::string& title, int save) {
    StopKeepingMutes();
    const std::string folder = SongFolderPath();
    LogMessage(logPrefix + folder);
    const std::string chosen = TSystemDriver::RequestFile(title, SONG_FILTER, save, folder);
    return chosen.empty() ? chosen : SongNameOfFile(chosen);
}

// What a box says goes to the debug log too, so a run can be followed afterwards.
void Tell(const std::string& text) {
    LogMessage("Message: " + text);
    TSystemDriver::Notify(text, NOTIFY_INFORMATION);
}

bool AskYes(const std::string& question) {
    LogMessage("Question: " + question);
    return TSystemDriver::Confirm(question) == 1;
}

void ForgetKeysAfterDialog() {
    CtrlHeld = 0;
    ClearKeyState();
}

// An explicit save that could not be written must not pass for a saved song; the message says
// why. The box holds the frame loop, so playback stops first.
void SaveUnderTuneName() {
    if (SaveSong(TuneName) != 0) return;
    StopKeepingMutes();
    Tell("Could not save " + SongPath(TuneName) + ": " + FileErrorText(LastFileError()));
}

// Every song start writes over the scratch image, so a song saved there would be lost.
bool RefusedAsScratch(const std::string& name) {
    if (!IsScratchName(name)) return false;
    Tell("The name " + SongPath(name) + " is kept for song play, which writes over it at every start. " +
         "Choose another name.");
    return true;
}

// The save dialog saw the name as typed; the song goes to its song path, which can be another
// file ("Temp" and "Temp.PNG" both write Temp.png), so that file is the one asked about. A
// song that is a link is written through to the file it leads to, so the question names both.
bool MayWriteSongFile(const std::string& name) {
    const std::string path = SongPath(name);
    if (PathExists(path) == 0) return true;
    std::string question = path + REPLACE_QUESTION;
    const std::string written = FileWrittenThrough(path);
    if (IsSymbolicLink(path) == 1 && !written.empty()) {  // empty: a loop of links, refused by the save
        question = path + " is a link to " + written +
                   (PathExists(written) == 1 ? ", which already exists. Replace it?" : ". Write the song there?");
    }
    return AskYes(question);
}

// ---- The file commands --------------------------------------------------------------------------

void NewSong() {
    TuneName = UNNAMED_SONG;
    SongData.fill(0);
}

// The song path adds ".png" again, so the typed extension goes, in any case ("Tune.PNG" saves
// as Tune.png); a name that would still end in it keeps it ("X.png.png" writes X.png.png).
std::string SavedSongName(const std::string& name) {
    if (!HasSongExtension(name)) return name;
    const std::string stem = WithoutSongExtension(name);
    return HasSongExtension(stem) ? name : stem;
}

void SaveSongAs() {
    const std::string name = SavedSongName(AskForFile("Save As : ", SAVE_TITLE, SAVE_DIALOG));
    if (!name.empty() && !RefusedAsScratch(name)) {
        if (MayWriteSongFile(name)) {
            TuneName = name;
            SaveUnderTuneName();
        }
    }
    ForgetKeysAfterDialog();
}

// A song loaded from the scratch image may be edited, but is saved only under another name.
void SaveCurrentSong() {
    if (TuneName == UNNAMED_SONG || IsScratchName(TuneName)) {
        SaveSongAs();
        return;
    }
    SaveUnderTuneName();
}

// The extension goes only where the song path of the shorter name is still the chosen file:
// "Song.png" becomes Song, while "Song.PNG" and "X.png.png" keep theirs.
std::string LoadedSongName(const std::string& name) {
    const std::string stem = WithoutSongExtension(name);
    return SongPath(stem) == SongPath(name) ? stem : name;
}

// A file that did not load leaves the old name, so a later Save cannot write the unchanged
// song over the file that would not load; the message says why it did not load.
void LoadChosenSong() {
    const std::string name = AskForFile("Load : ", OPEN_TITLE, OPEN_DIALOG);
    if (HasSongExtension(name)) {
        const std::string song = LoadedSongName(name);
        LoadSong(song);
        if (LastLoadSucceeded)
            TuneName = song;
        else
            Tell("Could not load " + SongPath(song) + ": " + LastLoadFailure());
    }
    ForgetKeysAfterDialog();
}

struct FileCommand {
    int key, alternative;  // letters with Ctrl
    int iconX, iconY, iconFrame;
    void (*run)();
};
const FileCommand FILE_COMMANDS[] = {
    {'N', 'W', 240, 16, 5, NewSong},
    {'S', NO_LETTER, 320, 16, 1, SaveCurrentSong},
    {'A', NO_LETTER, 320, 56, 2, SaveSongAs},
    {'L', 'O', 280, 16, 0, LoadChosenSong},
};
constexpr int FILE_COMMAND_COUNT = static_cast<int>(std::size(FILE_COMMANDS));
constexpr int NO_COMMAND = -1;

// A command letter is the one printed on the key, with Ctrl down at its press.
int FileCommandOf(const TKeyPress& press) {
    if (!WithCtrl(press) || press.letter == NO_LETTER) return NO_COMMAND;
    for (int i = 0; i < FILE_COMMAND_COUNT; ++i)
        if (FILE_COMMANDS[i].key == press.letter || FILE_COMMANDS[i].alternative == press.letter) return i;
    return NO_COMMAND;
}

bool IsFileCommandPress(const TKeyPress& press) { return FileCommandOf(press) != NO_COMMAND; }

// ---- The clipboard ------------------------------------------------------------------------------

int ChannelStart() { return CellStart(PatternOfChannel(CursorChannel), CursorChannel, 0); }

void CutChannel() {
    const auto channel = SongData.begin() + ChannelStart();
    std::copy(channel, channel + CHANNEL_SIZE, Clipboard.begin());
    std::fill(channel, channel + CHANNEL_SIZE, 0);
}

void CopyChannel() {
    const auto channel = SongData.begin() + ChannelStart();
    std::copy(channel, channel + CHANNEL_SIZE, Clipboard.begin());
}

void PasteChannel() { std::copy(Clipboard.begin(), Clipboard.end(), SongData.begin() + ChannelStart()); }

struct ClipboardCommand {
    int key;  // a letter with Ctrl
    void (*run)();
};
const ClipboardCommand CLIPBOARD_COMMANDS[] = {
    {'X', CutChannel},
    {'C', CopyChannel},
    {'V', PasteChannel},
};

const ClipboardCommand* ClipboardCommandOf(const TKeyPress& press) {
    if (!WithCtrl(press) || press.letter == NO_LETTER) return nullptr;
    for (const ClipboardCommand& command : CLIPBOARD_COMMANDS)
        if (command.key == press.letter) return &command;
    return nullptr;
}

bool IsClipboardPress(const TKeyPress& press) { return ClipboardCommandOf(press) != nullptr; }

}  // namespace

bool IsCommandPress(const TKeyPress& press) { return IsFileCommandPress(press) || IsClipboardPress(press); }

// The keys come first, in the order typed; in a frame in which a command's key fires, its icon
// is neither drawn nor clickable. A dialog drops the presses after it.
void HandleFileCommands() {
    bool keyFired[FILE_COMMAND_COUNT] = {};
    TKeyPress press;
    while (TakeNextPress(IsFileCommandPress, press)) {
        const int command = FileCommandOf(press);
        keyFired[command] = true;
        FILE_COMMANDS[command].run();
    }
    for (int i = 0; i < FILE_COMMAND_COUNT; ++i) {
        const FileCommand& command = FILE_COMMANDS[i];
        if (!keyFired[i] && IconButton(command.iconX, command.iconY, command.iconFrame) == 1) command.run();
    }
}

// Each press runs its command, so Cut and Paste in one frame put the channel back.
void HandleClipboardKeys() {
    TKeyPress press;
    while (TakeNextPress(IsClipboardPress, press)) ClipboardCommandOf(press)->run();
}
