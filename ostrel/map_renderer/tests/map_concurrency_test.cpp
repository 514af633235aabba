// The core map's threads together: its own pulse thread started and
// stopped by the host (and by itself), and the host changing layers,
// groups and settings while the pulse thread prepares and the render
// thread draws. Run under ThreadSanitizer by CI.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <pplx/pplxtasks.h>

#include "hal/device.h"
#include "hal/gl_extensions.h"
#include "hal/headless_gl_context.h"
#include "map_renderer/group_layer_2d.h"
#include "map_renderer/tile_layer_2d.h"
#include "test_tile_provider.h"
#include "map_test_support.h"
#include "wait_until.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace hal = Wexo_ostrel::HAL;
using map_renderer_test::Drawing_layer;
using map_renderer_test::make_map;

// Host operations in the stress test: enough to interleave every lock path
// many times, few enough for a few seconds under ThreadSanitizer.
#if defined(__SANITIZE_THREAD__)
constexpr int host_operations = 2000;
#else
constexpr int host_operations = 10000;
#endif

template <typename Predicate>
testing::AssertionResult eventually(Predicate p)
{
  return gavlin_test::wait_until("the pulse thread's state", p);
}

std::shared_ptr<Drawing_layer> base_layer()
{
  auto layer = std::make_shared<Drawing_layer>(map_renderer_test::web_mercator());
  layer->set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, 640, 480));
  return layer;
}

TEST(Map_concurrency, PulseThreadRunsOnlyBetweenUnPauseAndPause)
{
  auto map = make_map(nullptr, nullptr, 96.0f, true);
  auto layer = base_layer();
  map->add_layer(layer);
  map->set_size(64, 48);
  // No loop runs before un_pause: nothing could prepare meanwhile.
  EXPECT_EQ(layer->prepares, 0);
  map->un_pause(nullptr);
  layer->needs_redraw = true;
  ASSERT_TRUE(eventually([&] { return layer->prepares > 2; }));
  map->pause_(nullptr, false);
  const int after_pause = layer->prepares;
  // pause_ returns once the loop has ended: any pulse after it would be one
  // of a loop that goes on.
  EXPECT_TRUE(map->is_paused());
  EXPECT_EQ(layer->prepares, after_pause);
  map->un_pause(nullptr);
  EXPECT_TRUE(eventually([&] { return layer->prepares > after_pause; }));
}

// Pauses its map from inside a pulse, as host code reached from a drawable
// might.
class Pausing_layer : public Drawing_layer {
public:
  using Drawing_layer::Drawing_layer;
  bool prepare(std::shared_ptr<Render_properties>& rp,
               const std::shared_ptr<mr::Display_properties>& dp) override
  {
    if (pause.exchange(false))
      if (auto m = map())
        m->pause_(nullptr, false);
    return Drawing_layer::prepare(rp, dp);
  }
  std::atomic<bool> pause{true};
};

TEST(Map_concurrency, PauseFromThePulseThreadStopsWithoutWaitingForItself)
{
  auto map = make_map(nullptr, nullptr, 96.0f, true);
  auto layer = std::make_shared<Pausing_layer>(map_renderer_test::web_mercator());
  layer->set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, 640, 480));
  map->add_layer(layer);
  map->set_size(64, 48);
  map->un_pause(nullptr);
  // The pulse that paused finishes its prepare, then the loop ends.
  ASSERT_TRUE(eventually([&] { return map->is_paused() && layer->prepares == 1; }));
  const int prepares = layer->prepares;
  // A pause from the host waits for the loop's end, which the pulse's own
  // stop has already brought about: no pulse comes in between.
  map->pause_(nullptr, false);
  EXPECT_EQ(layer->prepares, prepares);
  // The stopped loop can be started again.
  layer->needs_redraw = true;
  map->un_pause(nullptr);
  EXPECT_TRUE(eventually([&] { return layer->prepares > prepares; }));
}

// Holds its map through a pulse until the host has let go of it, so that
// the pulse thread drops the last reference.
class Last_holder_layer : public Drawing_layer {
public:
  using Drawing_layer::Drawing_layer;
  bool prepare(std::shared_ptr<Render_properties>& rp,
               const std::shared_ptr<mr::Display_properties>& dp) override
  {
    if (auto m = map()) {
      holding = true;
      while (!host_let_go)
        std::this_thread::yield();
    }
    return Drawing_layer::prepare(rp, dp);
  }
  std::atomic<bool> holding{false}, host_let_go{false};
};

TEST(Map_concurrency, TheLastReferenceDroppedOnThePulseThread)
{
  auto map = make_map(nullptr, nullptr, 96.0f, true);
  std::weak_ptr<mr::Map> watch = map;
  auto layer = std::make_shared<Last_holder_layer>(map_renderer_test::web_mercator());
  layer->set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, 640, 480));
  map->add_layer(layer);
  map->set_size(64, 48);
  map->un_pause(nullptr);
  ASSERT_TRUE(eventually([&] { return layer->holding.load(); }));
  map.reset();
  layer->host_let_go = true;
  EXPECT_TRUE(eventually([&] { return watch.expired() && !layer->is_bound(); }));
}

// A task of the engine that holds the last map lets it go: the map's
// teardown lets the task schedulers go from one of their own workers, which
// must not wait for itself to finish.
TEST(Map_concurrency, TheLastMapLetGoOnAnEngineTask)
{
  auto map = make_map(nullptr, nullptr, 96.0f, false);
  std::weak_ptr<mr::Map> watch = map;
  std::atomic<bool> let_go{false};
  auto held = std::make_shared<std::shared_ptr<mr::Map>>(std::move(map));
  pplx::create_task([&let_go, held] {
    held->reset();
    let_go = true;
  });
  EXPECT_TRUE(gavlin_test::wait_until("the task to let the map go",
                                      [&] { return let_go.load() && watch.expired(); }));
}

TEST(Map_concurrency, HostChangesLayersWhilePulsingAndDrawing)
{
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  const auto& context = hal::Headless_gl_context::instance(64, 48);
  std::shared_ptr<hal::Device> device;
  if (context.available()) {
    hal::load_GL_functions();
    context.bind_host();
    device = hal::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
  }
  auto draws = std::make_shared<map_renderer_test::Counting_draw_request>();
  auto map = make_map(draws, nullptr, 96.0f, true);
  // A world that pans around: every binding asks the pulse to settle
  // wrap-around again, so host and pulse both write its state.
  auto sr = map_renderer_test::web_mercator();
  sr->pannable = true;
  sr->pannable_extent = Wexo_ostrel::Geometry::Envelope_2D(-1000, -1000, 1000, 1000);
  auto base = std::make_shared<Drawing_layer>(sr);
  base->set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, 640, 480));
  base->needs_redraw = true;
  map->add_layer(base);
  map->enable_wrap_around();
  map->set_size(64, 48);
  map->un_pause(device);

  std::atomic<bool> host_done{false};
  std::thread host([&] {
    std::shared_ptr<mr::Group_layer_2D> group;
    // Whole rounds of the six operations, so that every group added is removed.
    for (int i = 0; i < host_operations - host_operations % 6; ++i) {
      switch (i % 6) {
      case 0:
        group = mr::Group_layer_2D::create(nullptr);
        group->add_layer(map_renderer_test::empty_tile_layer_2d());
        map->add_layer(group);
        break;
      case 1:
        group->add_layer(std::make_shared<Drawing_layer>()); // bound: the map rebuilds
        break;
      case 2:
        map->move_layer(map->layer_count() - 1, 1);
        break;
      case 3:
        group->clear();
        break;
      case 4:
        map->set_background({static_cast<std::uint8_t>(i), 0, 47, 255}, {}, 32.0f, 0.0f,
                            i % 12 != 4);
        break;
      default:
        // Drops the group: destroyed once no snapshot holds it.
        map->remove_layer(1);
        group.reset();
        break;
      }
      // Spread over a second or so, so that many pulses land in between.
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    host_done = true;
  });
  int frames = 0;
  while (!host_done) {
    map->draw(device);
    ++frames;
    std::this_thread::yield();
  }
  host.join();
  EXPECT_EQ(map->layer_count(), 1);
  EXPECT_GT(frames, 0);
  map->pause_(device, true);
  map.reset();
  EXPECT_FALSE(base->is_bound());
  if (device)
    device->unbind_objects();
}

} // namespace
