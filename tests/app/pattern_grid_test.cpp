/*
 * Checks how the pattern grid is drawn. Each test sets the program's shared globals (cursor row,
 * channel and column, player state, mutes, song cells), clears the screen, draws the grid and
 * reads back the rasterized pixels. Results are checked as single pixel colours, as the set of ink
 * colours inside one field, or as an ink mask compared with a reference text mask. Colours are
 * named by scheme kind and brightness through Scheme, so only the palette tests hold raw RGB
 * values. Click tests skip rasterizing: they set the mouse and LeftClick before drawing, then
 * check whether the draw cleared the click and moved the cursor.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/pattern_grid.h"
#include "app/state.h"
#include "support/fresh_program.h"
#include "support/screen_pixels.h"
#include "support/song_cells.h"

namespace {

constexpr uint32_t Grey(int level) { return Rgb(level, level, level); }

constexpr uint32_t BLACK = Rgb(0, 0, 0);  // the cleared screen
constexpr uint32_t BAND = Grey(GRID_BAND_GREY);
constexpr uint32_t BOX = Grey(GRID_BOX_GREY);
constexpr uint32_t EDGE = Grey(GRID_BOX_EDGE_GREY);
// Passed to every ink read as the colours to ignore; EDGE is not among them, so a stray box edge
// inside a read area would count as ink.
const std::set<uint32_t> GRID_BACKGROUNDS = {BLACK, BAND, BOX};

// The three brightnesses a kind is drawn at: FULL for filled fields and the cursor row, BEAT for
// empty fields on beat rows such as row 32, DIM for empty fields on other rows such as row 33.
constexpr float FULL = FULL_BRIGHTNESS, BEAT = BEAT_ROW_BRIGHTNESS, DIM = OTHER_ROW_BRIGHTNESS;

// The colour the program draws a kind in at a brightness. The palette's own values are written
// down once, in the tests of the palette below; every other test names a colour by its kind.
uint32_t Scheme(int kind, float brightness) {
    // SetSchemeColor sets the program's current drawing colour and CurrentColor reads it back, so
    // the result is whatever the palette gives, and the current colour is left changed.
    SetSchemeColor(kind, brightness);
    int red, green, blue;
    CurrentColor(red, green, blue);
    return Rgb(red, green, blue);
}

// Each field's x offset inside a channel and its width in 8-pixel characters: note is 3 characters
// at 0, volume 2 at 32, effect 5 at 64.
constexpr int NOTE = 0, VOLUME = 1, EFFECT = 2;
const int FIELD_X[] = {0, 32, 64};
const int FIELD_CHARS[] = {3, 2, 5};

// Channels are 120 pixels apart: channel 1 starts at 168 and channel 2 at 288.
int ChannelX(int channel) { return GRID_FIRST_CHANNEL_X + GRID_CHANNEL_WIDTH * channel; }
// Rows are placed relative to the cursor row, which always sits at GRID_CURSOR_Y. With the cursor
// on row 30, row 33 lies three 12-pixel rows below it.
int RowY(int row) { return GRID_CURSOR_Y + GRID_ROW_HEIGHT * (row - CursorRow); }

class PatternGrid : public FreshProgram {
protected:
    // Cls comes first so pixels from an earlier draw in the same test cannot linger. The click
    // tests call Cls and DrawPatternGrid without rasterizing because they read only state, never
    // pixels.
    static void DrawGrid() {
        Cls();
        DrawPatternGrid();
        HeadlessRasterize();
    }
    // The ink of one field: its text's cells, rows 4 to 11, which no neighbouring row reaches.
    static std::set<uint32_t> FieldInk(int channel, int row, int field) {
        // Each character is 8 pixels wide. For example, the effect field of channel 2 is read from
        // x 352, 40 pixels wide. A field drawn in one ink gives a one-element set.
        return InkColours(ChannelX(channel) + FIELD_X[field], RowY(row) + 4, 8 * FIELD_CHARS[field], 8,
                          GRID_BACKGROUNDS);
    }
};

// ---- The palette: SetSchemeColor and the greys -------------------------------------------------

struct SchemeCase {
    int kind;
    float brightness;
    int red, green, blue;
};

// Each case gives a kind and brightness, then the expected RGB. The kind's full colour is scaled
// and truncated: kind 2's green 125 at 0.5 is 62.5, stored as 62. Kind 6's red 100 at 0.7f comes
// to just under 70, so it is stored as 69. Kinds 0, 7 and -1 fall outside the palette and give
// black.
TEST_F(PatternGrid, SchemeColoursAreTheKindsScaledAndTruncated) {
    const SchemeCase cases[] = {
        {1, 1.0f, 255, 255, 0}, {2, 1.0f, 255, 125, 0},   {3, 1.0f, 0, 125, 255},   {4, 1.0f, 255, 255, 255},
        {5, 1.0f, 255, 0, 0},   {6, 1.0f, 100, 255, 100}, {1, 0.5f, 127, 127, 0},   {2, 0.5f, 127, 62, 0},
        {3, 0.5f, 0, 62, 127},  {5, 0.5f, 127, 0, 0},     {1, 0.7f, 178, 178, 0},   {2, 0.7f, 178, 87, 0},
        {3, 0.7f, 0, 87, 178},  {5, 0.7f, 178, 0, 0},     {6, 0.7f, 69, 178, 69},   {0, 1.0f, 0, 0, 0},
        {7, 1.0f, 0, 0, 0},     {-1, 0.5f, 0, 0, 0},      {4, 0.7f, 178, 178, 178},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.brightness);
        EXPECT_EQ(Scheme(c.kind, c.brightness), Rgb(c.red, c.green, c.blue));
    }
}

TEST_F(PatternGrid, BandAndCursorBoxAreGreys) {
    EXPECT_EQ(BAND, Rgb(75, 75, 75));
    EXPECT_EQ(EDGE, Rgb(255, 255, 255));
    EXPECT_EQ(BOX, Rgb(40, 40, 40));
}

// ---- Band and cursor box -------------------------------------------------------------------------

struct PixelCase {
    int x, y;
    uint32_t colour;
};

// Rows are 12 pixels apart and texts 16 high, so the band's top edge is read with no row above
// the cursor row (row 0) and its bottom edge with no row below it (row 63).
TEST_F(PatternGrid, BandAndCursorBoxStandAtTheCursorField) {
    CursorChannel = 1;
    CursorColumn = 2;  // cx = 232: channel 1 at 168, its effect field 64 further
    // Left of the box, the band's rows 398 and 399 run across x 0 to 799, with black at 397. The
    // box's left edge is two EDGE columns at cx-4 and cx-3 (228, 229). Its fill runs from cx-2 to
    // cx+27 (230 to 259), and the band returns at cx+28 (260). The top edge is a single EDGE row
    // at 398 that reaches 259 but stops before 260.
    const PixelCase top[] = {
        {0, 398, BAND},   {799, 399, BAND}, {0, 397, BLACK},  {240, 397, BLACK},
        {227, 399, BAND}, {228, 399, EDGE}, {229, 399, EDGE}, {230, 399, BOX},   // 2 px white on the left
        {240, 398, EDGE}, {240, 399, BOX},                                       // 1 px above
        {259, 399, BOX},  {260, 399, BAND}, {259, 398, EDGE}, {260, 398, BAND},  // none on the right
        {227, 398, BAND},
    };
    // At the bottom, the band reaches 415 with black at 416. The box fill is on 414, and one EDGE
    // row at 415 spans the box from 228 to 259. Past 259 the band shows again.
    const PixelCase bottom[] = {
        {0, 415, BAND},   {799, 415, BAND}, {0, 416, BLACK},  {240, 416, BLACK}, {228, 414, EDGE},
        {229, 414, EDGE}, {230, 414, BOX},  {259, 414, BOX},  {260, 414, BAND},  {240, 415, EDGE},
        {259, 415, EDGE}, {260, 415, BAND}, {227, 415, BAND},  // 1 px below
    };
    CursorRow = 0;
    DrawGrid();
    for (const PixelCase& p : top) {
        SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
        EXPECT_EQ(HeadlessPixel(p.x, p.y), p.colour);
    }
    CursorRow = 63;
    DrawGrid();
    for (const PixelCase& p : bottom) {
        SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
        EXPECT_EQ(HeadlessPixel(p.x, p.y), p.colour);
    }
}

// The box is measured from cx, which moves 32 pixels per column. In every player state, for
// example channel 4's effect column, the box has the same edge at cx-4, fill from cx-2 to cx+27,
// and band at cx+28.
TEST_F(PatternGrid, CursorBoxIsTheSameInEveryStateAndColumn) {
    for (int state : {STATE_EDITING, STATE_PATTERN, STATE_SONG}) {
        for (int column : {NOTE, VOLUME, EFFECT}) {
            SCOPED_TRACE(testing::Message() << "state " << state << " column " << column);
            PlayerState = state;
            CursorRow = 0;
            CursorChannel = 4;
            CursorColumn = column;
            DrawGrid();
            const int cx = ChannelX(4) + 32 * column;
            EXPECT_EQ(HeadlessPixel(cx - 5, 399), BAND);
            EXPECT_EQ(HeadlessPixel(cx - 4, 399), EDGE);
            EXPECT_EQ(HeadlessPixel(cx - 2, 399), BOX);
            EXPECT_EQ(HeadlessPixel(cx + 27, 399), BOX);
            EXPECT_EQ(HeadlessPixel(cx + 28, 399), BAND);
        }
    }
}

// ---- Field colours -------------------------------------------------------------------------------

struct ColourCase {
    const char* what;
    int state;
    int cursorColumn;
    int channel, row, field;  // cursor at row 30 of channel 0
    int note, volume, effect, value;
    int muted;
    int kind;
    float brightness;
};

TEST_F(PatternGrid, FieldsTakeTheColourOfCursorStateContentsBeatAndMute) {
    // The cursor is at row 30 of channel 0. Empty fields are BEAT on row 32, DIM on row 33 and
    // FULL on the cursor row; a filled field, cut volume 31 included, is FULL. On a muted channel
    // the note takes KIND_MUTED_NOTE, and volume and effect take KIND_CURSOR_ROW_OR_MUTED, never
    // at FULL even under the cursor. Effect 8 gives the effect field alone KIND_BREAK, whether
    // muted, under the cursor or in song play; effect 27 does not. In song play the cursor channel
    // and cursor field lose their own kinds.
    const ColourCase cases[] = {
        {"other channel, empty, beat row", 0, 0, 2, 32, NOTE, 0, 0, 0, 0, 0, KIND_CHANNEL, BEAT},
        {"other channel, empty, other row", 0, 0, 2, 33, VOLUME, 0, 0, 0, 0, 0, KIND_CHANNEL, DIM},
        {"other channel, empty, cursor row", 0, 0, 2, 30, EFFECT, 0, 0, 0, 0, 0, KIND_CHANNEL, FULL},
        {"other channel, filled", 0, 0, 2, 33, EFFECT, 13, 0, 0, 0, 0, KIND_CHANNEL, FULL},
        {"cursor channel, empty, beat row", 0, 0, 0, 32, NOTE, 0, 0, 0, 0, 0, KIND_CURSOR_CHANNEL, BEAT},
        {"cursor channel, empty, other row", 0, 0, 0, 33, EFFECT, 0, 0, 0, 0, 0, KIND_CURSOR_CHANNEL, DIM},
        {"cursor channel, filled", 0, 0, 0, 33, VOLUME, 0, 5, 0, 0, 0, KIND_CURSOR_CHANNEL, FULL},
        {"cursor row of the cursor channel", 0, 0, 0, 30, VOLUME, 0, 0, 0, 0, 0, KIND_CURSOR_ROW_OR_MUTED, FULL},
        {"field under the cursor", 0, 0, 0, 30, NOTE, 0, 0, 0, 0, 0, KIND_CURSOR_FIELD, FULL},
        {"field under the cursor, effect column", 0, 2, 0, 30, EFFECT, 0, 0, 3, 9, 0, KIND_CURSOR_FIELD, FULL},
        {"pattern play colours as editing", 1, 1, 0, 30, VOLUME, 0, 0, 0, 0, 0, KIND_CURSOR_FIELD, FULL},
        {"muted note, empty, other row", 0, 0, 2, 33, NOTE, 0, 0, 0, 0, 1, KIND_MUTED_NOTE, DIM},
        {"muted volume, empty, other row", 0, 0, 2, 33, VOLUME, 0, 0, 0, 0, 1, KIND_CURSOR_ROW_OR_MUTED, DIM},
        {"muted effect, beat row", 0, 0, 2, 32, EFFECT, 0, 0, 0, 0, 1, KIND_CURSOR_ROW_OR_MUTED, BEAT},
        {"muted filled note, beat row", 0, 0, 2, 32, NOTE, 13, 30, 0, 0, 1, KIND_MUTED_NOTE, BEAT},
        {"muted cursor field is not white", 0, 0, 0, 30, NOTE, 0, 0, 0, 0, 1, KIND_MUTED_NOTE, DIM},
        {"muted cursor row volume", 0, 0, 0, 30, VOLUME, 5, 5, 0, 0, 1, KIND_CURSOR_ROW_OR_MUTED, DIM},
        {"pattern break", 0, 0, 2, 33, EFFECT, 0, 0, 8, 17, 0, KIND_BREAK, FULL},
        {"pattern break, muted", 0, 0, 2, 33, EFFECT, 0, 0, 8, 0, 1, KIND_BREAK, FULL},
        {"pattern break under the cursor", 0, 2, 0, 30, EFFECT, 0, 0, 8, 1, 0, KIND_BREAK, FULL},
        {"pattern break in song play", 2, 0, 3, 33, EFFECT, 0, 0, 8, 0, 0, KIND_BREAK, FULL},
        {"pattern break leaves the note its colour", 0, 0, 2, 33, NOTE, 0, 0, 8, 0, 0, KIND_CHANNEL, FULL},
        {"effect 27 has no colour of its own", 0, 0, 2, 33, EFFECT, 0, 0, 27, 1, 0, KIND_CHANNEL, FULL},
        {"song play: cursor channel is blue", 2, 0, 0, 33, NOTE, 0, 0, 0, 0, 0, KIND_CHANNEL, DIM},
        {"song play: no white field", 2, 0, 0, 30, NOTE, 0, 0, 0, 0, 0, KIND_CHANNEL, FULL},
        {"song play: muted channel", 2, 0, 1, 32, NOTE, 0, 0, 0, 0, 1, KIND_MUTED_NOTE, BEAT},
        {"cut marker is not empty", 0, 0, 2, 33, NOTE, 0, 31, 0, 0, 0, KIND_CHANNEL, FULL},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset clears the previous case's cell, mute and cursor, which leaves CursorChannel
        // at channel 0, the cursor channel the table assumes.
        ResetProgramState();
        PlayerState = c.state;
        CursorRow = 30;
        CursorColumn = c.cursorColumn;
        ChannelMuted[c.channel] = c.muted;
        // Pattern 0 is the one on screen after the reset, both while editing and, through
        // ChannelPattern, in song play.
        WriteCell(0, c.channel, c.row, c.note, c.volume, c.effect, c.value);
        DrawGrid();
        // Exactly one colour is expected, so a field partly drawn in another ink fails.
        EXPECT_EQ(FieldInk(c.channel, c.row, c.field), std::set<uint32_t>{Scheme(c.kind, c.brightness)});
    }
}

// Row numbers are two digits at x 4. The cursor row's number takes the cursor-field kind even in
// song play, where fields lose it. Rows 32 and 33 both show FULL KIND_CHANNEL, so beat rows do not
// dim the numbers.
TEST_F(PatternGrid, RowNumbersAreBlueAndTheCursorRowsWhite) {
    for (int state : {STATE_EDITING, STATE_SONG}) {
        SCOPED_TRACE(state);
        PlayerState = state;
        CursorRow = 30;
        DrawGrid();
        EXPECT_EQ(InkColours(4, RowY(30) + 4, 16, 8, GRID_BACKGROUNDS),
                  std::set<uint32_t>{Scheme(KIND_CURSOR_FIELD, FULL)});
        EXPECT_EQ(InkColours(4, RowY(33) + 4, 16, 8, GRID_BACKGROUNDS), std::set<uint32_t>{Scheme(KIND_CHANNEL, FULL)});
        EXPECT_EQ(InkColours(4, RowY(32) + 4, 16, 8, GRID_BACKGROUNDS), std::set<uint32_t>{Scheme(KIND_CHANNEL, FULL)});
    }
}

// ---- Field texts ---------------------------------------------------------------------------------

struct TextCase {
    int note, volume, effect, value;
    int field;
    std::string text;
};

// Note 0 shows " - " and notes show as name and octave. Volume 31 replaces the note text with
// "x-x", even when a note is written. Volumes and effects show as two-digit decimals, and the
// effect as effect-value.
TEST_F(PatternGrid, FieldsShowTheirTexts) {
    const TextCase cases[] = {
        {0, 0, 0, 0, NOTE, " - "},      {13, 0, 0, 0, NOTE, "C-4"},     {22, 0, 0, 0, NOTE, "A-5"},
        {13, 31, 0, 0, NOTE, "x-x"},    {0, 31, 0, 0, NOTE, "x-x"},     {0, 0, 0, 0, VOLUME, "00"},
        {0, 7, 0, 0, VOLUME, "07"},     {0, 31, 0, 0, VOLUME, "31"},    {0, 0, 0, 0, EFFECT, "00-00"},
        {0, 0, 27, 1, EFFECT, "27-01"}, {0, 0, 8, 31, EFFECT, "08-31"},
    };
    CursorRow = 30;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        WriteCell(0, 3, 35, c.note, c.volume, c.effect, c.value);
        DrawGrid();
        const int x = ChannelX(3) + FIELD_X[c.field], y = RowY(35);
        const int width = 8 * FIELD_CHARS[c.field];
        // Only text rows 4 to 11 are compared, and glyph shapes must match pixel for pixel the
        // mask ReferenceTextMask gives for the text drawn at the field's x and row y.
        const std::vector<int> shown = InkMask(x, y + 4, width, 8, GRID_BACKGROUNDS);
        EXPECT_EQ(shown, ReferenceTextMask(c.text, x, y, x, y + 4, width, 8));
    }
}

TEST_F(PatternGrid, RowNumbersStandAtTheLeftEdge) {
    CursorRow = 30;
    DrawGrid();
    // The read spans x 0 to 47, up to the first channel, so a misplaced or extra glyph left of the
    // channels would show.
    const std::vector<int> shown = InkMask(0, RowY(41) + 4, 48, 8, GRID_BACKGROUNDS);
    EXPECT_EQ(shown, ReferenceTextMask("41", 4, RowY(41), 0, RowY(41) + 4, 48, 8));
}

// ---- Scrolling and visibility --------------------------------------------------------------------

struct VisibilityCase {
    int cursorRow;
    int firstRow, lastRow;
};

// Visibility is judged by clicks, since only a shown row takes the click and moves the cursor. The
// cursor shows up to 17 rows on each side, cut off at the pattern's ends: row 0 shows 0 to 17, row
// 30 shows 13 to 47, row 63 shows 46 to 63. Each click lands inside the note field of channel 2,
// mid-row.
TEST_F(PatternGrid, ShowsSeventeenRowsEachSideOfTheCursorAtMost) {
    const VisibilityCase cases[] = {{0, 0, 17}, {30, 13, 47}, {63, 46, 63}};
    for (const VisibilityCase& c : cases) {
        SCOPED_TRACE(c.cursorRow);
        for (int row = 0; row < ROW_COUNT; ++row) {
            ResetProgramState();
            CursorRow = c.cursorRow;
            HeadlessMouseMove(ChannelX(2) + 10, RowY(row) + 6);
            LeftClick = 1;
            Cls();
            DrawPatternGrid();
            const bool shown = row >= c.firstRow && row <= c.lastRow;
            EXPECT_EQ(LeftClick, shown ? 0 : 1) << "row " << row;
            EXPECT_EQ(CursorRow, shown ? row : c.cursorRow) << "row " << row;
        }
    }
}

TEST_F(PatternGrid, NothingAboveTheBandAtRowZeroAndUppermostRowsDrawn) {
    CursorRow = 0;
    DrawGrid();
    // An empty set means every pixel above the band's top at 398 is BLACK, because row 0 has no
    // rows above it.
    EXPECT_EQ(InkColours(0, 0, 800, 398, {BLACK}), std::set<uint32_t>{});
    CursorRow = 30;
    DrawGrid();
    EXPECT_EQ(InkColours(0, 184, 800, 12, {BLACK}), std::set<uint32_t>{});  // row 12: not drawn
    EXPECT_FALSE(InkColours(0, 200, 800, 8, {BLACK}).empty());              // row 13 at y 196
}

// In song play each channel shows its own ChannelPattern, and PatternOfChannel reports that
// pattern. Pattern 0's note on row 34 is not on channel 0, which shows pattern 5, so that field
// stays empty and DIM.
TEST_F(PatternGrid, SongPlayShowsEachChannelsOwnPattern) {
    PlayerState = STATE_SONG;
    CursorRow = 30;
    ChannelPattern[0] = 5;
    ChannelPattern[1] = 63;  // the song's first and last patterns
    ChannelPattern[2] = 0;
    WriteCell(5, 0, 33, 13, 0, 0, 0);
    WriteCell(63, 1, 33, 13, 0, 0, 0);
    WriteCell(0, 2, 33, 13, 0, 0, 0);
    WriteCell(0, 0, 34, 13, 0, 0, 0);  // pattern 0 is not shown on channel 0
    DrawGrid();
    const uint32_t filled = Scheme(KIND_CHANNEL, FULL), empty = Scheme(KIND_CHANNEL, DIM);
    EXPECT_EQ(FieldInk(0, 33, NOTE), std::set<uint32_t>{filled});
    EXPECT_EQ(FieldInk(1, 33, NOTE), std::set<uint32_t>{filled});
    EXPECT_EQ(FieldInk(2, 33, NOTE), std::set<uint32_t>{filled});
    EXPECT_EQ(FieldInk(0, 34, NOTE), std::set<uint32_t>{empty});
    EXPECT_EQ(PatternOfChannel(0), 5);
    EXPECT_EQ(PatternOfChannel(1), 63);
    EXPECT_EQ(PatternOfChannel(2), 0);
}

// Editing ignores ChannelPattern: channel 0 reports EditPattern 9 even though its ChannelPattern
// is 5.
TEST_F(PatternGrid, EditingShowsTheEditedPatternOnEveryChannel) {
    EditPattern = 9;
    ChannelPattern[0] = 5;
    CursorRow = 30;
    WriteCell(9, 4, 33, 13, 0, 0, 0);
    DrawGrid();
    EXPECT_EQ(FieldInk(4, 33, NOTE), std::set<uint32_t>{Scheme(KIND_CHANNEL, FULL)});
    EXPECT_EQ(PatternOfChannel(0), 9);
}

// ---- Clicks --------------------------------------------------------------------------------------

struct ClickCase {
    const char* what;
    int mouseX, mouseY;
    bool hits;
    int row, channel, column;  // the cursor afterwards, when it hits
};

// A click hits only from y+1 to y+11 of a row. Across a channel it hits note at x+1 to x+31,
// volume at x+33 to x+63 and effect at x+65 to x+111. The channel's own x, x+32, x+64 and x+112 to
// x+120 all miss. A miss leaves LeftClick at 1 and the cursor at row 30, channel 0, column 0.
TEST_F(PatternGrid, ClickOnAFieldMovesTheCursorAndUsesTheClick) {
    const int x = ChannelX(2);                          // 288
    const int y = GRID_CURSOR_Y + GRID_ROW_HEIGHT * 3;  // row 33 with the cursor on row 30
    const ClickCase cases[] = {
        {"note, first pixel inside", x + 1, y + 1, true, 33, 2, NOTE},
        {"note, last pixel inside", x + 31, y + 11, true, 33, 2, NOTE},
        {"volume", x + 33, y + 6, true, 33, 2, VOLUME},
        {"volume, last pixel", x + 63, y + 6, true, 33, 2, VOLUME},
        {"effect", x + 65, y + 6, true, 33, 2, EFFECT},
        {"effect, last pixel", x + 111, y + 6, true, 33, 2, EFFECT},
        {"row numbers", 48, y + 6, false, 0, 0, 0},
        {"left of the row numbers", 20, y + 6, false, 0, 0, 0},
        {"channel's own x", x, y + 6, false, 0, 0, 0},
        {"between note and volume", x + 32, y + 6, false, 0, 0, 0},
        {"between volume and effect", x + 64, y + 6, false, 0, 0, 0},
        {"between channels", x + 112, y + 6, false, 0, 0, 0},
        {"between channels, last", x + 120, y + 6, false, 0, 0, 0},
        {"on a row's own y", x + 10, y, false, 0, 0, 0},
        {"row 12 is not shown", x + 10, 190, false, 0, 0, 0},
        {"upper visible row under the panel", x + 10, 197, true, 13, 2, NOTE},
        {"last channel", ChannelX(4) + 70, 401, true, 30, 4, EFFECT},
        {"right of the last channel", ChannelX(4) + 115, 401, false, 0, 0, 0},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProgramState();
        CursorRow = 30;
        HeadlessMouseMove(c.mouseX, c.mouseY);
        LeftClick = 1;
        Cls();
        DrawPatternGrid();
        // A hit clears LeftClick to 0 so the click is spent.
        EXPECT_EQ(LeftClick, c.hits ? 0 : 1);
        EXPECT_EQ(CursorRow, c.hits ? c.row : 30);
        EXPECT_EQ(CursorChannel, c.hits ? c.channel : 0);
        EXPECT_EQ(CursorColumn, c.hits ? c.column : 0);
    }
}

// Only LeftClick acts: a RightClick over row 33's note field leaves both the cursor and RightClick
// as they were.
TEST_F(PatternGrid, WithoutALeftClickNothingMoves) {
    CursorRow = 30;
    HeadlessMouseMove(ChannelX(2) + 10, 437);
    RightClick = 1;
    Cls();
    DrawPatternGrid();
    EXPECT_EQ(CursorRow, 30);
    EXPECT_EQ(CursorChannel, 0);
    EXPECT_EQ(RightClick, 1);
}

// Any nonzero LeftClick counts and is cleared, and song play does not block the cursor. An offset
// of 40 falls in the volume field (33 to 63), and y 413 falls in row 31.
TEST_F(PatternGrid, ClickDuringPlaybackMovesTheCursorToo) {
    PlayerState = STATE_SONG;
    CursorRow = 30;
    HeadlessMouseMove(ChannelX(3) + 40, 413);
    LeftClick = 2;
    Cls();
    DrawPatternGrid();
    EXPECT_EQ(LeftClick, 0);
    EXPECT_EQ(CursorRow, 31);
    EXPECT_EQ(CursorChannel, 3);
    EXPECT_EQ(CursorColumn, VOLUME);
}

TEST_F(PatternGrid, ClickedCursorShowsFromTheNextFrame) {
    CursorRow = 30;
    HeadlessMouseMove(ChannelX(2) + 10, 437);  // row 33, note
    LeftClick = 1;
    DrawGrid();
    // This frame's rows kept their places; the next frame scrolls row 33 onto the band.
    EXPECT_EQ(CursorRow, 33);
    DrawGrid();
    // During the first draw, rows are placed by the old cursor row 30. After the second draw, row
    // 33 is on the band: its number at y 404 and its note field take the cursor-field kind.
    EXPECT_EQ(InkColours(4, 404, 16, 8, GRID_BACKGROUNDS), std::set<uint32_t>{Scheme(KIND_CURSOR_FIELD, FULL)});
    EXPECT_EQ(FieldInk(2, 33, NOTE), std::set<uint32_t>{Scheme(KIND_CURSOR_FIELD, FULL)});
}

}  // namespace
