// Fixtures shared by animation_scenarios_test.cpp and animation_scenarios_concurrency_test.cpp.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/exception.h"
#include "fake_clock.h"
#include "map_renderer/animation.h"
#include "map_renderer/animation_manager.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

using map_renderer_test::Installed_fake_clock;

// An owner whose callback runs something against its own manager.
class Calling_back : public mr::Animation::Animation_callback {
public:
  void animation_will_start(mr::Animation*) override {}
  void animation_step(mr::Animation*) override
  {
    if (call)
      call();
  }
  void animation_did_end(mr::Animation*) override {}
  std::function<void()> call;
};

} // namespace
