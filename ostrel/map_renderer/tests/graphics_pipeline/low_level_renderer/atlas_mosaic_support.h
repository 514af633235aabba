// What the atlas storage tests do to a mosaic: pack glyphs into it and
// read its pixels back.
#pragma once

#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "hal/image_argb_32.h"
#include "platform/sk_bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace atlas_test {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using Common::Fixed_128;

inline std::shared_ptr<HAL::Image_ARGB_32> solid(int width, int height, unsigned char red)
{
  auto image = HAL::Image_ARGB_32::create(width, height);
  image->fill(red, 0, 0, 255);
  return image;
}

inline const void* pixels_of(const Texture_mosaic& mosaic)
{
  return mosaic.image()->sk_bitmap()->getPixels();
}

// Pixels whose bytes are not all zero.
inline std::size_t painted(const Texture_mosaic& mosaic)
{
  const SkBitmap& b = *mosaic.image()->sk_bitmap();
  const auto* p = static_cast<const unsigned char*>(b.getPixels());
  std::size_t n = 0;
  for (std::size_t i = 0; i < b.rowBytes() * std::size_t(b.height()); i += 4)
    n += (p[i] | p[i + 1] | p[i + 2] | p[i + 3]) != 0;
  return n;
}

inline std::vector<unsigned char> bytes_of(const Texture_mosaic& mosaic)
{
  const SkBitmap& b = *mosaic.image()->sk_bitmap();
  const auto* p = static_cast<const unsigned char*>(b.getPixels());
  return {p, p + b.rowBytes() * std::size_t(b.height())};
}

// Packs glyphs of growing sizes (with halos when the mosaic has a halo
// area) until one is refused or `count` are in.
inline void fill(Texture_mosaic& mosaic, int count, unsigned char red)
{
  for (int i = 0; i < count; ++i) {
    const int w = 5 + i % 23, h = 4 + i % 17;
    auto glyph =
        Texture_glyph::create(Fixed_128(0, 0, red, std::uint32_t(i + 1)), float(w), float(h));
    if (!mosaic.try_add_glyph(glyph, solid(w, h, red),
                              mosaic.halo_area() ? solid(w + 2, h + 2, 7) : nullptr))
      return;
  }
}

} // namespace atlas_test
