// The pattern grid: the cursor-row band and 35 rows of five channels around the cursor row.
#pragma once

// Colour kinds of the grid: SetSchemeColor(kind, brightness) draws with the kind's colour scaled
// by the brightness; any other kind is black.
enum SchemeKind : int {
    KIND_CURSOR_ROW_OR_MUTED = 1,  // yellow: cursor row of the cursor channel; muted volume and effect
    KIND_CURSOR_CHANNEL = 2,       // orange: the other rows of the cursor channel
    KIND_CHANNEL = 3,              // blue: other channels, every channel in song play, row numbers
    KIND_CURSOR_FIELD = 4,         // white: the field under the cursor; the cursor row's number
    KIND_MUTED_NOTE = 5,           // red: note field of a muted channel
    KIND_BREAK = 6,                // green: an effect field holding the pattern break
};
struct SchemeColour {
    float red, green, blue;  // single precision, as the scaling multiplies them
};
inline constexpr SchemeColour SCHEME_COLOURS[] = {
    {0, 0, 0},        // 0: any unknown kind is black
    {255, 255, 0},    // KIND_CURSOR_ROW_OR_MUTED
    {255, 125, 0},    // KIND_CURSOR_CHANNEL
    {0, 125, 255},    // KIND_CHANNEL
    {255, 255, 255},  // KIND_CURSOR_FIELD
    {255, 0, 0},      // KIND_MUTED_NOTE
    {100, 255, 100},  // KIND_BREAK
};
inline constexpr int SCHEME_KINDS = sizeof(SCHEME_COLOURS) / sizeof(SCHEME_COLOURS[0]);

inline constexpr float FULL_BRIGHTNESS = 1.0f;
inline constexpr float BEAT_ROW_BRIGHTNESS = 0.7f;   // empty rows 0, 4, 8, ...; 0.699999988 as a float
inline constexpr float OTHER_ROW_BRIGHTNESS = 0.5f;  // the other empty rows

// Greys (red = green = blue) of the cursor-row band and of the cursor box's edge and inside.
inline constexpr int GRID_BAND_GREY = 75;
inline constexpr int GRID_BOX_EDGE_GREY = 255;
inline constexpr int GRID_BOX_GREY = 40;

// Geometry of the grid on the 800 x 600 screen.
inline constexpr int GRID_CURSOR_Y = 400;               // top of the cursor row's text
inline constexpr int GRID_ROW_HEIGHT = 12;              // between the tops of neighbouring rows
inline constexpr int GRID_ROW_NUMBER_X = 4;             // left of the row numbers
inline constexpr int GRID_FIRST_CHANNEL_X = 48;         // left of channel 0's note field
inline constexpr int GRID_CHANNEL_WIDTH = 120;          // from one channel's x to the next
inline constexpr int GRID_COLUMN_WIDTH = 32;            // the cursor box moves by this per column
inline constexpr int GRID_BOX_TOP = GRID_CURSOR_Y - 2;  // the band's and the cursor box's top row
inline constexpr int GRID_BOX_HEIGHT = 18;              // the band's and the cursor box's height

void SetSchemeColor(int kind, float brightness);
void DrawPatternGrid();
