// A core map for tests: made without a pulse thread, with counting host
// callbacks and a drawing layer in web Mercator (metres) whose initial
// extent fits the window at 10 units per pixel, sized and running.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "common/pending_engine_tasks.h"
#include "fake_spatial_reference.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/layer_2d_drawable.h"
#include "map_renderer/map.h"
#include "wait_until.h"

namespace map_renderer_test {

namespace mr = Wexo_ostrel::Map_renderer;

class Counting_draw_request : public mr::Map::Draw_request_callback {
public:
  void request_draw() override
  {
    ++requests;
    if (on_request)
      on_request();
  }
  std::atomic<int> requests{0};
  std::function<void()> on_request;
};

class Counting_sr_initialized : public mr::Map::Spatial_reference_initialized_callback {
public:
  void notify_spatial_reference_initialized() override
  {
    ++calls;
    if (on_call)
      on_call();
  }
  std::atomic<int> calls{0};
  std::function<void()> on_call;
};

// A layer that is its own drawable; what it draws is up to the test.
class Drawing_layer : public mr::Layer_2D_drawable {
public:
  explicit Drawing_layer(std::shared_ptr<mr::Spatial_reference> sr = nullptr,
                         Type type = Type::graphics)
      : Layer_2D_drawable(nullptr, type)
  {
    if (sr)
      set_spatial_reference_(std::move(sr), nullptr);
    set_initialized_(true);
  }
  using Layer::set_initialized_;

  bool supports_wrap_around() const override { return wraps; }
  const Wexo_ostrel::Geometry::Envelope_2D* full_extent() const override
  {
    return full.is_empty() ? nullptr : &full;
  }
  bool prepare(std::shared_ptr<Render_properties>&,
               const std::shared_ptr<mr::Display_properties>&) override
  {
    ++prepares;
    return needs_redraw;
  }
  void draw(const std::shared_ptr<Wexo_ostrel::HAL::Device>& device,
            const std::shared_ptr<Render_properties>&,
            const std::shared_ptr<mr::Display_properties>& dp) override
  {
    ++draws;
    if (paint)
      paint(device, *dp);
  }

  Wexo_ostrel::Geometry::Envelope_2D full;
  bool wraps = true;
  std::atomic<bool> needs_redraw{false};
  std::atomic<int> prepares{0}, draws{0};
  std::function<void(const std::shared_ptr<Wexo_ostrel::HAL::Device>&,
                     const mr::Display_properties&)>
      paint;
};

inline std::shared_ptr<Fake_spatial_reference> web_mercator()
{
  return std::make_shared<Fake_spatial_reference>(3857, "WGS 1984 Web Mercator", 3857);
}

inline std::shared_ptr<mr::Map> make_map(std::shared_ptr<Counting_draw_request> draws = nullptr,
                                         std::shared_ptr<Counting_sr_initialized> sr_init = nullptr,
                                         float ppi = 96.0f, bool pulse_thread = false)
{
  // 72 points per inch: the process default, which other tests expect.
  return mr::Map::create(std::move(sr_init), std::move(draws), ppi, 72.0f, false, pulse_thread,
                         Wexo_ostrel::HAL::Frame_buffer::native, nullptr,
                         Wexo_ostrel::Cim_rasterizer::Color_RGBA{});
}

// A map over a drawing layer of 6400 x 4800 map units in a 640 x 480
// window, started and pulsed once: the view the labelling tests place in.
inline std::shared_ptr<mr::Map> make_labelling_map()
{
  auto map = make_map();
  auto base = std::make_shared<Drawing_layer>(web_mercator());
  base->set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, 6400, 4800));
  map->add_layer(base);
  map->set_size(640, 480);
  map->un_pause(nullptr);
  map->on_pulse_();
  return map;
}

// A running map with one drawing layer in a 64 x 48 window at 10 map
// units per pixel, centred on (320, 240), after its first pulse.
struct Running_map {
  explicit Running_map(std::shared_ptr<mr::Spatial_reference> sr = web_mercator(),
                       bool pulse = true)
  {
    map = make_map(draws, sr_initialized);
    layer = std::make_shared<Drawing_layer>(std::move(sr));
    layer->set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, 640, 480));
    map->add_layer(layer);
    map->set_size(64, 48);
    map->un_pause(nullptr);
    if (pulse)
      first_pulse = map->on_pulse_();
  }
  // Layers start tasks at each pulse (builds, hit tests, canvas drawings).
  // The last map to go tears the task schedulers down, and a task that
  // starts or schedules its next step then is lost with its memory, which
  // LeakSanitizer reports. A test ends right after its last pulse, so the
  // map waits for the tasks started in its life to end first (tasks an
  // earlier test left pending count before it).
  ~Running_map()
  {
    EXPECT_TRUE(gavlin_test::wait_until("the engine's tasks to end", [this] {
      return Wexo_ostrel::Common::pending_engine_tasks() <= tasks_before;
    }));
  }

  const int tasks_before = Wexo_ostrel::Common::pending_engine_tasks();

  std::shared_ptr<Counting_draw_request> draws = std::make_shared<Counting_draw_request>();
  std::shared_ptr<Counting_sr_initialized> sr_initialized =
      std::make_shared<Counting_sr_initialized>();
  std::shared_ptr<mr::Map> map;
  std::shared_ptr<Drawing_layer> layer;
  bool first_pulse = false;
};

} // namespace map_renderer_test
