// JPEG streams for the blocks of "C3" NITF test images.
#pragma once
#include <functional>
#include <string>

namespace nitffix {
// One JPEG stream of a block: w x h pixels of comps components (RGB without transform), value
// v(component, y, x); quant replaces the luminance table when given.
std::string jpegBlock(int w, int h, int comps, const std::function<int(int, int, int)>& v, int quality = 90,
                      const unsigned* quant = nullptr);
}  // namespace nitffix
