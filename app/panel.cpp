// The control panel across the top (song name, tempo, pattern, mutes, instruments, the song
// player's figures) and the status bar along the bottom.
#include "panel.h"

#include <string>

#include "controls.h"
#include "instruments.h"
#include "pattern_grid.h"
#include "platform/platform.h"
#include "state.h"
#include "transport.h"

namespace {

// ---- Status texts -------------------------------------------------------------------------------

constexpr int ANY = -1;
struct StatusRule {
    int state, column, effect;
    const char* text;
};
// The first rule that matches names the bar; the effect is that of the cell under the cursor.
constexpr StatusRule STATUS_TEXTS[] = {
    {STATE_PATTERN, ANY, ANY, "Playing Pattern"},
    {STATE_SONG, ANY, ANY, "Playing Song"},
    {STATE_EDITING, NOTE_COLUMN, ANY, "Note"},
    {STATE_EDITING, VOLUME_COLUMN, ANY, "Volume"},
    {STATE_EDITING, EFFECT_COLUMN, EFFECT_PITCH_UP, " 1 [z] - Pitch Up"},
    {STATE_EDITING, EFFECT_COLUMN, EFFECT_PITCH_DOWN, " 2 [s] - Pitch Down"},
    {STATE_EDITING, EFFECT_COLUMN, EFFECT_PITCH_UP_FAST, " 3 [x] - Pitch Up Fast"},
    {STATE_EDITING, EFFECT_COLUMN, EFFECT_PITCH_DOWN_FAST, " 4 [d] - Pitch Down Fast"},
    {STATE_EDITING, EFFECT_COLUMN, EFFECT_PATTERN_BREAK, " 8 [b] - Pattern Break"},
    {STATE_EDITING, EFFECT_COLUMN, EFFECT_ORDER, "27 [o] - Order"},
    {STATE_EDITING, EFFECT_COLUMN, ANY, "Effect (Keyboard = effect, Numpad = value)"},
};

bool Matches(const StatusRule& rule) {
    if (rule.state != PlayerState) return false;
    if (rule.column != ANY && rule.column != CursorColumn) return false;
    return rule.effect == ANY || rule.effect == SongData[CellIndex];
}

// ---- Layout -------------------------------------------------------------------------------------

constexpr int WHITE = 255;
constexpr double OPAQUE = 1.0;
constexpr double LEFT = 0, MIDDLE = 1, RIGHT = 2;  // alignments of DrawTextAligned
constexpr double TOP = 0;

struct Rect {
    int x, y, width, height;
};
struct Colour {
    int red, green, blue;
};
constexpr Rect PANEL = {0, 0, SCREEN_WIDTH, PANEL_HEIGHT};
constexpr Colour PANEL_COLOUR = {PANEL_RED, PANEL_GREEN, PANEL_BLUE};
constexpr Rect STATUS_BAR = {0, STATUS_BAR_TOP, SCREEN_WIDTH, 20};
constexpr Colour STATUS_BAR_COLOUR = {140, 140, 180};

// A label: its text anchor (left-aligned, vertically centred) and its hover box.
struct Label {
    int anchorX, anchorY;
    int boxX, boxY, boxWidth, boxHeight;
};
constexpr Label FILE_LABEL = {PANEL_LABEL_X, FILE_LABEL_CENTRE_Y, 128, FILE_LABEL_CENTRE_Y, 240, 12};
constexpr Label TEMPO_LABEL = {PANEL_LABEL_X, 28, 68, 28, 120, 12};
constexpr Label PATTERN_LABEL = {PANEL_LABEL_X, 44, 68, 44, 120, 12};
// No more of the song name than fits across the panel is copied or drawn, however long it is.
constexpr int FILE_NAME_CELLS = PANEL.width / TEXT_CELL_WIDTH;

// Per-channel controls, centred on the channel's column of the grid.
constexpr int CHANNEL_CENTRE_X = GRID_FIRST_CHANNEL_X + GRID_CHANNEL_WIDTH / 2, CHANNEL_WIDTH = GRID_CHANNEL_WIDTH;
constexpr int CHANNEL_PATTERN_Y = 150, MUTE_Y = 170, INSTRUMENT_Y = 190;
constexpr int CHANNEL_BOX_WIDTH = 100, CHANNEL_BOX_HEIGHT = 16;
const char* const INSTRUMENT_NAMES[ChannelCount] = {"Drum ", "Drum ", "Lead ", "Accompany ", "Bass "};

constexpr int STATS_RIGHT = 798;
constexpr int STATS_LINE_Y[] = {12, 28, 40, 56, 68};

const char* const FILE_LABEL_MESSAGE = "Clicking this does nothing!";
constexpr int NOTIFY_INFORMATION = 0;

void SetColour(const Colour& colour) { SetColor(colour.red, colour.green, colour.blue); }
void SetWhite() { SetColor(WHITE, WHITE, WHITE); }
void Fill(const Rect& rect) { DrawRect(rect.x, rect.y, rect.width, rect.height); }

// Draws the label, then its box over it (dim, or lit under the mouse); 1 when the mouse is on it.
int DrawLabel(const Label& label, const std::string& text) {
    DrawTextAligned(label.anchorX, label.anchorY, text, LEFT, MIDDLE);
    return HoverBox(label.boxX, label.boxY, label.boxWidth, label.boxHeight);
}

// ---- Panel controls, in paint order -------------------------------------------------------------

void FileLabel() {
    if (!DrawLabel(FILE_LABEL, "File : " + LeftCharacters(TuneName, FILE_NAME_CELLS)) || LeftClick == 0) return;
    LeftClick = 0;
    StopKeepingMutes();
    TSystemDriver::Notify(FILE_LABEL_MESSAGE, NOTIFY_INFORMATION);
}

// A press at a limit does nothing and is left for the controls after it.
void TempoLabel() {
    if (!DrawLabel(TEMPO_LABEL, "Tempo : " + IntToString(Tempo))) return;
    if (LeftClick != 0 && TempoSetting < TEMPO_MAX) {
        LeftClick = 0;
        TempoSetting += TEMPO_STEP;
    }
    if (RightClick != 0 && TempoSetting > TEMPO_MIN) {
        RightClick = 0;
        TempoSetting -= TEMPO_STEP;
    }
    Tempo = TempoSetting;  // hovering alone brings a song's drawn tempo back to the setting
}

void PatternLabel() {
    if (!DrawLabel(PATTERN_LABEL, "Pattern : " + IntToString(EditPattern))) return;
    if (LeftClick != 0) {
        LeftClick = 0;
        EditPattern = (EditPattern + 1) % PatternCount;
    }
    if (RightClick != 0) {
        RightClick = 0;
        EditPattern = (EditPattern + PatternCount - 1) % PatternCount;
    }
}

int ChannelCentreX(int channel) { return CHANNEL_CENTRE_X + CHANNEL_WIDTH * channel; }

int ChannelBox(int channel, int y) {
    return HoverBox(ChannelCentreX(channel), y, CHANNEL_BOX_WIDTH, CHANNEL_BOX_HEIGHT);
}

// The click is left in place: nothing drawn later lies under a MUTE box.
void MuteSwitch(int channel) {
    DrawTextAligned(ChannelCentreX(channel), MUTE_Y, "MUTE", MIDDLE, MIDDLE);
    if (ChannelBox(channel, MUTE_Y) && LeftClick != 0) ChannelMuted[channel] = 1 - ChannelMuted[channel];
}

void ChannelPatternLine(int channel) {
    DrawTextAligned(ChannelCentreX(channel), CHANNEL_PATTERN_Y, "Pattern " + IntToString(ChannelPattern[channel]),
                    MIDDLE, MIDDLE);
}

// Both drum channels step over the drum kits. Without loaded variants there is nothing to step.
int VariantCount(int channel) { return InstrumentCount[InstrumentType(channel)]; }

void StepVariantForward(int channel) {
    const int count = VariantCount(channel);
    int& variant = InstrumentVariant[channel + 1];
    if (count >= 1) variant = variant % count + 1;
}

void StepVariantBack(int channel) {
    const int count = VariantCount(channel);
    int& variant = InstrumentVariant[channel + 1];
    if (count >= 1) variant = (variant + count - 2) % count + 1;
}

// One label, two boxes laid one over the other: the left button steps forward, the right back.
void InstrumentLabel(int channel) {
    const std::string text = INSTRUMENT_NAMES[channel] + IntToString(InstrumentVariant[channel + 1]);
    DrawTextAligned(ChannelCentreX(channel), INSTRUMENT_Y, text, MIDDLE, MIDDLE);
    if (ChannelBox(channel, INSTRUMENT_Y) && LeftClick != 0) {
        LeftClick = 0;
        StepVariantForward(channel);
    }
    if (ChannelBox(channel, INSTRUMENT_Y) && RightClick != 0) {
        RightClick = 0;
        StepVariantBack(channel);
    }
}

void ChannelControls() {
    SetWhite();
    for (int channel = 0; channel < ChannelCount; ++channel) {
        MuteSwitch(channel);
        if (PlayerState == STATE_SONG) ChannelPatternLine(channel);
        InstrumentLabel(channel);
    }
}

void PlayerStats() {
    SetWhite();
    SetAlpha(OPAQUE);
    const std::string lines[] = {
        "Player Stats",
        "Seed " + IntToString(SongSeed),
        "Pattern " + IntToString(SectionNumber),
        "Repeats : " + IntToString(RepeatsLeft),
        "Chords : " + ChordQueue,
    };
    for (size_t line = 0; line < std::size(lines); ++line)
        DrawTextAligned(STATS_RIGHT, STATS_LINE_Y[line], lines[line], RIGHT, TOP);
}

void StatusBar() {
    SetColour(STATUS_BAR_COLOUR);
    SetAlpha(OPAQUE);
    Fill(STATUS_BAR);
    SetColor(0, 0, 0);
    DrawTextAligned(STATUS_TEXT_X, STATUS_BAR_TOP, StatusText, LEFT, TOP);
}

}  // namespace

void SetStatusText() {
    for (const StatusRule& rule : STATUS_TEXTS) {
        if (!Matches(rule)) continue;
        StatusText = rule.text;
        return;
    }
}

// Each label is drawn before its box and before its clicks act, so a changed value shows from
// the next frame on.
void DrawPanels() {
    SetColour(PANEL_COLOUR);
    Fill(PANEL);
    SetWhite();
    FileLabel();
    TempoLabel();
    PatternLabel();
    ChannelControls();
    if (PlayerState == STATE_SONG) PlayerStats();
    StatusBar();
}
