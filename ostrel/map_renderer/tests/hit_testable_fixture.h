// Fixtures shared by hit_testable_test.cpp and hit_testable_concurrency_test.cpp.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "common/exception.h"
#include "geometry/polygon.h"
#include "map_renderer/canvas_layer.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/hit_testable.h"
#include "task_schedulers.h"
#include "map_test_support.h"
#include "platform/sk_path.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

using Details = mr::Hit_testable::Hit_test_request_details;

using Request = mr::Hit_testable::Hit_test_request;

} // namespace
