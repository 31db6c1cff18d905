// The icon strip that the build lays out in the program folder: it loads the way start-up loads
// it, its button frames show a pictogram, and it is transparent around them by alpha.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/controls.h"
#include "platform/platform.h"
#include "support/fresh_program.h"

namespace {

constexpr const char* ICON_STRIP = OSTINADE_PROGRAM_DIR "/system/icons.png";
constexpr int FRAME_SIZE = ICON_SIZE;
constexpr int FRAME_COUNT = ICON_FRAMES;
// Only the first six frames are checked as buttons. Frame 7 is expected to be unused and fully
// transparent at its corner.
constexpr int BUTTON_FRAMES = 6;
// The top byte of a ReadPixel word is the alpha, so shifting by 24 leaves 0 to 255.
constexpr uint32_t ALPHA_SHIFT = 24;

class IconStrip : public FreshProgram {
protected:
    void SetUp() override {
        FreshProgram::SetUp();
        if (!std::filesystem::exists(ICON_STRIP)) GTEST_SKIP() << "no icon strip built at " << ICON_STRIP;
    }
};

// Pixels of a frame that are more than half opaque.
int SolidPixels(const TImage& image, int frame) {
    int solid = 0;
    for (int y = 0; y < FRAME_SIZE; ++y)
        for (int x = 0; x < FRAME_SIZE; ++x)
            if ((TPixmap::ReadPixel(image.pixels.get(), frame * FRAME_SIZE + x, y) >> ALPHA_SHIFT) > 127) ++solid;
    return solid;
}

TEST_F(IconStrip, LoadsAsStartUpLoadsIt) {
    const auto image = TImage::LoadAnim(ICON_STRIP, FRAME_SIZE, FRAME_SIZE, 0, FRAME_COUNT, -1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->frameCount, FRAME_COUNT);
    EXPECT_EQ(image->frameWidth, FRAME_SIZE);
    EXPECT_EQ(image->frameHeight, FRAME_SIZE);
}

TEST_F(IconStrip, ButtonFramesShowAPictogramOnTransparency) {
    const auto image = TImage::LoadAnim(ICON_STRIP, FRAME_SIZE, FRAME_SIZE, 0, FRAME_COUNT, -1);
    ASSERT_NE(image, nullptr);
    constexpr int AREA = FRAME_SIZE * FRAME_SIZE;
    for (int frame = 0; frame < BUTTON_FRAMES; ++frame) {
        const int solid = SolidPixels(*image, frame);
        // A frame with a fifth or less of its area solid is taken as nearly empty. One with nine
        // tenths or more solid has no transparent border.
        EXPECT_GT(solid, AREA / 5) << "frame " << frame << " is nearly empty";
        EXPECT_LT(solid, AREA * 9 / 10) << "frame " << frame << " has no transparency around it";
    }
    // The buttons differ from each other.
    for (int a = 0; a < BUTTON_FRAMES; ++a)
        for (int b = a + 1; b < BUTTON_FRAMES; ++b) {
            int differing = 0;
            for (int y = 0; y < FRAME_SIZE; ++y)
                for (int x = 0; x < FRAME_SIZE; ++x)
                    differing += TPixmap::ReadPixel(image->pixels.get(), a * FRAME_SIZE + x, y) !=
                                 TPixmap::ReadPixel(image->pixels.get(), b * FRAME_SIZE + x, y);
            // Every pair is compared, whole pixel words, colour and alpha together. More than a
            // tenth of the area must differ, so two copies of one pictogram fail.
            EXPECT_GT(differing, AREA / 10) << "frames " << a << " and " << b;
        }
}

TEST_F(IconStrip, CarriesAnAlphaChannel) {
    // The PNG is read directly, not cut into frames, so its width is the whole strip of
    // FRAME_COUNT frames.
    const auto picture = ReadPngPixmap(ICON_STRIP);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, FRAME_SIZE * FRAME_COUNT);
    EXPECT_EQ(picture->height, FRAME_SIZE);
    // Alpha exactly 0 at these corners needs fully transparent pixels, which only an image with an
    // alpha channel has.
    EXPECT_EQ(TPixmap::ReadPixel(picture.get(), 0, 0) >> ALPHA_SHIFT, 0u) << "corner of frame 0";
    EXPECT_EQ(TPixmap::ReadPixel(picture.get(), 7 * FRAME_SIZE, 0) >> ALPHA_SHIFT, 0u) << "an unused frame";
}

}  // namespace
