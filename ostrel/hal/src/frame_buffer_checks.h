// The argument checks every frame buffer back end makes before it reads its
// pixels or copies a region into a texture. One copy for all back ends: the
// messages differ only by the class name they start with, and callers may
// match them, so their words (typos included) stay as they always were.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace HAL {

// Throws Internal_error_exception "Frame buffer mode isn't'
// Usage::read_pixel_data." unless `usage` is 0 (read_pixel_data).
void check_read_pixels_usage(int usage);

// The region of copy_to_texture: the frame buffer must be bound, the size
// positive and the offsets not negative (Invalid_argument_exception "bad
// size or offsets."), and both rectangles inside their textures ("bad
// dimensions, ..."). `class_name` starts each message.
void check_copy_to_texture(const char* class_name, bool bound, int x, int y, int width, int height,
                           int destination_x, int destination_y, std::int32_t source_width,
                           std::int32_t source_height, std::int32_t target_width,
                           std::int32_t target_height);

} // namespace HAL
} // namespace Wexo_ostrel
