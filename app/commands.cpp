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
const std::string PNG_EXTENSION = ".PNG";  // compared upper-cased
const int EXTENSION_LENGTH = static_cast<int>(PNG_EXTENSION.size());
const std::string REPLACE_QUESTION = " already exists. Replace it?";

std::string SongFolderPath() { return GetCurrentDir() + "/" + SONG_FOLDER + "/"; }

bool HasPngExtension(const std::string& name) {
    return UpperCase(RightString(name, EXTENSION_LENGTH)) == PNG_EXTENSION;
}

std::string WithoutExtension(const std::string& name) {
    return LeftString(name, static_cast<int>(name.size()) - EXTENSION_LENGTH);
}

// Dialogs run with the program stopped; afterwards no key of this frame starts anything more.
std::string AskForFile(const std::string& logPrefix, const std::string& title, int save) {
    StopKeepingMutes();
    const std::string folder = SongFolderPath();
    LogMessage(logPrefix + folder);
    const std::string chosen = TSystemDriver::RequestFile(title, SONG_FILTER, save, folder);
    return chosen.empty() ? chosen : SongNameOfFile(chosen);
}

void ForgetKeysAfterDialog() {
    CtrlHeld = 0;
    ClearKeyState();
}

// An explicit save that could not be written must not pass for a saved song; the message says
// why where the writer knows, in the order of WriteFailure. The box holds the frame loop, so
// playback stops first.
void SaveUnderTuneName() {
    static const char* const FAILURE_TEXTS[] = {"", ": the folder cannot be written"};
    if (SaveSong(TuneName) != 0) return;
    StopKeepingMutes();
    TSystemDriver::Notify("Could not save " + SongPath(TuneName) + FAILURE_TEXTS[static_cast<int>(LastWriteFailure())],
                          NOTIFY_INFORMATION);
}

// The save dialog saw the name as typed; the song goes to its song path, which can be another
// file ("Temp" and "Temp.PNG" both write Temp.png), so that file is the one asked about.
bool MayWriteSongFile(const std::string& name) {
    const std::string path = SongPath(name);
    return PathExists(path) == 0 || TSystemDriver::Confirm(path + REPLACE_QUESTION) == 1;
}

// ---- The file commands --------------------------------------------------------------------------

void NewSong() {
    TuneName = UNNAMED_SONG;
    SongData.fill(0);
}

void SaveSongAs() {
    std::string name = AskForFile("Save As : ", SAVE_TITLE, SAVE_DIALOG);
    if (!name.empty()) {
        if (HasPngExtension(name)) name = WithoutExtension(name);
        if (MayWriteSongFile(name)) {
            TuneName = name;
            SaveUnderTuneName();
        }
    }
    ForgetKeysAfterDialog();
}

void SaveCurrentSong() {
    if (TuneName == UNNAMED_SONG) {
        SaveSongAs();
        return;
    }
    SaveUnderTuneName();
}

// The song path adds ".png" in lower case, so on a case-sensitive file system only that
// extension may be cut; "Song.PNG" keeps its extension and so still names the chosen file.
std::string LoadedSongName(const std::string& name) {
    return RightString(name, EXTENSION_LENGTH) == LowerCase(PNG_EXTENSION) ? WithoutExtension(name) : name;
}

// A file that did not load leaves the old name, so a later Save cannot write the unchanged
// song over the file that would not load.
void LoadChosenSong() {
    const std::string name = AskForFile("Load : ", OPEN_TITLE, OPEN_DIALOG);
    if (HasPngExtension(name)) {
        const std::string song = LoadedSongName(name);
        LoadSong(song);
        if (LastLoadSucceeded) TuneName = song;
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
    {'S', NoLetter, 320, 16, 1, SaveCurrentSong},
    {'A', NoLetter, 320, 56, 2, SaveSongAs},
    {'L', 'O', 280, 16, 0, LoadChosenSong},
};
constexpr int FILE_COMMAND_COUNT = static_cast<int>(std::size(FILE_COMMANDS));
constexpr int NO_COMMAND = -1;

// A command letter is the one printed on the key, with Ctrl down at its press.
int FileCommandOf(const TKeyPress& press) {
    if (!WithCtrl(press) || press.letter == NoLetter) return NO_COMMAND;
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
    if (!WithCtrl(press) || press.letter == NoLetter) return nullptr;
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
