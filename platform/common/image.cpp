// The image strip: a picture cut into equal cells, of which a run is kept as the frames.
#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "png_reading.h"

namespace {

// Of an image's flags, this bit asks for masking; -1 (every flag) includes it.
constexpr int IMAGE_MASKED = 1;
constexpr int LARGEST_IMAGE_SIDE = 4096;
constexpr uint32_t COLOUR_BITS = 0x00FFFFFF;

// In a picture without alpha, pure black stands for "no pixel here".
void MaskBlack(TPixmap& pixmap) {
    for (uint32_t& pixel : pixmap.pixels)
        if ((pixel & COLOUR_BITS) == 0) pixel = 0;
}

}  // namespace

// The chosen frames are copied into a strip of their own, as many to a row as in the picture, so
// that frame 0 of the image is its first chosen cell.
std::shared_ptr<TImage> TImage::LoadAnim(const std::string& path, int cellWidth, int cellHeight, int firstFrame,
                                         int frameCount, int flags) {
    if (cellWidth <= 0 || cellHeight <= 0 || firstFrame < 0 || frameCount <= 0) return nullptr;
    DecodedPicture picture = ReadPngPicture(path, LARGEST_IMAGE_SIDE);
    if (!picture.pixmap) return nullptr;
    const TPixmap& source = *picture.pixmap;
    const int perRow = source.width / cellWidth;
    const long long cells = static_cast<long long>(perRow) * (source.height / cellHeight);
    if (static_cast<long long>(firstFrame) + frameCount > cells) return nullptr;

    const int stripRows = (frameCount + perRow - 1) / perRow;
    auto strip = TPixmap::Create(perRow * cellWidth, stripRows * cellHeight, TPixmap::FORMAT_RGBA8888, 4);
    if (!strip) return nullptr;
    for (int frame = 0; frame < frameCount; ++frame) {
        const int cell = firstFrame + frame;
        const int fromX = (cell % perRow) * cellWidth, fromY = (cell / perRow) * cellHeight;
        const int toX = (frame % perRow) * cellWidth, toY = (frame / perRow) * cellHeight;
        for (int y = 0; y < cellHeight; ++y) {
            const uint32_t* from = source.pixels.data() + static_cast<size_t>(fromY + y) * source.width + fromX;
            uint32_t* to = strip->pixels.data() + static_cast<size_t>(toY + y) * strip->width + toX;
            std::copy(from, from + cellWidth, to);
        }
    }
    if ((flags & IMAGE_MASKED) && !picture.hadAlpha) MaskBlack(*strip);

    auto image = std::make_shared<TImage>();
    image->frameWidth = cellWidth;
    image->frameHeight = cellHeight;
    image->frameCount = frameCount;
    image->stripWidth = strip->width;
    image->pixels = std::move(strip);
    return image;
}
