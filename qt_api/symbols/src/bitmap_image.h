// Pictures of the core's bitmaps (bytes red, green, blue, alpha,
// premultiplied) as QImages, for symbol swatches and dictionary symbols.
#pragma once

#include <QImage>

class SkBitmap;

namespace Gavlin {

// Images larger than this a side are refused before anything is drawn.
constexpr int max_image_side = 8192;

// A new image of the bitmap's own width and height, its rows read with the
// bitmap's own row length, red and blue exchanged.
QImage image_from_bitmap(const SkBitmap& bitmap);

} // namespace Gavlin
