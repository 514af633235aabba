// Image adjustment lookup: the tables that brightness, contrast and gamma
// give, the dirty flag, and the hand-over between the host thread that
// sets values and the render thread that uploads them.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in image_modify_test.cpp.
#include "hal/image_modify.h"

#include <gtest/gtest.h>

#include <thread>

using Wexo_ostrel::HAL::Image_modify;

namespace {

// The host keeps changing the brightness while the render thread takes the
// lookup; once both stop, what was last taken (or is still pending) is the
// last value set: no change is lost between a take and its flag clear.
TEST(Image_modify_concurrency, no_change_is_lost_while_the_lookup_is_taken)
{
  Image_modify modifier;
  std::atomic<bool> done{false};
  std::vector<unsigned char> taken;
  std::thread render([&] {
    std::vector<unsigned char> pixels;
    while (!done.load()) {
      if (modifier.take_pixel_data_if_dirty(pixels))
        taken = pixels;
      // Readers of the values run beside the setter.
      (void)modifier.brightness();
      (void)modifier.dirty();
    }
  });
  for (int i = 1; i <= 2000; ++i)
    modifier.set_brightness(float(i % 200 - 100));
  done = true;
  render.join();
  std::vector<unsigned char> last;
  if (modifier.take_pixel_data_if_dirty(last))
    taken = last;
  Image_modify expected;
  expected.set_brightness(float(2000 % 200 - 100));
  EXPECT_EQ(taken, expected.pixel_data());
}

} // namespace
