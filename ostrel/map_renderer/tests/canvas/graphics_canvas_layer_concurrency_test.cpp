// The canvas graphics layer under threads: hit tests from four threads
// (answered at once and queued for the pulse) while graphics are added,
// moved and removed, the map pulses and the layer is drawn; and temporal
// drawing passes while observations come and go. Every queued request
// must be completed, and the sanitizers watch the rest.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "canvas_test_support.h"
#include "graphics_canvas_support.h"
#include "map_renderer/canvas_renderer.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/graphics_pipeline/temporal_renderer.h"
#include "wait_until.h"

namespace {

using namespace graphics_canvas_test;

std::shared_ptr<mr::Simple_renderer> renderer_of(std::shared_ptr<mr::Symbol> symbol)
{
  auto r = mr::Simple_renderer::create();
  r->set_symbol(symbol);
  return r;
}

// Draws the layer as the canvas drawable would, until told to stop.
void draw_until(const std::atomic<bool>& stop, Layer_on_map& m)
{
  mr::Canvas_renderer renderer;
  const auto display = m.running.map->display_properties();
  auto bitmap =
      std::make_shared<SkBitmap>(canvas_test::make_bitmap(display->width(), display->height()));
  while (!stop) {
    bitmap->eraseColor(0);
    renderer.draw_image(bitmap, m.layer, display);
  }
}

TEST(Graphics_canvas_layer_concurrency, hit_tests_from_four_threads_while_graphics_change)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  for (int i = 0; i < 50; ++i)
    layer.add_graphic(point_graphic(10 * i, 5 * i, square(8), i % 4));

  std::atomic<bool> stop{false};
  std::atomic<int> queued{0}, completed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 60; ++i) {
        const auto shape = mr::Hit_testable::construct_circle(
            geo::Point_2D(double((t * 13 + i * 7) % 64), double((t * 5 + i * 3) % 48)), 10);
        layer.hit_test(shape, unsigned(i % 3));
        ++queued;
        layer.hit_test(
            shape, [&](const std::shared_ptr<mr::Hit_testable::Hit_test_request>&) { ++completed; },
            unsigned(i % 2));
      }
    });
  std::thread changer([&] {
    for (int i = 0; i < 200; ++i) {
      const int id = layer.add_graphic(point_graphic(3 * i, 2 * i, square(6), i % 5));
      layer.move_graphic(id, 300, 200);
      layer.set_graphic_draw_index(id, i % 3);
      if (i % 2)
        layer.remove_graphic(id);
      layer.set_renderer(i % 3 ? renderer_of(square(5)) : nullptr);
    }
  });
  std::thread pulses([&] {
    while (!stop) {
      m.running.map->on_pulse_();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::thread drawer([&] { draw_until(stop, m); });

  for (auto& t : threads)
    t.join();
  changer.join();
  // Requests queued after the last pulse took the queue wait for one more.
  EXPECT_TRUE(gavlin_test::wait_until("every queued request to complete",
                                      [&] { return completed >= queued; }));
  stop = true;
  pulses.join();
  drawer.join();
  EXPECT_EQ(completed.load(), queued.load());
}

TEST(Graphics_canvas_layer_concurrency, temporal_passes_while_observations_change)
{
  Layer_on_map m;
  auto& layer = *m.layer;
  auto temporal = mr::Temporal_renderer::create();
  temporal->set_track_id_field("track");
  temporal->set_observation_renderer(renderer_of(square(4)));
  temporal->set_latest_observation_renderer(renderer_of(square(8)));
  temporal->set_track_renderer(renderer_of(mr::Simple_line_symbol::create()));
  layer.set_start_time_field("t");
  layer.set_time_aware(true);
  layer.set_renderer(temporal);

  std::atomic<bool> stop{false};
  std::thread drawer([&] { draw_until(stop, m); });
  std::thread reader([&] {
    while (!stop) {
      for (int id : layer.get_graphics_ids())
        if (layer.has_graphic(id))
          try {
            layer.get_attributes(id);
          } catch (const std::exception&) {
            // removed meanwhile
          }
    }
  });
  std::vector<int> ids;
  for (int i = 0; i < 300; ++i) {
    auto g = point_graphic(i % 64 * 10, i % 48 * 10);
    g->set_attribute("t", mr::Variant(static_cast<long long>(i)));
    g->set_attribute("track", mr::Variant(i % 7));
    ids.push_back(layer.add_graphic(g));
    if (i % 3 == 0) {
      layer.remove_graphic(ids.front());
      ids.erase(ids.begin());
    }
    if (i % 10 == 0)
      m.running.map->on_pulse_();
  }
  stop = true;
  drawer.join();
  reader.join();
  // The pulses started drawings of their own on the engine's threads, which
  // settle the latest observations too: the set is read once they end.
  ASSERT_TRUE(gavlin_test::wait_until("the map's drawings to end", [&] {
    return Wexo_ostrel::Common::pending_engine_tasks() <= m.running.tasks_before;
  }));
  EXPECT_EQ(layer.latest_observations_().size(), 7u);
}

} // namespace
