// Fixtures shared by graphics_layer_hit_test_test.cpp and
// graphics_layer_hit_test_concurrency_test.cpp.
#pragma once

#include "map_renderer/graphics_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <future>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "../gl_host.h"
#include "../map_test_support.h"
#include "wait_until.h"
#include "common/exception.h"
#include "common/pplx_extensions.h"

#include <pplx/pplxtasks.h>
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/symbol.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

namespace geo = Wexo_ostrel::Geometry;

using geo::Point_2D;

using Ids = std::vector<std::int64_t>;

using Request = std::shared_ptr<mr::Hit_testable::Hit_test_request>;

inline std::shared_ptr<mr::Simple_marker_symbol> disc(int size)
{
  // The size is in points, not pixels. The outline is taken off so that the circle alone is what a
  // hit test can find.
  auto m =
      mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, size,
                                       Wexo_ostrel::Cim_rasterizer::Color_RGBA{0, 128, 0, 255});
  m->set_outline(nullptr);
  return m;
}

// A request's result once its callback has run.
struct Answer {
  // The promise must be declared before the future, because members are initialised in that order
  // and the future comes from the promise.
  std::promise<Ids> promise;
  std::future<Ids> future = promise.get_future();
  mr::Hit_testable::Callback callback()
  {
    // The callback keeps a pointer to this object, so the Answer must stay in place until the
    // request is completed. A second call would throw, since a promise takes one value.
    return [this](const Request& r) { promise.set_value(r->results); };
  }
  bool ready() const
  {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  Ids get()
  {
    // A request that is never completed gives {-1}, which matches no expected list, so the test
    // fails instead of hanging.
    if (future.wait_for(gavlin_test::wait_limit) != std::future_status::ready)
      return {-1};
    return future.get();
  }
};

// A GPU graphics layer on a running map with a 200 x 150 window at 10 map
// units a pixel, drawn into the headless context.
class Graphics_layer_hit_test : public testing::Test {
protected:
  void SetUp() override
  {
    std::string why;
    device_ = map_renderer_test::bind_gl_host(why);
    // TearDown runs even after a skip, which is why it checks the device before using it.
    if (!device_)
      GTEST_SKIP() << why;
    running_.map->set_size(200, 150);
    layer_->initialize(nullptr, nullptr, nullptr);
    ASSERT_TRUE(running_.map->add_layer(layer_));
    running_.map->on_pulse_();
    display_ = running_.map->display_properties();
  }
  void TearDown() override
  {
    if (device_)
      device_->unbind_objects();
  }

  Point_2D to_map(double sx, double sy) const
  {
    // Screen y counts down from the top, while the display counts up from the bottom: in a window
    // 150 high, y = 30 becomes 120.
    return display_->display_to_map(Point_2D(sx, display_->height() - sy));
  }
  int add_disc(double sx, double sy, int draw_index = 0, int size = 10)
  {
    const Point_2D p = to_map(sx, sy);
    auto g = mr::Graphic_2D::create(disc(size), std::make_shared<geo::Point>(p.x, p.y));
    g->set_draw_index(draw_index);
    return layer_->add_graphic(g);
  }
  // Waits for the layer's builds, then pulses and draws a frame.
  void frame()
  {
    // A frame drawn while builds are still running could lack graphics just added, so they are
    // waited for first.
    EXPECT_TRUE(
        gavlin_test::wait_until("the layer's builds", [this] { return !layer_->processing_(); }));
    for (int i = 0; i < 3; ++i)
      running_.map->on_pulse_();
    running_.map->draw(device_);
  }
  // The answer of a queued request after one frame.
  Ids queued(const std::shared_ptr<geo::Multi_path>& shape, unsigned count)
  {
    Answer answer;
    layer_->hit_test(shape, answer.callback(), count);
    // A frame both pulses and draws, so it answers either kind of request, whatever the count.
    frame();
    return answer.get();
  }
  static std::shared_ptr<geo::Multi_path> box(double sx, double sy, unsigned size = 4)
  {
    // The box is centred on the point and stays in screen pixels; unlike the discs' positions it
    // is not converted to map units.
    return mr::Hit_testable::construct_rect(Point_2D(sx, sy), size, size);
  }

  // Declared first, the device is released last, after the map and the layer.
  std::shared_ptr<Wexo_ostrel::HAL::Device> device_;
  map_renderer_test::Running_map running_;
  std::shared_ptr<mr::Graphics_layer> layer_ = mr::Graphics_layer::create(nullptr);
  std::shared_ptr<mr::Display_properties> display_;
};

} // namespace
