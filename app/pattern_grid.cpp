// The pattern grid: the grey cursor-row band, the cursor box, and the five channels of the shown
// pattern scrolled so that the cursor row lies on the band. A click on a field moves the cursor.
#include "pattern_grid.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "controls.h"
#include "note_tables.h"
#include "platform/platform.h"
#include "state.h"

namespace {

// Colour kinds of the grid, as single-precision components.
enum SchemeKind : int {
    KIND_CURSOR_ROW = 1,  // yellow: cursor row of the cursor channel; muted volume and effect
    KIND_CURSOR_CHANNEL = 2,  // orange: the other rows of the cursor channel
    KIND_CHANNEL = 3,     // blue: other channels, every channel in song play, row numbers
    KIND_CURSOR_FIELD = 4,  // white: the field under the cursor; the cursor row's number
    KIND_MUTED_NOTE = 5,  // red: note field of a muted channel
    KIND_BREAK = 6,       // green: an effect field holding the pattern break
};
struct SchemeColour {
    float red, green, blue;
};
constexpr SchemeColour SCHEME_COLOURS[] = {
    {0, 0, 0},        // 0: any unknown kind is black
    {255, 255, 0},    // 1
    {255, 125, 0},    // 2
    {0, 125, 255},    // 3
    {255, 255, 255},  // 4
    {255, 0, 0},      // 5
    {100, 255, 100},  // 6
};
constexpr int SCHEME_KINDS = sizeof(SCHEME_COLOURS) / sizeof(SCHEME_COLOURS[0]);

constexpr float FULL = 1.0f;
constexpr float BEAT_ROW = 0.7f;   // rows 0, 4, 8, ...: single precision 0.699999988
constexpr float OTHER_ROW = 0.5f;
constexpr int BEAT = 4;

// Geometry of the grid and its band.
constexpr int SCREEN_WIDTH = 800;
constexpr int CURSOR_Y = 400;       // top of the cursor row's text
constexpr int ROW_HEIGHT = 12;
constexpr int FIRST_CHANNEL_X = 48;
constexpr int CHANNEL_WIDTH = 120;
constexpr int COLUMN_WIDTH = 32;    // the cursor box moves by this per column
constexpr int VISIBLE_TOP = 188;    // rows strictly between these tops are drawn
constexpr int VISIBLE_BOTTOM = 612;
constexpr int ROW_NUMBER_X = 4;

struct Rect {
    int x, y, width, height;
};
constexpr int BAND_GREY = 75;
constexpr Rect BAND = {0, CURSOR_Y - 2, SCREEN_WIDTH, 18};
constexpr int BOX_DARK = 40;
// Both parts of the cursor box end at the same right edge, so the white shows only on the
// left (2 px) and above and below (1 px).
constexpr Rect BOX_OUTER = {-4, CURSOR_Y - 2, 32, 18};  // x relative to the cursor field
constexpr Rect BOX_INNER = {-2, CURSOR_Y - 1, 30, 16};

// The three fields of a cell: where the text goes and where a click lands, relative to the
// channel's x and the row's y.
enum FieldColumn : int { NOTE_COLUMN = 0, VOLUME_COLUMN = 1, EFFECT_COLUMN = 2 };
struct Field {
    int column;
    int textX;
    int boxCentreX, boxWidth;
};
constexpr Field FIELDS[] = {
    {NOTE_COLUMN, 0, 16, 32},
    {VOLUME_COLUMN, 32, 48, 32},
    {EFFECT_COLUMN, 64, 88, 48},
};
constexpr int FIELD_BOX_CENTRE_Y = 6;
constexpr int FIELD_BOX_HEIGHT = 12;

const std::string NO_NOTE = " - ";
const std::string CUT_MARKER = "x-x";
const std::string CUT_VOLUME = "31";
const std::string EMPTY_VOLUME = "00";
const std::string EMPTY_EFFECT = "00-00";
const std::string BREAK_PREFIX = "08-";

constexpr int32_t INT_INVALID = INT32_MIN;

// Real to integer toward zero; what lies outside 32 bits (infinity and NaN too) is INT32_MIN.
int TruncateToInt(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_INVALID;
    return static_cast<int>(std::trunc(value));
}

int ScaledComponent(float component, float brightness) {
    return TruncateToInt(static_cast<double>(component) * static_cast<double>(brightness));
}

std::string TwoDigits(int value) { return RightString("00" + IntToString(value), 2); }

struct CellTexts {
    std::string note, volume, effect;
    bool empty;
};

CellTexts MakeCellTexts(int pattern, int channel, int row) {
    const int at = CellStart(pattern, channel, row);
    const int note = SongData[at], volume = SongData[at + 1];
    const int effect = SongData[at + 2], value = SongData[at + 3];
    CellTexts texts;
    texts.note = note == 0 ? NO_NOTE : NoteName(note);
    texts.volume = TwoDigits(volume);
    if (texts.volume == CUT_VOLUME) texts.note = CUT_MARKER;
    texts.effect = TwoDigits(effect) + "-" + TwoDigits(value);
    texts.empty = texts.note == NO_NOTE && texts.volume == EMPTY_VOLUME && texts.effect == EMPTY_EFFECT;
    return texts;
}

const std::string& FieldText(const CellTexts& texts, int column) {
    if (column == NOTE_COLUMN) return texts.note;
    if (column == VOLUME_COLUMN) return texts.volume;
    return texts.effect;
}

// The colour of one field: each step that applies sets the colour anew, so the last one decides.
void SetFieldColour(const Field& field, const CellTexts& texts, int kind, int channel, int row,
                    float brightness) {
    SetSchemeColor(kind, FULL);
    if (texts.empty) SetSchemeColor(kind, brightness);
    if (row == CursorRow) SetSchemeColor(kind, FULL);
    if (row == CursorRow && channel == CursorChannel && CursorColumn == field.column &&
        PlayerState < STATE_SONG)
        SetSchemeColor(KIND_CURSOR_FIELD, FULL);
    if (ChannelMuted[channel] == 1)
        SetSchemeColor(field.column == NOTE_COLUMN ? KIND_MUTED_NOTE : KIND_CURSOR_ROW, brightness);
    if (field.column == EFFECT_COLUMN && LeftString(texts.effect, 3) == BREAK_PREFIX)
        SetSchemeColor(KIND_BREAK, FULL);
}

void ClickField(const Field& field, int channel, int row, int x, int y) {
    if (!MouseInBox(x + field.boxCentreX, y + FIELD_BOX_CENTRE_Y, field.boxWidth, FIELD_BOX_HEIGHT))
        return;
    if (LeftClick == 0) return;
    LeftClick = 0;
    CursorColumn = field.column;
    CursorRow = row;
    CursorChannel = channel;
}

int RowKind(int channel, int row) {
    if (channel != CursorChannel || PlayerState >= STATE_SONG) return KIND_CHANNEL;
    return row == CursorRow ? KIND_CURSOR_ROW : KIND_CURSOR_CHANNEL;
}

void DrawRowNumber(int row, int y) {
    SetSchemeColor(KIND_CHANNEL, FULL);
    if (row == CursorRow) SetSchemeColor(KIND_CURSOR_FIELD, FULL);
    DrawTextAligned(ROW_NUMBER_X, y, TwoDigits(row), 0, 0);
}

void FillRect(const Rect& rect, int offsetX) {
    DrawRect(rect.x + offsetX, rect.y, rect.width, rect.height);
}

void DrawBandAndCursorBox() {
    SetColor(BAND_GREY, BAND_GREY, BAND_GREY);
    FillRect(BAND, 0);
    const int cursorX = FIRST_CHANNEL_X + CHANNEL_WIDTH * CursorChannel + COLUMN_WIDTH * CursorColumn;
    SetColor(255, 255, 255);
    FillRect(BOX_OUTER, cursorX);
    SetColor(BOX_DARK, BOX_DARK, BOX_DARK);
    FillRect(BOX_INNER, cursorX);
}

}  // namespace

void SetSchemeColor(int kind, float brightness) {
    const SchemeColour& colour = SCHEME_COLOURS[kind >= 0 && kind < SCHEME_KINDS ? kind : 0];
    SetColor(ScaledComponent(colour.red, brightness), ScaledComponent(colour.green, brightness),
             ScaledComponent(colour.blue, brightness));
}

int PatternShown(int channel) {
    if (PlayerState != STATE_SONG) return EditPattern;
    // The arrangement keeps its patterns in range; should one ever stray, the nearest pattern
    // is shown rather than memory beyond the song.
    const int pattern = ChannelPattern[channel];
    if (pattern < 0) return 0;
    if (pattern >= PatternCount) return PatternCount - 1;
    return pattern;
}

void DrawPatternGrid() {
    DrawBandAndCursorBox();
    // Row positions are fixed for the whole frame, even if a click moves the cursor.
    const int firstRowY = CURSOR_Y - ROW_HEIGHT * CursorRow;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        const int x = FIRST_CHANNEL_X + CHANNEL_WIDTH * channel;
        for (int row = 0; row < RowCount; ++row) {
            const int y = firstRowY + ROW_HEIGHT * row;
            const int kind = RowKind(channel, row);
            const bool visible = VISIBLE_TOP < y && y < VISIBLE_BOTTOM;
            if (!visible) continue;
            if (channel == 0) DrawRowNumber(row, y);
            const CellTexts texts = MakeCellTexts(PatternShown(channel), channel, row);
            const float brightness = row % BEAT == 0 ? BEAT_ROW : OTHER_ROW;
            for (const Field& field : FIELDS) {
                SetFieldColour(field, texts, kind, channel, row, brightness);
                DrawTextAligned(x + field.textX, y, FieldText(texts, field.column), 0, 0);
                ClickField(field, channel, row, x, y);
            }
        }
    }
}
