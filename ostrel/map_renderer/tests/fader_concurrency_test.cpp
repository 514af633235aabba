// Fades and periodic duration checks on a hand-driven clock.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in fader_test.cpp.

#include <gtest/gtest.h>

#include "fader_fixture.h"

namespace {

using map_renderer_test::Fake_clock;

TEST(Fader_concurrency, ThePulseStepsWhileDrawingThreadsRead)
{
  auto clock = std::make_shared<Fake_clock>();
  mr::Fader f(clock);
  f.reset(mr::Fader::Type::fade_in, 0.0f, 1.0);
  f.start();
  std::atomic<bool> done{false};
  std::thread pulse([&] {
    for (int i = 0; i < 1000; ++i) {
      clock->advance(0.001);
      f.step();
    }
    done = true;
  });
  float last = 0.0f;
  bool monotonic = true;
  while (!done) {
    const float v = f.value();
    monotonic = monotonic && v >= last;
    last = v;
  }
  pulse.join();
  EXPECT_TRUE(monotonic);
  EXPECT_FLOAT_EQ(f.value(), 1.0f);
}

} // namespace
