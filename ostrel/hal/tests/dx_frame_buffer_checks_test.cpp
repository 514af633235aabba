// The region checks of read_pixels and copy_to_texture, with each back
// end's exact messages (callers match them, typos included).
#include "common/exception.h"
#include "dx/frame_buffer_rules_dx.h"
#include "frame_buffer_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;

// One call of check_copy_to_texture with the message it must end in. The unbound row has a valid
// region, so its error can come from nothing but the missing binding.
struct Region_case {
  bool bound;
  int x, y, width, height, destination_x, destination_y;
  const char* error; // nullptr: accepted
};

// Frame buffer 100 × 80, target 50 × 40.
const Region_case region_cases[] = {
    {true, 0, 0, 50, 40, 0, 0, nullptr},
    {true, 50, 40, 50, 40, 0, 0, nullptr},
    {false, 0, 0, 10, 10, 0, 0,
     "a buffer must be bound in order to copy it onto a target texture."},
    {true, 0, 0, 0, 10, 0, 0, "bad size or offsets."},
    {true, 0, -1, 10, 10, 0, 0, "bad size or offsets."},
    {true, 0, 0, 10, 10, 0, -3, "bad size or offsets."},
    {true, 91, 0, 10, 10, 0, 0,
     "bad dimensions, the current input values will attempt to read or copy out of bounds."},
    {true, 0, 0, 10, 10, 41, 0,
     "bad dimensions, the current input values will attempt to read or copy out of bounds."},
    {true, 0, 0, 10, 41, 0, 0,
     "bad dimensions, the current input values will attempt to read or copy out of bounds."},
    {true, 0x7FFFFFFF, 0, 10, 10, 0, 0,
     "bad dimensions, the current input values will attempt to read or copy out of bounds."},
};

// The second row ends exactly on both edges (50 + 50 = 100, 40 + 40 = 80) and passes. One step
// further fails: 91 + 10 = 101 exceeds the width of 100, and 41 + 10 = 51 the target's 50. With x
// at 0x7FFFFFFF a plain int sum would overflow, and the row must still be refused.
TEST(Frame_buffer_checks, copy_to_texture_regions)
{
  for (const char* name :
       {Dx::dx9_frame_buffer_message_class, Dx::dx11_frame_buffer_message_class}) {
    for (const auto& c : region_cases) {
      std::string message;
      // Records which exception type arrived: an unbound buffer gives Internal_error, a bad region
      // Invalid_argument.
      bool internal = false;
      try {
        check_copy_to_texture(name, c.bound, c.x, c.y, c.width, c.height, c.destination_x,
                              c.destination_y, 100, 80, 50, 40);
      } catch (const Common::Internal_error_exception& e) {
        internal = true;
        message = e.message();
      } catch (const Common::Invalid_argument_exception& e) {
        message = e.message();
      }
      // Accepted rows stop here, because error is null and cannot be appended to a string.
      if (!c.error) {
        EXPECT_EQ(message, "") << c.x << ' ' << c.y;
        continue;
      }
      EXPECT_EQ(message, std::string(name) + "::copy_to_texture() - " + c.error)
          << c.x << ' ' << c.y;
      EXPECT_EQ(internal, !c.bound);
    }
  }
  // The loop would pass with any prefix, so the two names are fixed here as literals. The Direct3D
  // 9 one carries the OGL class name.
  EXPECT_STREQ(Dx::dx9_frame_buffer_message_class, "Frame_buffer_OGL");
  EXPECT_STREQ(Dx::dx11_frame_buffer_message_class, "Frame_buffer_DX11");
}

// Usage 0 is the one value accepted here; 1 and 2 must throw.
TEST(Frame_buffer_checks, read_pixels_needs_the_read_usage)
{
  EXPECT_NO_THROW(check_read_pixels_usage(0));
  for (int usage : {1, 2}) {
    try {
      check_read_pixels_usage(usage);
      // Reached when nothing was thrown; without it a check that accepts the usage would pass
      // unnoticed.
      ADD_FAILURE() << usage;
    } catch (const Common::Internal_error_exception& e) {
      EXPECT_STREQ(e.message(), "Frame buffer mode isn't' Usage::read_pixel_data.");
      EXPECT_EQ(e.component(), 8u);
    }
  }
}

} // namespace
