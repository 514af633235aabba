// Fixtures shared by layer_2d_test.cpp and layer_2d_concurrency_test.cpp.
#pragma once

#include "map_renderer/layer_2d.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fake_spatial_reference.h"
#include "test_layers.h"

namespace {

using map_renderer_test::Fake_map;

using map_renderer_test::Test_layer;

using Locker = Wexo_ostrel::Map_renderer::Layer_2D::Map_binding_locker;

using Wexo_ostrel::Map_renderer::Layer;

} // namespace
