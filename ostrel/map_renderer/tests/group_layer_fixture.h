// Fixtures shared by group_layer_test.cpp and group_layer_concurrency_test.cpp.
#pragma once

#include "map_renderer/group_layer_2d.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "common/exception.h"
#include "test_layers.h"

namespace {

using map_renderer_test::Fake_map;

using map_renderer_test::Plain_layer;

using map_renderer_test::Test_layer;

using Wexo_ostrel::Geometry::Envelope_2D;

using Wexo_ostrel::Map_renderer::Group_layer;

using Wexo_ostrel::Map_renderer::Group_layer_2D;

using Wexo_ostrel::Map_renderer::Layer;

namespace Common = Wexo_ostrel::Common;

// Makes an unbound group through the class's factory with a null argument. The anonymous namespace
// gives each source file that includes this header its own copy, so the two test files can be
// linked together without a clash.
inline std::shared_ptr<Group_layer_2D> group()
{
  return Group_layer_2D::create(nullptr);
}

} // namespace
