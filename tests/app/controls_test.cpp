/*
 * Checks the drawing helpers for on-screen controls against rendered pixels: DrawTextAligned
 * places and colours text by anchor and alignment, HoverBox and MouseInBox decide whether the
 * mouse is strictly inside a centred rectangle, and IconButton draws a boxed icon and takes left
 * clicks. Each check starts a frame over an opaque background, draws, calls HeadlessRasterize,
 * then reads pixels or ink masks. The expected colours follow from alpha blending that background
 * with black or white boxes, so the fixture turns on BLEND_ALPHA before any test draws.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/controls.h"
#include "app/state.h"
#include "support/screen_pixels.h"
#include "support/fresh_program.h"

namespace {

// Must match the colour StartFrame fills with, since the pixel checks compare against it.
constexpr uint32_t BACKGROUND = Rgb(200, 100, 40);
// The background under a black box at 0.25 and under a white box at 0.5, rounded.
constexpr uint32_t DIMMED = Rgb(150, 75, 30);
// Traced per channel as background plus half the way to white: 200 + 55 * 0.5 = 227.5, 100 + 155 *
// 0.5 = 177.5 and 40 + 215 * 0.5 = 147.5 round to 228, 178 and 148.
constexpr uint32_t LIT = Rgb(228, 178, 148);
// Differs from the background, DIMMED and LIT, so an icon pixel can never be mistaken for a box or
// ground pixel.
constexpr uint32_t ICON_COLOUR = Rgb(10, 220, 90);

class Controls : public FreshProgram {
protected:
    void SetUp() override {
        FreshProgram::SetUp();
        // DIMMED and LIT assume the hover boxes mix with what lies under them.
        SetBlend(BLEND_ALPHA);
    }

    // A frame with a plain coloured background for the controls to dim and light.
    static void StartFrame() {
        Cls();
        SetColor(200, 100, 40);
        SetAlpha(1.0);
        DrawRect(0, 0, 800, 600);
    }

    // An icon strip of 20 frames of one opaque colour, as the program loads it at start-up.
    static void LoadSolidIconStrip() {
        // Twenty 32 x 32 frames side by side in one row.
        auto strip = TPixmap::Create(20 * 32, 32, TPixmap::FORMAT_RGBA8888, 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 20 * 32; ++x) TPixmap::WritePixel(strip.get(), x, y, 0xFF000000u | ICON_COLOUR);
        ASSERT_EQ(WritePngPixmap(strip.get(), "icons.png", 5), 1);
        // The controls draw icons from the global IconImage, cut here into 32 x 32 frames.
        IconImage = TImage::LoadAnim("icons.png", 32, 32, 0, 20, -1);
        ASSERT_NE(IconImage, nullptr);
    }
};

// ---- DrawTextAligned -----------------------------------------------------------------------------

struct AnchorCase {
    int x, y;
    std::string text;
    // With 8 x 16 cells, 0 puts the anchor at the text's left or top edge, 1 at its centre and 2
    // at its right or bottom edge; "MUTE" at x 108 with 1 starts at 108 - 32 / 2 = 92.
    double alignX, alignY;
    int left, top;  // where the text's first cell lands
};

TEST_F(Controls, AlignedTextLandsWhereItsAnchorAndAlignmentPutIt) {
    const AnchorCase cases[] = {
        {8, 12, "File : Temp", 0, 1, 8, 4},
        {108, 170, "MUTE", 1, 1, 92, 162},
        {798, 12, "Player Stats", 2, 0, 702, 12},
        {400, 300, "ab", 2, 2, 384, 284},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.text);
        Cls();
        SetColor(255, 255, 255);
        DrawTextAligned(c.x, c.y, c.text, c.alignX, c.alignY);
        HeadlessRasterize();
        // The read window reaches 16 pixels past the text on every side, so text drawn near but
        // off its expected cells still shows as a mismatch.
        const int width = 8 * static_cast<int>(c.text.size()) + 32;
        const std::vector<int> drawn = InkMask(c.left - 16, c.top - 16, width, 48, {Rgb(0, 0, 0)});
        const std::vector<int> expected = ReferenceTextMask(c.text, c.left, c.top, c.left - 16, c.top - 16, width, 48);
        // Keeps the comparison from passing on two empty masks.
        EXPECT_GT(InkCount(expected), 0);
        EXPECT_EQ(drawn, expected);
    }
}

TEST_F(Controls, AlignedTextUsesTheCurrentColour) {
    Cls();
    SetColor(12, 34, 56);
    DrawTextAligned(100, 100, "MUTE", 1, 1);
    HeadlessRasterize();
    EXPECT_EQ(InkColours(80, 90, 40, 20, {Rgb(0, 0, 0)}), std::set<uint32_t>{Rgb(12, 34, 56)});
}

// ---- HoverBox and MouseInBox ---------------------------------------------------------------------

struct MouseCase {
    int x, y;
    // 1 when the mouse counts as inside, 0 otherwise.
    int inside;
};
// Centre (128, 12), 240 x 12: the rectangle is x 8..247, y 6..17; its left column and top row
// do not count as inside.
const MouseCase FILE_BOX_MOUSE[] = {
    {9, 7, 1},    {247, 17, 1}, {128, 12, 1}, {9, 17, 1}, {247, 7, 1},  {8, 12, 0},
    {248, 12, 0}, {128, 6, 0},  {128, 18, 0}, {0, 0, 0},  {500, 12, 0},
};

TEST_F(Controls, HoverBoxAndMouseInBoxAgreeOnTheStrictInside) {
    for (const MouseCase& c : FILE_BOX_MOUSE) {
        SCOPED_TRACE(testing::Message() << "mouse " << c.x << "," << c.y);
        HeadlessMouseMove(c.x, c.y);
        StartFrame();
        // Both calls must give the same answer at every case, edges included.
        EXPECT_EQ(MouseInBox(128, 12, 240, 12), c.inside);
        EXPECT_EQ(HoverBox(128, 12, 240, 12), c.inside);
    }
}

TEST_F(Controls, HoverBoxDimsOrLightsExactlyItsRectangle) {
    const MouseCase cases[] = {{8, 12, 0}, {9, 7, 1}};
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mouse " << c.x << "," << c.y);
        HeadlessMouseMove(c.x, c.y);
        StartFrame();
        HoverBox(128, 12, 240, 12);
        HeadlessRasterize();
        // The box is lit when the mouse is inside and dimmed otherwise.
        const uint32_t box = c.inside ? LIT : DIMMED;
        // The painted box covers the full rectangle, corners 8,6 and 247,17 included, even though
        // the left column and top row do not count for the mouse.
        EXPECT_EQ(HeadlessPixel(8, 6), box);
        EXPECT_EQ(HeadlessPixel(247, 17), box);
        EXPECT_EQ(HeadlessPixel(128, 12), box);
        // One pixel beyond each side stays plain background.
        EXPECT_EQ(HeadlessPixel(7, 12), BACKGROUND);
        EXPECT_EQ(HeadlessPixel(248, 12), BACKGROUND);
        EXPECT_EQ(HeadlessPixel(128, 5), BACKGROUND);
        EXPECT_EQ(HeadlessPixel(128, 18), BACKGROUND);
    }
}

TEST_F(Controls, HoverBoxGivesTheColourBackAndLeavesOpacityOne) {
    for (int mouseX : {0, 128}) {
        SCOPED_TRACE(mouseX);
        HeadlessMouseMove(mouseX, 12);
        StartFrame();
        SetColor(12, 34, 56);
        // HoverBox must leave opacity at 1.0 whatever was set before, with or without hover.
        SetAlpha(0.3);
        HoverBox(128, 12, 240, 12);
        int red, green, blue;
        CurrentColor(red, green, blue);
        EXPECT_EQ(red, 12);
        EXPECT_EQ(green, 34);
        EXPECT_EQ(blue, 56);
        DrawRect(300, 300, 10, 10);  // opaque again: no background shows through
        HeadlessRasterize();
        EXPECT_EQ(HeadlessPixel(305, 305), Rgb(12, 34, 56));
    }
}

TEST_F(Controls, MouseInBoxDrawsNothingAndKeepsTheDrawingState) {
    HeadlessMouseMove(128, 12);
    StartFrame();
    SetColor(12, 34, 56);
    SetAlpha(0.5);
    EXPECT_EQ(MouseInBox(128, 12, 240, 12), 1);
    int red, green, blue;
    CurrentColor(red, green, blue);
    EXPECT_EQ(Rgb(red, green, blue), Rgb(12, 34, 56));
    HeadlessRasterize();
    // Only background ink may be found, so nothing was drawn.
    EXPECT_EQ(InkColours(0, 0, 300, 40, {BACKGROUND}), std::set<uint32_t>{});
    // The opacity set before is still in force.
    DrawRect(300, 300, 10, 10);
    HeadlessRasterize();
    // The colour at 0.5 over the background: (12 + 200) / 2 = 106, (34 + 100) / 2 = 67, (56 + 40)
    // / 2 = 48.
    EXPECT_EQ(HeadlessPixel(305, 305), Rgb(106, 67, 48));
}

// ---- IconButton ----------------------------------------------------------------------------------

TEST_F(Controls, IconButtonBoxSurroundsTheIconByOnePixel) {
    LoadSolidIconStrip();
    HeadlessMouseMove(0, 0);
    StartFrame();
    // Mouse away and no click, so no press and a dimmed box.
    EXPECT_EQ(IconButton(240, 16, 5), 0);
    HeadlessRasterize();
    // The box spans x - 1 .. x + 32 and y - 1 .. y + 32, a 34-pixel square around the icon at
    // 240..271, 16..47.
    EXPECT_EQ(HeadlessPixel(239, 15), DIMMED);
    EXPECT_EQ(HeadlessPixel(272, 48), DIMMED);
    EXPECT_EQ(HeadlessPixel(238, 30), BACKGROUND);
    EXPECT_EQ(HeadlessPixel(273, 30), BACKGROUND);
    EXPECT_EQ(HeadlessPixel(256, 14), BACKGROUND);
    EXPECT_EQ(HeadlessPixel(256, 49), BACKGROUND);
    EXPECT_EQ(HeadlessPixel(240, 16), ICON_COLOUR);
    EXPECT_EQ(HeadlessPixel(271, 47), ICON_COLOUR);
}

TEST_F(Controls, IconButtonTakesALeftClickOverItsButtonOnly) {
    LoadSolidIconStrip();
    const MouseCase cases[] = {
        {240, 16, 1}, {272, 48, 1}, {256, 32, 1}, {239, 32, 0}, {273, 32, 0}, {256, 15, 0}, {256, 49, 0},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mouse " << c.x << "," << c.y);
        HeadlessMouseMove(c.x, c.y);
        // Set before each call; a click is used up, back to 0, only when the mouse is over the
        // box.
        LeftClick = 1;
        StartFrame();
        EXPECT_EQ(IconButton(240, 16, 5), c.inside);
        EXPECT_EQ(LeftClick, c.inside ? 0 : 1);
    }
}

TEST_F(Controls, ClickedIconIsMissingForOneFrame) {
    LoadSolidIconStrip();
    HeadlessMouseMove(256, 32);
    LeftClick = 3;  // several presses are one click
    StartFrame();
    EXPECT_EQ(IconButton(240, 16, 5), 1);
    EXPECT_EQ(LeftClick, 0);
    HeadlessRasterize();
    // The icon is not drawn in the frame it is clicked, so the lit box shows through where it
    // would be.
    EXPECT_EQ(HeadlessPixel(240, 16), LIT);
    EXPECT_EQ(HeadlessPixel(256, 32), LIT);

    StartFrame();
    // The click was used up, so the next frame gives 0 and draws the icon again.
    EXPECT_EQ(IconButton(240, 16, 5), 0);
    HeadlessRasterize();
    EXPECT_EQ(HeadlessPixel(256, 32), ICON_COLOUR);
    EXPECT_EQ(HeadlessPixel(239, 15), LIT);  // the box edge around the icon
}

TEST_F(Controls, IconButtonIgnoresTheRightButton) {
    LoadSolidIconStrip();
    HeadlessMouseMove(256, 32);
    RightClick = 1;
    StartFrame();
    EXPECT_EQ(IconButton(240, 16, 5), 0);
    // The right button count is left as it was.
    EXPECT_EQ(RightClick, 1);
    HeadlessRasterize();
    EXPECT_EQ(HeadlessPixel(256, 32), ICON_COLOUR);
}

TEST_F(Controls, IconButtonWithoutIconStripStillDrawsItsBoxAndWorks) {
    // A fresh program has no icon strip loaded.
    ASSERT_EQ(IconImage, nullptr);
    HeadlessMouseMove(256, 32);
    StartFrame();
    EXPECT_EQ(IconButton(240, 16, 5), 0);
    HeadlessRasterize();
    EXPECT_EQ(HeadlessPixel(256, 32), LIT);
    LeftClick = 1;
    // Within the same frame, a click over the button still returns 1 and is used up.
    EXPECT_EQ(IconButton(240, 16, 5), 1);
    EXPECT_EQ(LeftClick, 0);
}

TEST_F(Controls, IconButtonDrawsInWhiteAtFullOpacityWhateverCameBefore) {
    LoadSolidIconStrip();
    HeadlessMouseMove(0, 0);
    StartFrame();
    SetColor(0, 0, 0);
    SetAlpha(0.2);
    IconButton(240, 16, 5);
    HeadlessRasterize();
    // The black colour and 0.2 opacity set before would tint or fade the icon if IconButton kept
    // them.
    EXPECT_EQ(HeadlessPixel(250, 30), ICON_COLOUR);  // not tinted, not see-through
    int red, green, blue;
    CurrentColor(red, green, blue);
    // IconButton leaves white as the current colour for what is drawn next.
    EXPECT_EQ(Rgb(red, green, blue), Rgb(255, 255, 255));
}

}  // namespace
