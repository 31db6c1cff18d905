#include "platform/platform.h"

std::shared_ptr<TPixmap> TPixmap::Create(int width, int height, int, int) {
    auto pixmap = std::make_shared<TPixmap>();
    pixmap->width = width;
    pixmap->height = height;
    pixmap->pixels.assign(size_t(width) * size_t(height), 0);
    return pixmap;
}
uint32_t TPixmap::ReadPixel(const TPixmap*, int, int) { return 0; }
void TPixmap::WritePixel(TPixmap*, int, int, uint32_t) {}
std::shared_ptr<TPixmap> ReadPngPixmap(const std::string&, int) { return nullptr; }
int WritePngPixmap(const TPixmap*, const std::string&, int) { return 0; }
