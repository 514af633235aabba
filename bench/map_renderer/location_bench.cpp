// The cost of one map pulse while the location display animates: the
// location, accuracy and ping graphics each moving, the ping also growing
// and fading, beside the same map's pulse with the display idle. A new
// position is given whenever the move has ended, so the three animators are
// running on nearly every pulse.
#include <benchmark/benchmark.h>

#include <memory>

#include "map_renderer/graphic_animator.h"
#include "map_renderer/layer_2d_drawable.h"
#include "map_renderer/location_display.h"
#include "map_renderer/map.h"
#include "metres_reference.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

using map_renderer_bench::Metres;

// Gives the map its reference and extent; draws nothing.
class Extent_layer : public mr::Layer_2D_drawable {
public:
  Extent_layer() : Layer_2D_drawable(nullptr, Type::graphics)
  {
    set_spatial_reference_(std::make_shared<Metres>(), nullptr);
    set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, 6400, 4800));
    set_initialized_(true);
  }
  bool prepare(std::shared_ptr<Render_properties>&,
               const std::shared_ptr<mr::Display_properties>&) override
  {
    return false;
  }
  void draw(const std::shared_ptr<Wexo_ostrel::HAL::Device>&,
            const std::shared_ptr<Render_properties>&,
            const std::shared_ptr<mr::Display_properties>&) override
  {
  }
};

std::shared_ptr<mr::Map> running_map()
{
  auto map = mr::Map::create(nullptr, nullptr, 96.0f, 72.0f, false, false,
                             Wexo_ostrel::HAL::Frame_buffer::native, nullptr, {});
  map->add_layer(std::make_shared<Extent_layer>());
  map->set_size(640, 480);
  map->un_pause(nullptr);
  map->on_pulse_();
  return map;
}

mr::Location_display::Location at(double x, double y)
{
  mr::Location_display::Location l;
  l.x = x;
  l.y = y;
  l.accuracy = 5;
  return l;
}

void BM_map_pulse_location_display_animating(benchmark::State& state)
{
  auto map = running_map();
  auto display = map->location_display();
  display->update_location(at(3200, 2400));
  bool east = false;
  for (auto _ : state) {
    if (!display->location_animator()->is_moving()) {
      east = !east;
      display->update_location(at(east ? 3400 : 3200, 2400));
    }
    benchmark::DoNotOptimize(map->on_pulse_());
  }
}
BENCHMARK(BM_map_pulse_location_display_animating)->Unit(benchmark::kMicrosecond);

void BM_map_pulse_location_display_idle(benchmark::State& state)
{
  auto map = running_map();
  map->location_display()->update_location(at(3200, 2400));
  for (auto _ : state)
    benchmark::DoNotOptimize(map->on_pulse_());
}
BENCHMARK(BM_map_pulse_location_display_idle)->Unit(benchmark::kMicrosecond);

} // namespace
