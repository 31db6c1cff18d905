// Every key press acts once, in the order typed, with the modifiers physically down at that press:
// the rule as one table of press sequences, typed into the whole program frame by frame, and
// what the song, the cursor, the saved file, the name, the dialogs and the quit test show after.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/song_image.h"
#include "app/state.h"
#include "platform/common/input_state.h"
#include "support/fresh_program.h"
#include "support/key_events.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* NOT_SAVED = "not saved";
constexpr int SETTLING_FRAMES = 2;  // frames without keys after the sequence, for what waits

// The nonzero values of channel 0 in pattern 0 as "index=value" (index row * 8 + column).
std::string ChannelZero() {
    std::string text;
    for (int i = 0; i < CHANNEL_SIZE; ++i)
        if (SongData[i] != 0) text += (text.empty() ? "" : " ") + std::to_string(i) + "=" + std::to_string(SongData[i]);
    return text;
}

struct Case {
    const char* name;
    std::vector<KeyEvents> frames;  // each delivered before one frame of the program
    const char* song;               // ChannelZero() at the end
    int row;                        // the cursor row at the end
    const char* saved;              // ChannelZero() of tunes/Temp.png, or NOT_SAVED
    const char* tune;               // TuneName at the end
    int dialogs;                    // file dialogs opened
    int quit;                       // 1 when a frame quit
};

KeyEvents Ctrl(const KeyEvents& keys) { return KeyEvents{Down(VK_LCONTROL)} + keys + KeyEvents{Up(VK_LCONTROL)}; }
KeyEvents Alt(const KeyEvents& keys) { return KeyEvents{Down(VK_LMENU)} + keys + KeyEvents{Up(VK_LMENU)}; }
KeyEvents Shift(const KeyEvents& keys) { return KeyEvents{Down(VK_RSHIFT)} + keys + KeyEvents{Up(VK_RSHIFT)}; }

// clang-format off
const Case CASES[] = {
    // In the order typed, each at the cursor as it stands then.
    {"q then w in one frame: C-4 in row 0, D-4 in row 1",
     {Tap('Q') + Tap('W')}, "0=13 1=30 8=15 9=30", 2, NOT_SAVED, "Temp", 0, 0},
    {"a note, then Ctrl+S in one frame: the file holds the note",
     {Tap('Q') + Ctrl(Tap('S'))}, "0=13 1=30", 1, "0=13 1=30", "Temp", 0, 0},
    {"Ctrl+S, then a note in one frame: the file is saved before the note",
     {Ctrl(Tap('S')) + Tap('Q')}, "0=13 1=30", 1, "", "Temp", 0, 0},
    {"a note, then Ctrl+N in one frame: the note is entered, then emptied",
     {Tap('Q') + Ctrl(Tap('N'))}, "", 1, NOT_SAVED, "New", 0, 0},
    {"keys typed during playback act after the stop, in order",
     {Tap(VK_SPACE), Tap('Q') + Tap(VK_DOWN) + Tap('W'), Tap(VK_SPACE)}, "0=13 1=30 16=15 17=30", 3, NOT_SAVED, "Temp", 0, 0},
    {"Space, q, w, Space in one frame: play, stop, then both notes",
     {Tap(VK_SPACE) + Tap('Q') + Tap('W') + Tap(VK_SPACE)}, "0=13 1=30 8=15 9=30", 2, NOT_SAVED, "Temp", 0, 0},
    {"Enter then Backspace: the cut in row 0, the clearing in row 1",
     {Tap(VK_RETURN) + Tap(VK_BACK)}, "1=31", 2, NOT_SAVED, "Temp", 0, 0},
    // A press made with Ctrl down is a command or nothing.
    {"Ctrl+Z, Ctrl+Q, Ctrl+Y write nothing, also once Ctrl is let go",
     {Ctrl(Tap('Z') + Tap('Q') + Tap('Y'))}, "", 0, NOT_SAVED, "Temp", 0, 0},
    {"Ctrl+Z held over frames, Ctrl let go first: nothing",
     {{Down(VK_LCONTROL), Down('Z')}, {Up(VK_LCONTROL)}, {Up('Z')}}, "", 0, NOT_SAVED, "Temp", 0, 0},
    {"Ctrl+Enter and Ctrl+Backspace: nothing",
     {Ctrl(Tap(VK_RETURN) + Tap(VK_BACK))}, "", 0, NOT_SAVED, "Temp", 0, 0},
    // A modifier held reads as held: through Ctrl+Right, the next key is a Ctrl key.
    {"Ctrl held through Ctrl+Right, then S: saved, no volume typed",
     {KeyEvents{Down(VK_LCONTROL)} + Tap(VK_RIGHT), Tap('S'), {Up(VK_LCONTROL)}}, "", 0, "", "Temp", 0, 0},
    {"Ctrl held through Ctrl+Left and Ctrl+Right, then Down: four rows",
     {KeyEvents{Down(VK_LCONTROL)} + Tap(VK_LEFT), Tap(VK_RIGHT), Tap(VK_DOWN), {Up(VK_LCONTROL)}}, "", 4, NOT_SAVED, "Temp", 0, 0},
    // Command letters are the printed ones; the piano stays by position.
    {"AZERTY: Ctrl + printed Z (W position) is nothing, not New",
     {Ctrl(TapLabelled('W', 'Z'))}, "", 0, NOT_SAVED, "Temp", 0, 0},
    {"AZERTY: Ctrl + printed A (Q position) is Save As",
     {Ctrl(TapLabelled('Q', 'A'))}, "", 0, NOT_SAVED, "Temp", 1, 0},
    {"AZERTY: Ctrl + printed W (Z position) is New",
     {Tap('Q'), Ctrl(TapLabelled('Z', 'W'))}, "", 1, NOT_SAVED, "New", 0, 0},
    {"AZERTY: Ctrl + printed Q (A position) is nothing, not Save As",
     {Ctrl(TapLabelled('A', 'Q'))}, "", 0, NOT_SAVED, "Temp", 0, 0},
    {"AZERTY: printed A, W, Z (Q, Z, W positions) play C-4, C-3, D-4",
     {TapLabelled('Q', 'A') + TapLabelled('Z', 'W') + TapLabelled('W', 'Z')}, "0=13 1=30 8=1 9=30 16=15 17=30", 3, NOT_SAVED, "Temp", 0, 0},
    {"QWERTZ: Ctrl + printed Z (Y position) is nothing",
     {Ctrl(TapLabelled('Y', 'Z'))}, "", 0, NOT_SAVED, "Temp", 0, 0},
    {"QWERTZ: printed Z (Y position) plays A-4",
     {TapLabelled('Y', 'Z')}, "0=22 1=30", 1, NOT_SAVED, "Temp", 0, 0},
    {"Cyrillic: no Latin letter, so Ctrl+S goes by position and saves",
     {Tap('Q') + Ctrl(TapLabelled('S', NO_LETTER))}, "0=13 1=30", 1, "0=13 1=30", "Temp", 0, 0},
    // F4 quits only with Alt down at its press.
    {"Alt+Q, Alt let go, then F4 in one frame: the note, no quit",
     {Alt(Tap('Q')) + Tap(VK_F4)}, "0=13 1=30", 1, NOT_SAVED, "Temp", 0, 0},
    {"F4 down, then Alt: no quit",
     {{Down(VK_F4), Down(VK_RMENU), Up(VK_F4), Up(VK_RMENU)}}, "", 0, NOT_SAVED, "Temp", 0, 0},
    {"Alt+F4 tapped within a frame quits",
     {Alt(Tap(VK_F4))}, "", 0, NOT_SAVED, "Temp", 0, 1},
    {"a note, then Alt+F4 in one frame: the note is entered, then the program quits",
     {Tap('Q') + Alt(Tap(VK_F4))}, "0=13 1=30", 1, NOT_SAVED, "Temp", 0, 1},
    // What worked stays: a modifier let go before a key does not apply to it.
    {"Shift let go just before Down: one row",
     {{Down(VK_LSHIFT)}, KeyEvents{Up(VK_LSHIFT)} + Tap(VK_DOWN)}, "", 1, NOT_SAVED, "Temp", 0, 0},
    {"Shift+Down, then Down in one frame: eight rows, then one",
     {Shift(Tap(VK_DOWN)) + Tap(VK_DOWN)}, "", 9, NOT_SAVED, "Temp", 0, 0},
    {"Ctrl+Shift+Down: sixteen rows",
     {Ctrl(Shift(Tap(VK_DOWN)))}, "", 16, NOT_SAVED, "Temp", 0, 0},
    {"Shift+Q: the note, and eight rows down",
     {Shift(Tap('Q'))}, "0=13 1=30", 8, NOT_SAVED, "Temp", 0, 0},
    {"Ctrl let go just before N: the note A-4, not New",
     {{Down(VK_LCONTROL)}, KeyEvents{Up(VK_LCONTROL)} + Tap('N')}, "0=10 1=30", 1, NOT_SAVED, "Temp", 0, 0},
    {"Ctrl+S tapped within a frame saves",
     {Ctrl(Tap('S'))}, "", 0, "", "Temp", 0, 0},
};
// clang-format on

class KeyOrder : public FreshProgram {};

TEST_F(KeyOrder, EveryPressActsOnceInOrderWithItsModifiers) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        fs::remove("tunes/Temp.png");
        HeadlessReset();
        ResetProgramState();
        StartUp();
        int quit = 0;
        for (const KeyEvents& frame : c.frames) {
            ScriptKeys(frame);
            quit |= RunFrame();
        }
        for (int i = 0; i < SETTLING_FRAMES && quit == 0; ++i) quit |= RunFrame();
        EXPECT_EQ(ChannelZero(), c.song);
        EXPECT_EQ(CursorRow, c.row);
        EXPECT_EQ(TuneName, c.tune);
        EXPECT_EQ(static_cast<int>(HeadlessFileRequests().size()), c.dialogs);
        EXPECT_EQ(quit, c.quit);
        EXPECT_EQ(PlayerState, STATE_EDITING);
        if (!fs::exists("tunes/Temp.png")) {
            EXPECT_STREQ(NOT_SAVED, c.saved);
            continue;
        }
        LoadSong("Temp");
        ASSERT_TRUE(LastLoadSucceeded);
        EXPECT_EQ(ChannelZero(), c.saved);
    }
}

// Letters typed through a long playback wait for its stop. Beyond the queue's capacity the oldest
// go, so the Space that stops still counts, every kept letter is entered once after it, and Esc
// then quits: a full queue never leaves the keys dead.
TEST_F(KeyOrder, AFullQueueStillStopsEntersTheNewestAndQuits) {
    HeadlessReset();
    ResetProgramState();
    StartUp();
    ScriptKeys(Tap(VK_SPACE));
    EXPECT_EQ(RunFrame(), 0);
    ASSERT_EQ(PlayerState, STATE_PATTERN);
    KeyEvents letters;
    for (int i = 0; i < KEY_PRESS_CAPACITY + 10; ++i) letters = letters + Tap('Q');
    ScriptKeys(letters);
    EXPECT_EQ(RunFrame(), 0);
    ScriptKeys(Tap(VK_SPACE));
    EXPECT_EQ(RunFrame(), 0);
    EXPECT_EQ(PlayerState, STATE_EDITING);
    EXPECT_EQ(RunFrame(), 0);
    const int kept = KEY_PRESS_CAPACITY - 1;  // the Space took one place
    EXPECT_EQ(CursorRow, kept % ROW_COUNT);
    EXPECT_EQ(KeyPressCount(), 0);
    ScriptKeys(Tap(VK_ESCAPE));
    EXPECT_EQ(RunFrame(), 1);
}

}  // namespace
