/*
 * Clears the screen, draws the panel with DrawPanels, and checks both what its mouse controls
 * change and the pixels they leave. Clicks are set straight in LeftClick and RightClick, with the
 * pointer placed by HeadlessMouseMove before a Draw; a control that uses a click sets it back to
 * 0, and the tests check whether it did. The pixel tests rasterize the headless screen and compare
 * the shape of the ink with ReferenceTextMask at each text's expected place. SetUp fills the
 * instrument counts and variants that the labels and buttons step through.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/commands.h"
#include "app/keyboard.h"
#include "app/panel.h"
#include "app/state.h"
#include "support/screen_pixels.h"
#include "support/fresh_program.h"

namespace {

constexpr uint32_t PANEL = Rgb(0, 0, 120);
constexpr uint32_t STATUS_BAR = Rgb(140, 140, 180);
constexpr uint32_t BLACK = Rgb(0, 0, 0);

// Channels' controls are 120 px apart: channel 0 is centred at 108 and channel 4 at 588, and their
// texts are centred on these.
int ChannelCentre(int channel) { return 108 + 120 * channel; }

class Panel : public FreshProgram {
protected:
    void SetUp() override {
        FreshProgram::SetUp();
        SetBlend(BLEND_ALPHA);
        // The counts and first variants that start-up's instrument load gives.
        const int counts[] = {0, 4, 3, 3, 4};
        const int variants[] = {0, 2, 1, 3, 1, 3};
        // Counts are indexed by instrument type 1 to 4, variants by channel + 1, so entry 1
        // belongs to channel 0.
        for (int type = 1; type <= 4; ++type) InstrumentCount[type] = counts[type];
        for (int entry = 1; entry <= 5; ++entry) InstrumentVariant[entry] = variants[entry];
    }
    static void Draw() {
        Cls();
        DrawPanels();
    }
};

// ---- Tempo ---------------------------------------------------------------------------------------

TEST_F(Panel, TempoStepsByFiveWithinFiveTo320) {
    // The tempo label at (68, 28); from 95 each right press lowers the setting by 5, so 18 presses
    // reach 5.
    HeadlessMouseMove(68, 28);
    for (int press = 1; press <= 18; ++press) {
        RightClick = 1;
        Draw();
        EXPECT_EQ(RightClick, 0);
        EXPECT_EQ(TempoSetting, 95 - 5 * press);
    }
    RightClick = 1;
    Draw();
    EXPECT_EQ(TempoSetting, 5);
    EXPECT_EQ(RightClick, 1);  // a press at the limit is not used
    RightClick = 0;

    // From 5, 63 left presses of 5 reach 320; one more press at the limit leaves LeftClick set,
    // and Tempo has followed because the pointer is over the label.
    for (int press = 1; press <= 63; ++press) {
        LeftClick = 1;
        Draw();
        EXPECT_EQ(LeftClick, 0);
    }
    EXPECT_EQ(TempoSetting, 320);
    LeftClick = 1;
    Draw();
    EXPECT_EQ(TempoSetting, 320);
    EXPECT_EQ(LeftClick, 1);
    EXPECT_EQ(Tempo, 320);
}

TEST_F(Panel, FortyFiveLeftPressesFrom95Reach320) {
    HeadlessMouseMove(68, 28);
    // 95 + 45 * 5 = 320.
    for (int press = 0; press < 45; ++press) {
        LeftClick = 1;
        Draw();
    }
    EXPECT_EQ(TempoSetting, 320);
}

// Tempo is copied from TempoSetting only while the pointer is over the tempo label: at x 300 it
// keeps 80, over the label it becomes 95.
TEST_F(Panel, HoveringTheTempoSetsTheTempoInUse) {
    Tempo = 80;
    HeadlessMouseMove(300, 28);
    Draw();
    EXPECT_EQ(Tempo, 80);
    HeadlessMouseMove(68, 28);
    Draw();
    EXPECT_EQ(Tempo, 95);
}

TEST_F(Panel, TempoPressesAwayFromTheLabelDoNothing) {
    HeadlessMouseMove(68, 22);  // the box's top row is not inside
    LeftClick = RightClick = 1;
    Draw();
    EXPECT_EQ(TempoSetting, 95);
    EXPECT_EQ(LeftClick, 1);
    EXPECT_EQ(RightClick, 1);
}

// ---- Pattern -------------------------------------------------------------------------------------

struct PatternCase {
    int start, left, right;
    int expected;
};

TEST_F(Panel, PatternLabelStepsAndWrapsBothWays) {
    // A click acts as one step whatever its count: from 63, left 3 and right 1 step up and down
    // once and stay 63, both buttons together cancel, and the steps wrap 63 to 0 and 0 to 63.
    const PatternCase cases[] = {
        {10, 1, 0, 11}, {10, 0, 1, 9}, {63, 1, 0, 0}, {0, 0, 1, 63}, {10, 1, 1, 10}, {63, 3, 1, 63},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " left " << c.left << " right " << c.right);
        EditPattern = c.start;
        LeftClick = c.left;
        RightClick = c.right;
        HeadlessMouseMove(68, 44);
        Draw();
        EXPECT_EQ(EditPattern, c.expected);
        EXPECT_EQ(LeftClick, 0);
        EXPECT_EQ(RightClick, 0);
    }
}

// ---- Per-channel controls ------------------------------------------------------------------------

struct VariantCase {
    int channel, start, left, right;
    int expected;
};

TEST_F(Panel, InstrumentButtonsStepTheVariantOverItsTypesCount) {
    // The variant wraps over 1 to the count of the channel's type: channels 0, 1 and 4 have 4 and
    // channels 2 and 3 have 3, so 3 stepped up on channel 2 gives 1 and 1 stepped down gives 3;
    // comparing the whole array checks that no other entry changes.
    const VariantCase cases[] = {
        {4, 4, 1, 0, 1}, {4, 1, 0, 1, 4}, {4, 2, 1, 0, 3}, {4, 3, 0, 1, 2}, {0, 4, 1, 0, 1},
        {0, 1, 0, 1, 4}, {1, 4, 1, 0, 1}, {1, 1, 0, 1, 4},  // both drums: 4 kits
        {2, 3, 1, 0, 1}, {2, 1, 0, 1, 3}, {3, 3, 1, 0, 1}, {3, 1, 0, 1, 3}, {2, 2, 1, 1, 2},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " from " << c.start);
        InstrumentVariant[c.channel + 1] = c.start;
        std::array<int, 8> expected = InstrumentVariant;
        expected[c.channel + 1] = c.expected;
        LeftClick = c.left;
        RightClick = c.right;
        HeadlessMouseMove(ChannelCentre(c.channel), 190);
        Draw();
        EXPECT_EQ(InstrumentVariant, expected);
        EXPECT_EQ(LeftClick, 0);
        EXPECT_EQ(RightClick, 0);
    }
}

// With every count 0 and the variant 0, neither button changes the variant.
TEST_F(Panel, InstrumentButtonsWithoutVariantsDoNothing) {
    InstrumentCount.fill(0);
    InstrumentVariant[5] = 0;
    HeadlessMouseMove(ChannelCentre(4), 190);
    LeftClick = 1;
    Draw();
    RightClick = 1;
    Draw();
    EXPECT_EQ(InstrumentVariant[5], 0);
}

// The mute box toggles on a left click but leaves LeftClick at 1, so the next Draw with the same
// click toggles back; a right click does not toggle.
TEST_F(Panel, MuteTogglesAndLeavesTheClick) {
    HeadlessMouseMove(ChannelCentre(2), 170);
    LeftClick = 1;
    Draw();
    EXPECT_EQ(ChannelMuted[2], 1);
    EXPECT_EQ(LeftClick, 1);
    Draw();
    EXPECT_EQ(ChannelMuted[2], 0);
    for (int channel : {0, 1, 3, 4}) EXPECT_EQ(ChannelMuted[channel], 0);
    RightClick = 1;
    LeftClick = 0;
    Draw();
    EXPECT_EQ(ChannelMuted[2], 0);
}

TEST_F(Panel, ChannelControlsBoxesEndAtTheirEdges) {
    // MUTE of channel 1: centre (228, 170), 100 x 16: inside for x 179..277 and y 163..177.
    struct Case {
        int x, y, muted;
    };
    // x 179 and 277 and y 163 and 177 are inside; one pixel past each edge is outside.
    const Case cases[] = {{179, 163, 1}, {277, 177, 1}, {178, 170, 0}, {278, 170, 0}, {228, 162, 0}, {228, 178, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ChannelMuted[1] = 0;
        HeadlessMouseMove(c.x, c.y);
        LeftClick = 1;
        Draw();
        EXPECT_EQ(ChannelMuted[1], c.muted);
    }
}

// ---- File label ----------------------------------------------------------------------------------

TEST_F(Panel, FileLabelClickStopsPlaybackAndSaysItDoesNothing) {
    PlayerState = STATE_SONG;
    ChannelMuted[1] = ChannelMuted[3] = 1;
    ChannelVoice[2] = TAudioDriver::AllocChannel();
    HeadlessMouseMove(100, 12);
    LeftClick = 1;
    Draw();
    EXPECT_EQ(LeftClick, 0);
    EXPECT_EQ(PlayerState, STATE_EDITING);
    EXPECT_EQ(ChannelVoice[2], nullptr);
    EXPECT_EQ(ChannelMuted[1], 1);
    EXPECT_EQ(ChannelMuted[3], 1);
    ASSERT_EQ(HeadlessNotifications().size(), 1u);
    EXPECT_EQ(HeadlessNotifications()[0], "Clicking this does nothing!");
}

// At these four points the file label takes the click in DrawPanels, so HandleFileCommands finds
// none: the tune name and song data stay, and each point adds one notification, four in all.
TEST_F(Panel, FileLabelWinsTheCornerItSharesWithTheNewIcon) {
    SongData[CellStart(0, 2, 5)] = 13;
    for (int x : {240, 247}) {
        for (int y : {16, 17}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            HeadlessMouseMove(x, y);
            LeftClick = 1;
            Cls();
            DrawPanels();
            HandleFileCommands();
            EXPECT_EQ(TuneName, "Temp");
            EXPECT_EQ(SongData[CellStart(0, 2, 5)], 13);
        }
    }
    EXPECT_EQ(HeadlessNotifications().size(), 4u);
}

// ---- Status texts --------------------------------------------------------------------------------

struct StatusCase {
    int state, column, effect;
    std::string text;
};

TEST_F(Panel, StatusTextNamesTheColumnOrWhatPlays) {
    // In the effect column effects 1 to 4, 8 and 27 are named with their letter, other values such
    // as 5 and 31 show the general prompt, and in pattern or song play the status names what plays
    // whatever the column; HandleEditKeys sets the text, not the draw.
    const StatusCase cases[] = {
        {0, 0, 0, "Note"},
        {0, 1, 8, "Volume"},
        {0, 2, 0, "Effect (Keyboard = effect, Numpad = value)"},
        {0, 2, 1, " 1 [z] - Pitch Up"},
        {0, 2, 2, " 2 [s] - Pitch Down"},
        {0, 2, 3, " 3 [x] - Pitch Up Fast"},
        {0, 2, 4, " 4 [d] - Pitch Down Fast"},
        {0, 2, 5, "Effect (Keyboard = effect, Numpad = value)"},
        {0, 2, 8, " 8 [b] - Pattern Break"},
        {0, 2, 27, "27 [o] - Order"},
        {0, 2, 31, "Effect (Keyboard = effect, Numpad = value)"},
        {1, 0, 0, "Playing Pattern"},
        {1, 2, 8, "Playing Pattern"},
        {2, 1, 0, "Playing Song"},
        {2, 2, 27, "Playing Song"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.text);
        ResetProgramState();
        PlayerState = c.state;
        EditPattern = 6;
        CursorRow = 9;
        CursorChannel = 3;
        CursorColumn = c.column;
        SongData[CellStart(6, 3, 9) + 2] = c.effect;
        HandleEditKeys();
        EXPECT_EQ(StatusText, c.text);
    }
}

// The bar fills rows 586 to 599 across the width, the row above stays black from Cls, and the only
// ink on the bar is black, shaped as "Volume" drawn at x 2.
TEST_F(Panel, StatusBarShowsTheTextInBlack) {
    StatusText = "Volume";
    Draw();
    HeadlessRasterize();
    EXPECT_EQ(HeadlessPixel(0, 586), STATUS_BAR);
    EXPECT_EQ(HeadlessPixel(799, 599), STATUS_BAR);
    EXPECT_EQ(HeadlessPixel(400, 585), BLACK);
    EXPECT_EQ(InkColours(0, 586, 800, 14, {STATUS_BAR}), std::set<uint32_t>{BLACK});
    const std::vector<int> shown = InkMask(0, 586, 100, 14, {STATUS_BAR});
    EXPECT_EQ(shown, ReferenceTextMask("Volume", 2, 586, 0, 586, 100, 14));
}

TEST_F(Panel, PanelBackgroundCoversTheTop200Rows) {
    // The pointer is kept below the panel; rows 0 to 199 take the panel colour and row 200 stays
    // black.
    HeadlessMouseMove(700, 500);
    Draw();
    HeadlessRasterize();
    EXPECT_EQ(HeadlessPixel(0, 0), PANEL);
    EXPECT_EQ(HeadlessPixel(799, 199), PANEL);
    EXPECT_EQ(HeadlessPixel(400, 200), BLACK);
}

// ---- Texts of the panel --------------------------------------------------------------------------

// The label texts lie under one dim box (or two for the instrument label), so their ink is white
// darkened by the box; only the ink's shape is compared with the text drawn at the expected place.
struct PanelTextCase {
    std::string text;
    int left, top;
};

TEST_F(Panel, LabelsAndChannelTextsStandAtTheirAnchors) {
    TuneName = "Temp";
    EditPattern = 12;
    TempoSetting = Tempo = 100;
    ChannelMuted[0] = 1;
    const PanelTextCase cases[] = {
        {"File : Temp", 8, 4},     {"Tempo : 100", 8, 20}, {"Pattern : 12", 8, 36}, {"MUTE", 92, 162},
        {"MUTE", 572, 162},        {"Drum 2", 84, 182},    {"Drum 1", 204, 182},    {"Lead 3", 324, 182},
        {"Accompany 1", 424, 182}, {"Bass 3", 564, 182},
    };
    HeadlessMouseMove(799, 599);
    for (const PanelTextCase& c : cases) {
        SCOPED_TRACE(c.text);
        Draw();
        HeadlessRasterize();
        // 8 px per character; the window compared reaches 4 px beyond each side and 14 rows from
        // one below the text's top. Channel texts are centred: "Drum 2" is 48 px wide, and 108 -
        // 24 = 84.
        const int width = 8 * static_cast<int>(c.text.size());
        const std::set<uint32_t> backgrounds = {PANEL, Rgb(0, 0, 90), Rgb(0, 0, 68)};
        const std::vector<int> shown = InkMask(c.left - 4, c.top + 1, width + 8, 14, backgrounds);
        const std::vector<int> expected =
            ReferenceTextMask(c.text, c.left, c.top, c.left - 4, c.top + 1, width + 8, 14);
        EXPECT_GT(InkCount(expected), 0);
        EXPECT_EQ(shown, expected);
    }
}

// The figures show in white on the panel in song play, and the same draw in pattern play leaves no
// ink in their windows; only the patterns of channels 1 and 3 are checked, centred as "Pattern 17"
// is 80 px wide and 228 - 40 = 188.
TEST_F(Panel, PlayerStatsAndChannelPatternsShowOnlyInSongPlay) {
    SongSeed = -5;
    SectionNumber = 3;
    RepeatsLeft = 2;
    ChordQueue = "QQJJ";
    ChannelPattern = {4, 17, 0, 63, 9, 0, 0, 0};
    const PanelTextCase stats[] = {
        {"Player Stats", 702, 12},  {"Seed -5", 742, 28},     {"Pattern 3", 726, 40},   {"Repeats : 2", 710, 56},
        {"Chords : QQJJ", 694, 68}, {"Pattern 17", 188, 142}, {"Pattern 63", 428, 142},
    };
    HeadlessMouseMove(0, 599);
    for (const PanelTextCase& c : stats) {
        SCOPED_TRACE(c.text);
        // Rows 4 to 11 of the text's cells, which the lines above and below do not reach.
        const int width = 8 * static_cast<int>(c.text.size());
        // The window starts 8 px left of the text and 4 rows below its top and is 8 rows tall.
        const int left = c.left - 8, top = c.top + 4;
        const std::vector<int> expected = ReferenceTextMask(c.text, c.left, c.top, left, top, width + 8, 8);
        ASSERT_GT(InkCount(expected), 0);
        PlayerState = STATE_SONG;
        Draw();
        HeadlessRasterize();
        EXPECT_EQ(InkMask(left, top, width + 8, 8, {PANEL}), expected);
        EXPECT_EQ(InkColours(left, top, width + 8, 8, {PANEL}), std::set<uint32_t>{Rgb(255, 255, 255)});
        PlayerState = STATE_PATTERN;
        Draw();
        HeadlessRasterize();
        EXPECT_EQ(InkCount(InkMask(left, top, width + 8, 8, {PANEL})), 0);
    }
}

// The Draw that takes the file label's click already leaves the player stats and the channel
// patterns without ink, so stopping hides them in the same frame.
TEST_F(Panel, FileLabelClickInSongPlayHidesTheSongFiguresAtOnce) {
    PlayerState = STATE_SONG;
    ChannelPattern[0] = 17;
    HeadlessMouseMove(100, 12);
    LeftClick = 1;
    Draw();
    HeadlessRasterize();
    EXPECT_EQ(PlayerState, STATE_EDITING);
    EXPECT_EQ(InkColours(600, 0, 200, 90, {PANEL}), std::set<uint32_t>{});
    EXPECT_EQ(InkColours(40, 140, 140, 16, {PANEL}), std::set<uint32_t>{});
}

}  // namespace
