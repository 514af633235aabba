// Frame-buffer argument checks shared by the back ends (see the header).
#include "frame_buffer_checks.h"

#include "common/exception.h"

#include <string>

namespace Wexo_ostrel {
namespace HAL {

// Refuses bad arguments by throwing before a back end touches its pixels, and returns quietly
// otherwise. The two checks are independent and keep no state; the caller passes in its usage,
// bound flag and texture sizes.
void check_read_pixels_usage(int usage)
{
  if (usage != 0)
    throw Common::Internal_error_exception("Frame buffer mode isn't' Usage::read_pixel_data.",
                                           Common::component_hal);
}

void check_copy_to_texture(const char* class_name, bool bound, int x, int y, int width, int height,
                           int destination_x, int destination_y, std::int32_t source_width,
                           std::int32_t source_height, std::int32_t target_width,
                           std::int32_t target_height)
{
  const std::string prefix = std::string(class_name) + "::copy_to_texture() - ";
  // The binding is tested first, so an unbound buffer is reported even when the region is bad too.
  if (!bound)
    throw Common::Internal_error_exception(
        prefix + "a buffer must be bound in order to copy it onto a target texture.",
        Common::component_hal);
  if (width < 1 || height < 1 || x < 0 || y < 0 || destination_x < 0 || destination_y < 0)
    throw Common::Invalid_argument_exception(prefix + "bad size or offsets.",
                                             Common::component_hal);
  // 64-bit sums: an offset plus a size must not wrap past the check.
  auto beyond = [](int offset, int size, std::int32_t limit) {
    // A region may end exactly at the edge: 192 + 64 against 256 passes, 193 + 64 does not. With
    // offset 2147483647 and size 1, the sum stays 2147483648 and is refused.
    return std::int64_t(offset) + size > std::int64_t(limit);
  };
  if (beyond(x, width, source_width) || beyond(y, height, source_height) ||
      beyond(destination_x, width, target_width) || beyond(destination_y, height, target_height))
    throw Common::Invalid_argument_exception(
        prefix + "bad dimensions, the current input values will attempt to read or copy out of "
                 "bounds.",
        Common::component_hal);
}

} // namespace HAL
} // namespace Wexo_ostrel
