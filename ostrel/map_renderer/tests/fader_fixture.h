// Fixtures shared by fader_test.cpp and fader_concurrency_test.cpp.
#pragma once

#include "map_renderer/fader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "fake_clock.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

using map_renderer_test::Fake_clock;

} // namespace
