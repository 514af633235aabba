// Magnifier: the changed flag, which area is copied (kept inside and clipped
// to the target), and the glass drawn over a known pattern.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in magnifier_test.cpp.

#include <gmock/gmock.h>

#include "magnifier_fixture.h"

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::HAL;

using hal_test::Gl_test;

using hal_test::Rgba;

namespace {

// The host thread changes the glass while the render thread releases its
// GPU objects (every map pause): both touch the initialised state, which the
// magnifier's mutex keeps whole. ThreadSanitizer sees a race here without it.
TEST(Magnifier_concurrency, settings_and_release_from_two_threads)
{
  auto magnifier = Magnifier::create();
  auto mask = filled(16, 0, 0, 0, 255), frame = filled(16, 0, 0, 0, 0);
  std::atomic<bool> stop{false};
  std::thread host([&] {
    for (int i = 0; i < 2000; ++i) {
      EXPECT_TRUE(magnifier->initialize(i % 2 ? 2.0f : 1.5f, mask, frame));
      magnifier->set_factor(i % 3 ? 2.0f : 3.0f);
      magnifier->set_position(static_cast<float>(i % 40), 5.0f);
      magnifier->set_visible(i % 2 == 0);
    }
    stop = true;
  });
  while (!stop)
    magnifier->release_graphics_hardware_resources();
  host.join();
  magnifier->release_graphics_hardware_resources();
  EXPECT_TRUE(magnifier->initialize(2.0f, mask, frame));
}

} // namespace
