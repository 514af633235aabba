// The grid layer's threads: pulses compute on one thread while the render
// thread draws what they published and a third thread changes level styles
// and properties, under the sanitizers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../gl_host.h"
#include "../map_test_support.h"
#include "grid_test_support.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "map_renderer/grids/grid_layer.h"
#include "wait_until.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

TEST(Grid_layer_concurrency, pulses_draws_and_style_changes_on_three_threads)
{
  std::string why;
  const auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  map_renderer_test::Running_map running(mr::as_map_spatial_reference(grid_test::sr(3857)));
  running.map->set_background({0, 0, 0, 255}, {255, 255, 255, 255}, 16.0f, 1.0f, true);
  const auto layer = mr::Grid_layer::create(7, -1);
  running.map->set_grid(layer);

  constexpr int rounds = 60;
  std::atomic<int> pulses{0}, changes{0};
  std::thread pulse([&] {
    for (int i = 0; i < rounds; ++i) {
      running.map->set_units_per_pixel(i % 2 ? 5000.0 : 20.0);
      running.map->on_pulse_();
      ++pulses;
    }
  });
  std::thread styles([&] {
    for (int i = 0; i < rounds; ++i) {
      auto style = layer->level_style(i % 2);
      style.line_width = 1 + i % 3;
      style.cached_line_symbol.reset();
      layer->set_level_style(i % 2, style);
      layer->apply_grid_properties(
          {{mr::Grid_property_tag::axes_label_style, mr::Variant(i % 2 ? 19 : 18)}});
      running.map->set_background({0, 0, 0, 255}, {255, 255, 255, 255}, i % 2 ? 16.0f : 32.0f, 1.0f,
                                  true);
      ++changes;
    }
  });
  // The render thread is this one, which holds the context.
  EXPECT_TRUE(gavlin_test::wait_until("the pulses and changes", [&] {
    running.map->draw(device);
    return pulses == rounds && changes == rounds;
  }));
  pulse.join();
  styles.join();
  running.map->on_pulse_();
  running.map->draw(device);
  running.map->set_grid(nullptr);
  device->unbind_objects();
}

} // namespace
