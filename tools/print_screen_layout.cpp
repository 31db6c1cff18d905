// Prints the grid's geometry, the screen's colours and the song picture's layout as NAME=VALUE
// lines, numbers in decimal and colours as RRGGBB, for the end-to-end helpers to read instead of
// keeping copies of their own. The colours come from the program's own palette and its drawing
// on the headless platform.
#include <cstdint>
#include <cstdio>

#include "app/controls.h"
#include "app/panel.h"
#include "app/pattern_grid.h"
#include "app/song_image.h"
#include "app/state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

constexpr int TEXT_WHITE = 255;  // the panel's labels are white
constexpr int SAMPLE_SIDE = 8;   // the square drawn to read a colour back

void PrintNumber(const char* name, int value) { std::printf("%s=%d\n", name, value); }

void PrintColour(const char* name, int red, int green, int blue) {
    std::printf("%s=%02X%02X%02X\n", name, red & 0xFF, green & 0xFF, blue & 0xFF);
}

void PrintSchemeColour(const char* name, int kind) {
    SetSchemeColor(kind, FULL_BRIGHTNESS);
    int red, green, blue;
    CurrentColor(red, green, blue);
    PrintColour(name, red, green, blue);
}

// White text under an idle hover box, blended as the program blends it from its start on.
void PrintDimmedLabel(const char* name) {
    HeadlessReset();
    SetBlend(BLEND_ALPHA);
    HeadlessMouseMove(4 * SAMPLE_SIDE, 4 * SAMPLE_SIDE);  // well outside the box
    Cls();
    SetColor(TEXT_WHITE, TEXT_WHITE, TEXT_WHITE);
    SetAlpha(1.0);
    DrawRect(0, 0, SAMPLE_SIDE, SAMPLE_SIDE);
    HoverBox(SAMPLE_SIDE / 2, SAMPLE_SIDE / 2, SAMPLE_SIDE, SAMPLE_SIDE);
    HeadlessRasterize();
    const uint32_t pixel = HeadlessPixel(SAMPLE_SIDE / 2, SAMPLE_SIDE / 2);
    PrintColour(name, static_cast<int>(pixel >> 16), static_cast<int>(pixel >> 8), static_cast<int>(pixel));
}

}  // namespace

int main() {
    PrintNumber("CURSOR_Y", GRID_CURSOR_Y);
    PrintNumber("ROW_PITCH", GRID_ROW_HEIGHT);
    PrintNumber("ROW_NUMBER_X", GRID_ROW_NUMBER_X);
    PrintNumber("CHANNEL_X0", GRID_FIRST_CHANNEL_X);
    PrintNumber("CHANNEL_PITCH", GRID_CHANNEL_WIDTH);
    PrintNumber("COLUMN_PITCH", GRID_COLUMN_WIDTH);
    // Text rows of the cursor row above the cursor box's lower edge, and of any other row above
    // the next row's text.
    PrintNumber("CURSOR_ROWS", GRID_BOX_TOP + GRID_BOX_HEIGHT - 1 - GRID_CURSOR_Y);
    PrintNumber("BAND_TOP", GRID_BOX_TOP);  // the cursor-row band's top: nothing above it reaches into the band
    PrintNumber("GRID_ROWS", GRID_ROW_HEIGHT);
    PrintNumber("SCREEN_WIDTH", SCREEN_WIDTH);
    PrintNumber("SCREEN_HEIGHT", SCREEN_HEIGHT);
    PrintNumber("PANEL_HEIGHT", PANEL_HEIGHT);
    // The text tops of the file-name label (anchored at its vertical centre) and of the status
    // bar, and the status bar's text rows inside the window.
    PrintNumber("FILE_LABEL_X", PANEL_LABEL_X);
    PrintNumber("FILE_LABEL_Y", FILE_LABEL_CENTRE_Y - TEXT_CELL_HEIGHT / 2);
    PrintNumber("STATUS_X", STATUS_TEXT_X);
    PrintNumber("STATUS_Y", STATUS_BAR_TOP);
    PrintNumber("STATUS_ROWS", SCREEN_HEIGHT - STATUS_BAR_TOP);
    HeadlessReset();
    PrintSchemeColour("WHITE", KIND_CURSOR_FIELD);
    PrintSchemeColour("YELLOW", KIND_CURSOR_ROW_OR_MUTED);
    PrintSchemeColour("ORANGE", KIND_CURSOR_CHANNEL);
    PrintSchemeColour("BLUE", KIND_CHANNEL);
    PrintColour("PANEL", PANEL_RED, PANEL_GREEN, PANEL_BLUE);
    PrintDimmedLabel("LABEL");
    PrintNumber("SONG_SIDE", SONG_IMAGE_SIDE);
    PrintNumber("SONG_BLOCK_SIDE", SONG_BLOCK_SIDE);
    PrintNumber("SONG_BLUE_STEP", SONG_BLUE_SCALE);
    PrintNumber("SONG_PATTERNS", PatternCount);
    PrintNumber("SONG_ROWS", ROW_COUNT);
    PrintNumber("SONG_CHANNELS", MaxChannels);
    PrintNumber("SONG_COLUMNS", COLUMN_COUNT);
    return 0;
}
