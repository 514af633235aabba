// Description of a texture, read by textures and frame buffers. Its three
// mode fields hold the modes in force on the GL texture.
#pragma once

#include "hal/graphics_abstraction.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace HAL {

struct Texture_desc {
  enum Texture_type : int { texture_1d = 0, texture_2d = 1, texture_cube = 3 };
  enum Usage : int { usage_static = 1, usage_default = 3, usage_dynamic = 4 };

  Texture_type texture_type = texture_2d;
  Graphics_abstraction::Pixel_format pixel_format = Graphics_abstraction::b8g8r8a8;
  Usage usage = usage_default;
  Graphics_abstraction::Texture_wrap_mode wrap_mode =
      Graphics_abstraction::Texture_wrap_mode::clamp;
  Graphics_abstraction::Texture_mipmap_mode mipmap_mode =
      Graphics_abstraction::Texture_mipmap_mode::none;
  Graphics_abstraction::Texture_sampling_mode sampling_mode =
      Graphics_abstraction::Texture_sampling_mode::linear;
  bool flip_vertically = true;
  bool render_target = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t mip_levels = 0;
  std::int32_t count = 1;
};

// A one-level 2D description: clamped, no mipmaps, sampled linearly.
Texture_desc make_2d_texture_desc(Graphics_abstraction::Pixel_format format,
                                  Texture_desc::Usage usage, bool flip_vertically,
                                  bool render_target, std::int32_t width, std::int32_t height);

} // namespace HAL
} // namespace Wexo_ostrel
