// The easing curves by their properties, the defaults of new animations,
// the manager's add modes as pulse-by-pulse logs of what the owner heard,
// and a callback that calls back into its manager.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in animation_scenarios_test.cpp.
#include <gtest/gtest.h>

#include "animation_scenarios_fixture.h"

namespace {

using map_renderer_test::Installed_fake_clock;

TEST(Animation_manager_concurrency, OtherThreadsWaitForThePulseInsteadOfBeingRefused)
{
  auto manager = std::make_shared<mr::Animation_manager>();
  auto owner = std::make_shared<Calling_back>();
  std::atomic<int> steps{0};
  owner->call = [&] { ++steps; };
  std::atomic<bool> done{false};
  std::thread pulser([&] {
    while (!done)
      manager->pulse();
  });
  for (int i = 0; i < 2000; ++i) {
    auto a = mr::Basic_animation::create();
    a->set_callback(owner);
    a->set_type(i % 3);
    a->from = 0;
    a->to = 1;
    EXPECT_NO_THROW(manager->add_animation(a));
    EXPECT_NO_THROW(manager->animating());
  }
  // Queued animations are stepped even when the pulser only got going late.
  while (steps.load() == 0)
    std::this_thread::yield();
  done = true;
  pulser.join();
}

} // namespace
