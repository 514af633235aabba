// The vertical flip shared by textures (top-down bitmap rows to GL's
// bottom-up texture rows) and the raster image's own flip; each caller
// reports failures in its own words.
#pragma once

#include "platform/sk_bitmap.h"

namespace Wexo_ostrel {
namespace HAL {

enum class Mirror_result { done, no_bitmap, no_memory };

// Makes `target` an 8888 bitmap of the source's size whose row r is row
// height - 1 - r of the source, drawn through the kit's canvas.
Mirror_result mirror_bitmap(const SkBitmap& source, SkBitmap& target);

} // namespace HAL
} // namespace Wexo_ostrel
