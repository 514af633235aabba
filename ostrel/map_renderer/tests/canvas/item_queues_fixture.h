// Fixtures shared by item_queues_test.cpp and item_queues_concurrency_test.cpp.
#pragma once

#include "map_renderer/item_queues.h"

#include "canvas_test_support.h"
#include "wait_until.h"

#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"
#include "geometry/point.h"
#include "platform/sk_recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

using namespace canvas_test;

using Item = Canvas_layer::Item;

} // namespace
