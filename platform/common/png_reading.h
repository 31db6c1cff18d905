// PNG reading with what the shared drawing code needs beyond the pixels.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

struct DecodedPicture {
    std::shared_ptr<TPixmap> pixmap;  // null when the file could not be read
    bool hadAlpha = false;            // the file carried alpha: an alpha channel or tRNS
};

DecodedPicture ReadPngPicture(const std::string& path, int maxSide);
