// Keys act as typed, in whole frames of the program: a modifier applies to the keys pressed
// while it was down, a letter starts a command only when Ctrl was down at its press, and the
// editor's letters typed during playback act after the stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/program.h"
#include "app/state.h"
#include "support/fresh_program.h"
#include "support/key_events.h"

namespace fs = std::filesystem;

namespace {

constexpr int START_ROW = 10;
constexpr int MARK_ROW = 40;  // a filled cell far from the typing: gone after a cut or paste
constexpr int MARK = 7;

class KeyTiming : public FreshProgram {
protected:
    void SetUp() override {
        FreshProgram::SetUp();
        Start();
    }
    // A freshly started program, cursor on row 10, a marked cell in channel 0.
    static void Start() {
        HeadlessReset();
        ResetProgramState();
        StartUp();
        CursorRow = START_ROW;
        SongData[Mark()] = MARK;
    }
    static int Mark() { return CellStart(0, 0, MARK_ROW) + 2; }
    static int Note(int row) { return SongData[CellStart(0, 0, row)]; }
    // One frame of the whole program with these events delivered before it; 1 when it quits.
    static int Frame(const KeyEvents& events = {}) {
        ScriptKeys(events);
        return RunFrame();
    }
};

TEST_F(KeyTiming, PressAndReleaseOrdersWithinOneFrame) {
    struct Case {
        const char* name;
        KeyEvents before;  // delivered in an earlier frame
        KeyEvents frame;
        int ctrl, shift;  // as the frame sampled them
        int row, note;    // the cursor after two more frames, the note typed at row 10
        bool saved, emptied, channelKept;
    };
    const Case cases[] = {
        {"Ctrl let go before N enters the note",
         {Down(VK_LCONTROL)},
         KeyEvents{Up(VK_LCONTROL)} + Tap('N'),
         0,
         0,
         11,
         10,
         false,
         false,
         true},
        {"Shift let go before Down moves one row",
         {Down(VK_LSHIFT)},
         KeyEvents{Up(VK_LSHIFT)} + Tap(VK_DOWN),
         0,
         0,
         11,
         0,
         false,
         false,
         true},
        {"Shift+Down tapped moves eight rows",
         {},
         KeyEvents{Down(VK_RSHIFT)} + Tap(VK_DOWN) + KeyEvents{Up(VK_RSHIFT)},
         0,
         1,
         18,
         0,
         false,
         false,
         true},
        {"Ctrl+S tapped saves",
         {},
         KeyEvents{Down(VK_LCONTROL)} + Tap('S') + KeyEvents{Up(VK_LCONTROL)},
         1,
         0,
         10,
         0,
         true,
         false,
         true},
        {"Ctrl+N tapped empties the song",
         {},
         KeyEvents{Down(VK_RCONTROL)} + Tap('N') + KeyEvents{Up(VK_RCONTROL)},
         1,
         0,
         10,
         0,
         false,
         true,
         false},
        {"X then Ctrl+S saves, and X is a note, not a cut",
         {},
         KeyEvents{Down('X'), Down(VK_LCONTROL), Up('X')} + Tap('S') + KeyEvents{Up(VK_LCONTROL)},
         1,
         0,
         11,
         3,
         true,
         false,
         true},
        {"V then Ctrl is a note, not a paste",
         {},
         Tap('V') + KeyEvents{Down(VK_LCONTROL)},
         1,
         0,
         11,
         6,
         false,
         false,
         true},
        {"Ctrl+S then N saves, and N is a note",
         {},
         KeyEvents{Down(VK_LCONTROL)} + Tap('S') + KeyEvents{Up(VK_LCONTROL)} + Tap('N'),
         1,
         0,
         11,
         10,
         true,
         false,
         true},
        {"Ctrl tapped alone, then N",
         {},
         KeyEvents{Down(VK_LCONTROL), Up(VK_LCONTROL)} + Tap('N'),
         0,
         0,
         11,
         10,
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove("tunes/Temp.png");
        Start();
        Frame(c.before);
        ASSERT_EQ(Frame(c.frame), 0);
        EXPECT_EQ(CtrlHeld, c.ctrl);
        EXPECT_EQ(ShiftHeld, c.shift);
        Frame();
        Frame();
        EXPECT_EQ(CursorRow, c.row);
        EXPECT_EQ(Note(START_ROW), c.note);
        EXPECT_EQ(fs::exists("tunes/Temp.png"), c.saved);
        EXPECT_EQ(TuneName, c.emptied ? "New" : "Temp");
        EXPECT_EQ(SongData[Mark()], c.channelKept ? MARK : 0);
        EXPECT_TRUE(HeadlessFileRequests().empty());
    }
}

TEST_F(KeyTiming, AltF4TappedWithinOneFrameQuits) {
    EXPECT_EQ(Frame({Down(VK_LMENU), Down(VK_F4), Up(VK_F4), Up(VK_LMENU)}), 1);
}

TEST_F(KeyTiming, AltLetGoBeforeF4DoesNotQuit) {
    Frame({Down(VK_RMENU)});
    EXPECT_EQ(Frame({Up(VK_RMENU), Down(VK_F4), Up(VK_F4)}), 0);
}

TEST_F(KeyTiming, CommandLettersTypedDuringPlaybackAreNotesAfterTheStop) {
    const struct {
        int key, note;
    } letters[] = {{'S', 2}, {'X', 3}, {'C', 5}, {'V', 6}, {'N', 10}, {'W', 15}, {'O', 27}, {'L', 14}};
    for (const auto& letter : letters) {
        SCOPED_TRACE(static_cast<char>(letter.key));
        Start();
        Frame(Tap(VK_SPACE));
        ASSERT_EQ(PlayerState, STATE_PATTERN);
        Frame(Tap(letter.key));
        Frame({Down(VK_LCONTROL)});  // a later Ctrl does not make a command of it
        Frame(KeyEvents{Up(VK_LCONTROL)} + Tap(VK_SPACE));
        ASSERT_EQ(PlayerState, STATE_EDITING);
        const int row = CursorRow;
        Frame();
        EXPECT_EQ(Note(row), letter.note);
        EXPECT_EQ(CursorRow, row + 1);
        EXPECT_EQ(TuneName, "Temp");
        EXPECT_EQ(SongData[Mark()], MARK);
        EXPECT_TRUE(HeadlessFileRequests().empty());
        EXPECT_FALSE(fs::exists("tunes/Temp.png"));
    }
}

TEST_F(KeyTiming, MainAndAlternativeKeyInOneFrameEnterTheNumberTwiceInThatFrame) {
    const struct {
        int key, alternative, number;
    } pairs[] = {
        {'Q', VK_OEM_COMMA, 13}, {'2', 'L', 14}, {'W', VK_OEM_PERIOD, 15}, {'3', VK_OEM_1, 16}, {'E', VK_OEM_2, 17}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.number);
        Start();
        Frame(Tap(pair.key) + Tap(pair.alternative));
        EXPECT_EQ(CursorRow, START_ROW + 2);
        EXPECT_EQ(Note(START_ROW), pair.number);
        EXPECT_EQ(Note(START_ROW + 1), pair.number);
    }
}

}  // namespace
