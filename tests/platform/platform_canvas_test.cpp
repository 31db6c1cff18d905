// The pixels the shared rasterizer draws: rounding of real coordinates, blending, the font and
// UTF-8 texts, clipping, image frames, and frames that are not drawn again when nothing changed.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/canvas.h"
#include "platform/common/utf8.h"
#include "support/fresh_program.h"
#include "support/screen_pixels.h"

namespace {

constexpr uint32_t BLACK = 0x000000, WHITE = 0xFFFFFF;

// The capital A of the built-in font, as the console font draws it.
const char* const GLYPH_A[16] = {
    "........", "........", "...#....", "..###...", ".##.##..", "##...##.", "##...##.", "#######.",
    "##...##.", "##...##.", "##...##.", "##...##.", "........", "........", "........", "........",
};

class PlatformCanvas : public FreshProgram {
protected:
    void SetUp() override {
        FreshProgram::SetUp();
        OpenGraphicsWindow(800, 600, 0, 60, 0);
        Cls();
    }

    // Writes an 8-bit RGB or RGBA picture with libpng, so that pictures without alpha can be made.
    static void WritePicture(const std::string& path, int width, int height, bool alpha,
                             const std::vector<uint32_t>& argb) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row;
        for (int y = 0; y < height; ++y) {
            row.clear();
            for (int x = 0; x < width; ++x) {
                const uint32_t p = argb[static_cast<size_t>(y) * width + x];
                row.push_back(static_cast<png_byte>(p >> 16));
                row.push_back(static_cast<png_byte>(p >> 8));
                row.push_back(static_cast<png_byte>(p));
                if (alpha) row.push_back(static_cast<png_byte>(p >> 24));
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
    }
};

TEST_F(PlatformCanvas, ClsClearsToBlackAndRectsRoundRealCoordinatesToTheNearestPixel) {
    SetColor(10, 20, 30);
    DrawRect(10.4, 20.5, 5.2, 3.4);  // edges 10.4, 15.6, 20.5, 23.9 round to 10, 16, 21, 24
    HeadlessRasterize();
    const uint32_t colour = Rgb(10, 20, 30);
    EXPECT_EQ(HeadlessPixel(10, 21), colour);
    EXPECT_EQ(HeadlessPixel(15, 23), colour);
    EXPECT_EQ(HeadlessPixel(9, 21), BLACK);
    EXPECT_EQ(HeadlessPixel(16, 21), BLACK);
    EXPECT_EQ(HeadlessPixel(10, 20), BLACK);
    EXPECT_EQ(HeadlessPixel(10, 24), BLACK);
    int painted = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) painted += HeadlessPixel(x, y) != BLACK;
    EXPECT_EQ(painted, 6 * 3);
    Cls();
    HeadlessRasterize();
    EXPECT_EQ(HeadlessPixel(10, 21), BLACK);
}

struct BlendCase {
    uint32_t under;
    int red, green, blue;
    double alpha;
    uint32_t expected;
};

TEST_F(PlatformCanvas, AlphaBlendingMixesEachComponentAndRounds) {
    SetBlend(BLEND_ALPHA);
    const BlendCase cases[] = {
        {WHITE, 0, 0, 0, 0.25, 0xBFBFBF},                      // 255 x 0.75 = 191.25
        {BLACK, 255, 255, 255, 0.5, 0x808080},                 // 127.5 rounds up
        {Rgb(200, 100, 51), 0, 0, 0, 0.5, Rgb(100, 50, 26)},   // 25.5 rounds up
        {Rgb(10, 20, 30), 250, 0, 100, 0.0, Rgb(10, 20, 30)},  // invisible
        {Rgb(10, 20, 30), 250, 0, 100, 1.0, Rgb(250, 0, 100)},
        {Rgb(10, 20, 30), 250, 0, 100, 7.0, Rgb(250, 0, 100)},  // opacity above 1 is full
        {Rgb(0, 0, 0), 255, 255, 255, 0.25, Rgb(64, 64, 64)},   // 63.75
    };
    int x = 0;
    for (const BlendCase& c : cases) {
        SetAlpha(1.0);
        SetColor(c.under >> 16, (c.under >> 8) & 0xFF, c.under & 0xFF);
        DrawRect(x, 0, 4, 4);
        SetColor(c.red, c.green, c.blue);
        SetAlpha(c.alpha);
        DrawRect(x, 0, 4, 4);
        x += 10;
    }
    HeadlessRasterize();
    x = 0;
    for (const BlendCase& c : cases) {
        EXPECT_EQ(HeadlessPixel(x + 1, 1), c.expected) << "alpha " << c.alpha << " at x " << x;
        x += 10;
    }
}

TEST_F(PlatformCanvas, WithoutAlphaBlendingDrawingIsOpaque) {
    SetColor(255, 255, 255);
    DrawRect(0, 0, 4, 4);
    SetColor(0, 0, 0);
    SetAlpha(0.25);
    DrawRect(0, 0, 4, 4);
    HeadlessRasterize();
    EXPECT_EQ(HeadlessPixel(1, 1), BLACK);
}

TEST_F(PlatformCanvas, TextDrawsTheGlyphInTheCurrentColourOverWhatLiesBeneath) {
    SetColor(0, 0, 200);
    DrawRect(100, 50, 8, 16);
    SetColor(255, 0, 0);
    DrawString("A", 100, 50);
    HeadlessRasterize();
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(HeadlessPixel(100 + column, 50 + row),
                      GLYPH_A[row][column] == '#' ? Rgb(255, 0, 0) : Rgb(0, 0, 200))
                << column << "," << row;
}

TEST_F(PlatformCanvas, TextCellsFollowOneAnotherEightPixelsApartAtRoundedPositions) {
    SetColor(0, 255, 0);
    DrawString("AAA", 20.5, 29.5);  // lands at (21, 30)
    HeadlessRasterize();
    for (int cell = 0; cell < 3; ++cell)
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 8; ++column)
                ASSERT_EQ(HeadlessPixel(21 + cell * 8 + column, 30 + row),
                          GLYPH_A[row][column] == '#' ? Rgb(0, 255, 0) : BLACK);
    EXPECT_EQ(StringWidth("AAA"), 24);
    EXPECT_EQ(StringWidth(""), 0);
    EXPECT_EQ(StringHeight(""), 16);
    EXPECT_EQ(StringHeight("File : Temp"), 16);
}

TEST_F(PlatformCanvas, TranslucentTextBlends) {
    SetBlend(BLEND_ALPHA);
    SetColor(255, 255, 255);
    SetAlpha(0.5);
    DrawString("A", 0, 0);
    HeadlessRasterize();
    EXPECT_EQ(HeadlessPixel(3, 2), 0x808080u);
    EXPECT_EQ(HeadlessPixel(0, 2), BLACK);
}

TEST_F(PlatformCanvas, DrawingIsClippedAtEveryEdge) {
    SetColor(1, 2, 3);
    DrawRect(-5, -5, 10, 10);
    DrawRect(795, 595, 100, 100);
    DrawRect(-1e12, 300, 2e12, 1);
    DrawRect(400, 1e300, 5, 5);
    SetColor(9, 8, 7);
    DrawString("A", -3, -5);
    DrawString("AB", 796, 590);
    DrawString("A", 10, 599);
    DrawString("AAAAAAAAAA", -60, 200);
    HeadlessRasterize();
    const uint32_t rect = Rgb(1, 2, 3), text = Rgb(9, 8, 7);
    EXPECT_EQ(HeadlessPixel(0, 0), rect);
    EXPECT_EQ(HeadlessPixel(4, 4), rect);
    EXPECT_EQ(HeadlessPixel(5, 5), BLACK);
    EXPECT_EQ(HeadlessPixel(799, 599), rect);
    EXPECT_EQ(HeadlessPixel(0, 300), rect);
    EXPECT_EQ(HeadlessPixel(799, 300), rect);
    // Row 7 of the A (#######.) at y = 2, shifted 3 to the left.
    EXPECT_EQ(HeadlessPixel(0, 2), text);
    EXPECT_EQ(HeadlessPixel(3, 2), text);
    EXPECT_EQ(HeadlessPixel(4, 2), rect);
    // Row 7 at y = 597 from x = 796 on.
    EXPECT_EQ(HeadlessPixel(796, 597), text);
    EXPECT_EQ(HeadlessPixel(799, 597), text);
    // The eighth A starts at x = -4: its column 5 (row 5) is x = 1.
    EXPECT_EQ(HeadlessPixel(1, 205), text);
}

TEST_F(PlatformCanvas, ColourAndOpacityStateIsKeptAndResetToWhite) {
    int red, green, blue;
    CurrentColor(red, green, blue);
    EXPECT_EQ(red, 255);
    EXPECT_EQ(green, 255);
    EXPECT_EQ(blue, 255);
    SetColor(12, 34, 56);
    CurrentColor(red, green, blue);
    EXPECT_EQ(red, 12);
    EXPECT_EQ(green, 34);
    EXPECT_EQ(blue, 56);
    HeadlessReset();
    CurrentColor(red, green, blue);
    EXPECT_EQ(red + green + blue, 3 * 255);
}

TEST_F(PlatformCanvas, UnchangedFrameIsNotDrawnAgain) {
    auto drawFrame = [](int red) {
        Cls();
        SetColor(red, 0, 0);
        DrawRect(0, 0, 10, 10);
        DrawString("Temp", 8, 4);
    };
    drawFrame(100);
    Flip(FLIP_PACED);
    EXPECT_EQ(HeadlessFramesPresented(), 1);
    EXPECT_EQ(HeadlessPixel(0, 0), Rgb(100, 0, 0));
    drawFrame(100);
    Flip(FLIP_PACED);
    EXPECT_EQ(HeadlessFramesPresented(), 1);
    EXPECT_EQ(HeadlessFramesFlipped(), 2);
    drawFrame(101);
    Flip(FLIP_PACED);
    EXPECT_EQ(HeadlessFramesPresented(), 2);
    EXPECT_EQ(HeadlessPixel(0, 0), Rgb(101, 0, 0));
    Cls();
    SetColor(101, 0, 0);
    DrawRect(0, 0, 10, 10);
    DrawString("Tamp", 8, 4);  // same length, other text
    Flip(FLIP_PACED);
    EXPECT_EQ(HeadlessFramesPresented(), 3);
    Cls();
    Flip(FLIP_PACED);
    EXPECT_EQ(HeadlessFramesPresented(), 4);
    EXPECT_EQ(HeadlessPixel(0, 0), BLACK);
}

TEST_F(PlatformCanvas, OpacityAndBlendingAreFrameChanges) {
    SetBlend(BLEND_ALPHA);
    DrawRect(0, 0, 4, 4);
    Flip(FLIP_PACED);
    Cls();
    SetAlpha(0.5);
    DrawRect(0, 0, 4, 4);
    Flip(FLIP_PACED);
    EXPECT_EQ(HeadlessFramesPresented(), 2);
    EXPECT_EQ(HeadlessPixel(0, 0), 0x808080u);
}

TEST_F(PlatformCanvas, ImageStripFramesAreCutInOrderAndDrawnTinted) {
    // A 4 x 4 picture of 2 x 2 cells: cell n is filled with grey level 40 x (n + 1).
    std::vector<uint32_t> pixels(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int level = 40 * ((y / 2) * 2 + x / 2 + 1);
            pixels[y * 4 + x] = 0xFF000000u | Rgb(level, level, level);
        }
    WritePicture("strip.png", 4, 4, true, pixels);
    auto image = TImage::LoadAnim("strip.png", 2, 2, 1, 3, -1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->frameCount, 3);
    EXPECT_EQ(image->frameWidth, 2);
    EXPECT_EQ(image->frameHeight, 2);
    EXPECT_EQ(TImage::LoadAnim("strip.png", 2, 2, 2, 3, -1), nullptr);  // only 4 cells
    EXPECT_EQ(TImage::LoadAnim("strip.png", 3, 3, 0, 2, -1), nullptr);  // one whole 3 x 3 cell
    EXPECT_EQ(TImage::LoadAnim("missing.png", 2, 2, 0, 1, -1), nullptr);

    SetBlend(BLEND_ALPHA);
    for (int frame = 0; frame < 3; ++frame) DrawImageFrame(image.get(), 10 + 10 * frame, 10, frame);
    DrawImageFrame(image.get(), 100, 10, 3);  // beyond the frames loaded: nothing
    DrawImageFrame(image.get(), 100, 10, -1);
    DrawImageFrame(nullptr, 100, 10, 0);
    SetColor(128, 255, 0);
    DrawImageFrame(image.get(), 50.4, 20.6, 2);  // lands at (50, 21)
    HeadlessRasterize();
    EXPECT_EQ(HeadlessPixel(10, 10), Rgb(80, 80, 80));  // cell 1
    EXPECT_EQ(HeadlessPixel(21, 11), Rgb(120, 120, 120));
    EXPECT_EQ(HeadlessPixel(30, 10), Rgb(160, 160, 160));
    EXPECT_EQ(HeadlessPixel(32, 10), BLACK);
    EXPECT_EQ(HeadlessPixel(100, 10), BLACK);
    EXPECT_EQ(HeadlessPixel(50, 21), Rgb(80, 160, 0));  // 160 x 128 / 255 = 80.3
    EXPECT_EQ(HeadlessPixel(51, 22), Rgb(80, 160, 0));
    EXPECT_EQ(HeadlessPixel(50, 20), BLACK);
}

TEST_F(PlatformCanvas, PureBlackIsTransparentOnlyInPicturesWithoutAlpha) {
    const std::vector<uint32_t> pixels = {0xFF000000u, 0xFF010000u, 0xFF000000u, 0xFFFFFFFFu};
    WritePicture("opaque.png", 2, 2, false, pixels);
    WritePicture("alpha.png", 2, 2, true, pixels);
    auto masked = TImage::LoadAnim("opaque.png", 2, 2, 0, 1, -1);
    auto withAlpha = TImage::LoadAnim("alpha.png", 2, 2, 0, 1, -1);
    auto unmasked = TImage::LoadAnim("opaque.png", 2, 2, 0, 1, 0);
    ASSERT_NE(masked, nullptr);
    ASSERT_NE(withAlpha, nullptr);
    ASSERT_NE(unmasked, nullptr);
    SetBlend(BLEND_ALPHA);
    SetColor(0, 0, 255);
    DrawRect(0, 0, 40, 10);
    SetColor(255, 255, 255);
    DrawImageFrame(masked.get(), 0, 0, 0);
    DrawImageFrame(withAlpha.get(), 10, 0, 0);
    DrawImageFrame(unmasked.get(), 20, 0, 0);
    HeadlessRasterize();
    EXPECT_EQ(HeadlessPixel(0, 0), Rgb(0, 0, 255));  // black: transparent
    EXPECT_EQ(HeadlessPixel(1, 0), Rgb(1, 0, 0));    // nearly black: drawn
    EXPECT_EQ(HeadlessPixel(1, 1), WHITE);
    EXPECT_EQ(HeadlessPixel(10, 0), BLACK);  // the picture's alpha says opaque
    EXPECT_EQ(HeadlessPixel(20, 0), BLACK);  // not masked
}

TEST_F(PlatformCanvas, ImagePixelsBlendWithTheirAlphaTimesTheOpacity) {
    const std::vector<uint32_t> pixels = {0x80FFFFFFu, 0x00FFFFFFu, 0xFFFFFFFFu, 0x40000000u};
    WritePicture("soft.png", 4, 1, true, pixels);
    auto image = TImage::LoadAnim("soft.png", 4, 1, 0, 1, -1);
    ASSERT_NE(image, nullptr);
    SetBlend(BLEND_ALPHA);
    SetColor(100, 100, 100);
    DrawRect(0, 0, 4, 2);
    SetColor(255, 255, 255);
    DrawImageFrame(image.get(), 0, 0, 0);
    SetAlpha(0.5);
    DrawImageFrame(image.get(), 0, 1, 0);
    HeadlessRasterize();
    // 255 x 128/255 + 100 x 127/255 = 177.8; transparent keeps 100; opaque 255; 100 x 191/255 = 74.9
    EXPECT_EQ(HeadlessPixel(0, 0), Rgb(178, 178, 178));
    EXPECT_EQ(HeadlessPixel(1, 0), Rgb(100, 100, 100));
    EXPECT_EQ(HeadlessPixel(2, 0), WHITE);
    EXPECT_EQ(HeadlessPixel(3, 0), Rgb(75, 75, 75));
    // At half opacity the opaque pixel is 255 x 0.5 + 100 x 0.5 = 177.5.
    EXPECT_EQ(HeadlessPixel(2, 1), Rgb(178, 178, 178));
}

TEST_F(PlatformCanvas, SavedFrameHoldsTheFramebuffer) {
    SetColor(1, 2, 3);
    DrawRect(5, 6, 1, 1);
    Flip(FLIP_PACED);
    ASSERT_TRUE(HeadlessSaveFrame("frame.png"));
    auto picture = ReadPngPixmap("frame.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 800);
    EXPECT_EQ(picture->height, 600);
    EXPECT_EQ(TPixmap::ReadPixel(picture.get(), 5, 6), 0xFF010203u);
    EXPECT_EQ(TPixmap::ReadPixel(picture.get(), 0, 0), 0xFF000000u);
    EXPECT_FALSE(HeadlessSaveFrame("no-such-folder/frame.png"));
}

// ---- UTF-8 texts: one glyph per character, found through the font's unicode table; a byte
// that is not UTF-8 drawn as its Latin-1 character; one placeholder for a character the font
// lacks; a long text recorded only as far as it can show.

constexpr int CELL = 8, ROWS = 16;

// The e acute of the built-in font, as the console font draws it: the e with an accent above.
const char* const GLYPH_E_ACUTE[ROWS] = {
    "........", "........", "....##..", "...##...", "........", ".#####..", "##...##.", "#######.",
    "##......", "##......", "##...##.", ".#####..", "........", "........", "........", "........",
};

// The cells of a text drawn alone in white at (left, top), as ink masks of 8 x 16.
std::vector<std::vector<int>> CellsOf(const std::string& text, int left, int top, int cells) {
    Cls();
    SetColor(255, 255, 255);
    DrawString(text, left, top);
    HeadlessRasterize();
    std::vector<std::vector<int>> masks;
    for (int cell = 0; cell < cells; ++cell) masks.push_back(InkMask(left + cell * CELL, top, CELL, ROWS, {BLACK}));
    return masks;
}

TEST_F(PlatformCanvas, EAcuteDrawsTheFontsGlyphInOneCell) {
    SetColor(255, 255, 255);
    DrawString("caf\xC3\xA9", 100, 50);
    HeadlessRasterize();
    for (int row = 0; row < ROWS; ++row)
        for (int column = 0; column < CELL; ++column)
            EXPECT_EQ(HeadlessPixel(100 + 3 * CELL + column, 50 + row),
                      GLYPH_E_ACUTE[row][column] == '#' ? WHITE : BLACK)
                << column << "," << row;
    EXPECT_EQ(InkCount(InkMask(100 + 4 * CELL, 50, 4 * CELL, ROWS, {BLACK})), 0);
    EXPECT_EQ(StringWidth("caf\xC3\xA9"), 4 * CELL);
    EXPECT_EQ(CellsOf("caf\xC3\xA9", 100, 50, 3), CellsOf("caf", 100, 50, 3));
}

struct PlaceholderCase {
    const char* what;
    std::string text;
};

// Each case is "a", one character that cannot be drawn as itself, and "b": three cells, the
// middle one the placeholder, which is the font's glyph of the replacement character.
TEST_F(PlatformCanvas, WhatTheFontLacksDrawsOnePlaceholderEach) {
    const std::vector<int> placeholder = CellsOf("\xEF\xBF\xBD", 0, 0, 1)[0];
    const std::vector<std::vector<int>> ab = CellsOf("ab", 0, 0, 2);
    ASSERT_GT(InkCount(placeholder), 0);
    const PlaceholderCase cases[] = {
        {"a character the font lacks (white smiling face)",
         "a\xE2\x98\xBA"
         "b"},
        {"a character of four bytes",
         "a\xF0\x9F\x8E\xB5"
         "b"},
        {"a Latin-1 control code",
         "a\x85"
         "b"},
        {"a control code",
         "a\x01"
         "b"},
    };
    for (const PlaceholderCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StringWidth(c.text), 3 * CELL);
        const std::vector<std::vector<int>> cells = CellsOf(c.text, 0, 0, 4);
        EXPECT_EQ(cells[0], ab[0]);
        EXPECT_EQ(cells[1], placeholder);
        EXPECT_EQ(cells[2], ab[1]);
        EXPECT_EQ(InkCount(cells[3]), 0);
    }
}

struct Latin1Case {
    const char* what;
    std::string bytes;  // not UTF-8
    std::string utf8;   // the same characters in UTF-8
};

// A settings file or a file name written in Latin-1 draws as it was meant; bytes that are not
// UTF-8 among UTF-8 characters draw each as its Latin-1 character.
TEST_F(PlatformCanvas, BytesThatAreNotUtf8DrawAsTheirLatin1Characters) {
    const Latin1Case cases[] = {
        {"a chord string", "q\xE9q", "q\xC3\xA9q"},
        {"y diaeresis and a stray continuation byte", "\xFF\xA9", "\xC3\xBF\xC2\xA9"},
        {"a character cut short", "\xE2\xBA", "\xC3\xA2\xC2\xBA"},
        {"an encoded surrogate", "\xED\xA0\xA9", "\xC3\xAD\xC2\xA0\xC2\xA9"},
        {"UTF-8 beside Latin-1", "\xC3\xA9\xE9", "\xC3\xA9\xC3\xA9"},
    };
    for (const Latin1Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t cells = Utf8Length(c.utf8);
        EXPECT_EQ(StringWidth(c.bytes), static_cast<int>(cells) * CELL);
        EXPECT_EQ(CellsOf(c.bytes, 0, 0, static_cast<int>(cells) + 1), CellsOf(c.utf8, 0, 0, static_cast<int>(cells) + 1));
    }
    EXPECT_EQ(CellsOf("\xE9", 0, 0, 1)[0], CellsOf("\xC3\xA9", 0, 0, 1)[0]);
    EXPECT_NE(CellsOf("\xE9", 0, 0, 1)[0], CellsOf("\xEF\xBF\xBD", 0, 0, 1)[0]);
}

// Ten megabytes of text draw what their first hundred characters draw, and the frame is the
// same frame, so nothing is rasterized again.
TEST_F(PlatformCanvas, LongTextDrawsAsItsVisiblePrefix) {
    std::string text;
    for (int i = 0; text.size() < 10 * 1024 * 1024; ++i) text += i % 3 ? "n" : "\xC3\xA9";
    const std::string prefix(Utf8Prefix(text, 100));
    auto drawFrame = [](const std::string& shown) {
        Cls();
        SetColor(255, 255, 255);
        DrawString(shown, 8, 4);
    };
    drawFrame(text);
    Flip(FLIP_PACED);
    const std::vector<int> longText = InkMask(0, 4, 800, ROWS, {BLACK});
    drawFrame(prefix);
    Flip(FLIP_PACED);
    EXPECT_EQ(HeadlessFramesPresented(), 1);
    HeadlessRasterize();
    EXPECT_EQ(InkMask(0, 4, 800, ROWS, {BLACK}), longText);
    EXPECT_GT(InkCount(InkMask(792, 4, 8, ROWS, {BLACK})), 0);
}

}  // namespace
