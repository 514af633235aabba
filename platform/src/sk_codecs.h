// The per-format halves of the kit's image codec, and the colour
// conversions they share.
#pragma once

#include "platform/sk_bitmap.h"
#include "platform/sk_image_codec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sk_codec {

bool decode_png(const unsigned char* data, std::size_t size, SkBitmap* bitmap);
bool decode_jpeg(const unsigned char* data, std::size_t size, SkBitmap* bitmap);
bool encode_png(const SkBitmap& bitmap, std::vector<unsigned char>* out);
bool encode_jpeg(const SkBitmap& bitmap, int quality, std::vector<unsigned char>* out);

// True when a decoded image of this size may be made.
bool size_allowed(std::uint64_t width, std::uint64_t height);

// Straight to premultiplied colour with rounding, and its exact inverse
// for pixels whose colour does not exceed their alpha, so that a PNG
// round trip keeps every byte.
inline unsigned char premultiply(unsigned c, unsigned a)
{
  const unsigned t = c * a + 128;
  return static_cast<unsigned char>((t + (t >> 8)) >> 8);
}
inline unsigned char unpremultiply(unsigned c, unsigned a)
{
  if (a == 0)
    return 0;
  const unsigned v = (c * 255 + a / 2) / a;
  return static_cast<unsigned char>(v > 255 ? 255 : v);
}

} // namespace sk_codec
