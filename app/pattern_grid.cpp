// The pattern grid: the grey cursor-row band, the cursor box, and the five channels of the shown
// pattern scrolled so that the cursor row lies on the band. A click on a field moves the cursor.
#include "pattern_grid.h"

#include <string>

#include "controls.h"
#include "exact_arithmetic.h"
#include "note_tables.h"
#include "platform/platform.h"
#include "state.h"

namespace {

constexpr int BEAT = 4;

// Geometry of the grid and its band.
constexpr int VISIBLE_TOP = 188;  // rows strictly between these tops are drawn
constexpr int VISIBLE_BOTTOM = 612;

struct Rect {
    int x, y, width, height;
};
constexpr Rect BAND = {0, GRID_BOX_TOP, SCREEN_WIDTH, GRID_BOX_HEIGHT};
// Both parts of the cursor box end at the same right edge, so the white shows only on the
// left (2 px) and above and below (1 px).
constexpr Rect BOX_OUTER = {-4, GRID_BOX_TOP, 32, GRID_BOX_HEIGHT};  // x relative to the cursor field
constexpr Rect BOX_INNER = {-2, GRID_CURSOR_Y - 1, 30, 16};

// The three fields of a cell: where the text goes and where a click lands, relative to the
// channel's x and the row's y.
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
const std::string EMPTY_VOLUME = "00";
const std::string EMPTY_EFFECT = "00-00";

int ScaledComponent(float component, float brightness) {
    return TruncateToInt(static_cast<double>(component) * static_cast<double>(brightness));
}

std::string TwoDigits(int value) { return RightString("00" + IntToString(value), 2); }

struct CellTexts {
    std::string note, volume, effect;
    bool empty, patternBreak;
};

CellTexts MakeCellTexts(int pattern, int channel, int row) {
    const int at = CellStart(pattern, channel, row);
    const int note = SongData[at + NOTE_COLUMN], volume = SongData[at + VOLUME_COLUMN];
    const int effect = SongData[at + EFFECT_COLUMN], value = SongData[at + VALUE_COLUMN];
    CellTexts texts;
    texts.note = note == 0 ? NO_NOTE : NoteName(note);
    texts.volume = TwoDigits(volume);
    if (volume == CUT_VOLUME) texts.note = CUT_MARKER;
    texts.effect = TwoDigits(effect) + "-" + TwoDigits(value);
    texts.empty = texts.note == NO_NOTE && texts.volume == EMPTY_VOLUME && texts.effect == EMPTY_EFFECT;
    texts.patternBreak = effect == EFFECT_PATTERN_BREAK;
    return texts;
}

const std::string& FieldText(const CellTexts& texts, int column) {
    if (column == NOTE_COLUMN) return texts.note;
    if (column == VOLUME_COLUMN) return texts.volume;
    return texts.effect;
}

// The colour of one field: each step that applies sets the colour anew, so the last one decides.
void SetFieldColour(const Field& field, const CellTexts& texts, int kind, int channel, int row, float brightness) {
    SetSchemeColor(kind, FULL_BRIGHTNESS);
    if (texts.empty) SetSchemeColor(kind, brightness);
    if (row == CursorRow) SetSchemeColor(kind, FULL_BRIGHTNESS);
    if (row == CursorRow && channel == CursorChannel && CursorColumn == field.column && PlayerState < STATE_SONG)
        SetSchemeColor(KIND_CURSOR_FIELD, FULL_BRIGHTNESS);
    if (ChannelMuted[channel] == 1)
        SetSchemeColor(field.column == NOTE_COLUMN ? KIND_MUTED_NOTE : KIND_CURSOR_ROW_OR_MUTED, brightness);
    if (field.column == EFFECT_COLUMN && texts.patternBreak) SetSchemeColor(KIND_BREAK, FULL_BRIGHTNESS);
}

void ClickField(const Field& field, int channel, int row, int x, int y) {
    if (!MouseInBox(x + field.boxCentreX, y + FIELD_BOX_CENTRE_Y, field.boxWidth, FIELD_BOX_HEIGHT)) return;
    if (LeftClick == 0) return;
    LeftClick = 0;
    CursorColumn = field.column;
    CursorRow = row;
    CursorChannel = channel;
}

int RowKind(int channel, int row) {
    if (channel != CursorChannel || PlayerState >= STATE_SONG) return KIND_CHANNEL;
    return row == CursorRow ? KIND_CURSOR_ROW_OR_MUTED : KIND_CURSOR_CHANNEL;
}

void DrawRowNumber(int row, int y) {
    SetSchemeColor(KIND_CHANNEL, FULL_BRIGHTNESS);
    if (row == CursorRow) SetSchemeColor(KIND_CURSOR_FIELD, FULL_BRIGHTNESS);
    DrawTextAligned(GRID_ROW_NUMBER_X, y, TwoDigits(row), 0, 0);
}

void FillRect(const Rect& rect, int offsetX) { DrawRect(rect.x + offsetX, rect.y, rect.width, rect.height); }

void DrawBandAndCursorBox() {
    SetColor(GRID_BAND_GREY, GRID_BAND_GREY, GRID_BAND_GREY);
    FillRect(BAND, 0);
    const int cursorX = GRID_FIRST_CHANNEL_X + GRID_CHANNEL_WIDTH * CursorChannel + GRID_COLUMN_WIDTH * CursorColumn;
    SetColor(GRID_BOX_EDGE_GREY, GRID_BOX_EDGE_GREY, GRID_BOX_EDGE_GREY);
    FillRect(BOX_OUTER, cursorX);
    SetColor(GRID_BOX_GREY, GRID_BOX_GREY, GRID_BOX_GREY);
    FillRect(BOX_INNER, cursorX);
}

}  // namespace

void SetSchemeColor(int kind, float brightness) {
    const SchemeColour& colour = SCHEME_COLOURS[kind >= 0 && kind < SCHEME_KINDS ? kind : 0];
    SetColor(ScaledComponent(colour.red, brightness), ScaledComponent(colour.green, brightness),
             ScaledComponent(colour.blue, brightness));
}

void DrawPatternGrid() {
    DrawBandAndCursorBox();
    // Row positions are fixed for the whole frame, even if a click moves the cursor.
    const int firstRowY = GRID_CURSOR_Y - GRID_ROW_HEIGHT * CursorRow;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        const int x = GRID_FIRST_CHANNEL_X + GRID_CHANNEL_WIDTH * channel;
        for (int row = 0; row < ROW_COUNT; ++row) {
            const int y = firstRowY + GRID_ROW_HEIGHT * row;
            const int kind = RowKind(channel, row);
            const bool visible = VISIBLE_TOP < y && y < VISIBLE_BOTTOM;
            if (!visible) continue;
            if (channel == 0) DrawRowNumber(row, y);
            const CellTexts texts = MakeCellTexts(PatternOfChannel(channel), channel, row);
            const float brightness = row % BEAT == 0 ? BEAT_ROW_BRIGHTNESS : OTHER_ROW_BRIGHTNESS;
            for (const Field& field : FIELDS) {
                SetFieldColour(field, texts, kind, channel, row, brightness);
                DrawTextAligned(x + field.textX, y, FieldText(texts, field.column), 0, 0);
                ClickField(field, channel, row, x, y);
            }
        }
    }
}
