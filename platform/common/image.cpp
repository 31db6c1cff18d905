#include "platform/platform.h"

std::shared_ptr<TImage> TImage::LoadAnim(const std::string&, int, int, int, int, int) { return nullptr; }
