// The canvas graphics layer's tests share a layer bound to a running map
// (so that redraw requests are recorded), an item queue that keeps what
// the layer posts, a content-changed observer that records notifications,
// and graphics made from a symbol and a point.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "geometry/point.h"
#include "map_renderer/graphics_canvas_layer.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/symbol.h"
#include "../map_test_support.h"

namespace graphics_canvas_test {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

inline std::shared_ptr<mr::Graphic_2D>
point_graphic(double x, double y, std::shared_ptr<mr::Symbol> symbol = nullptr, int draw_index = 0)
{
  auto g = mr::Graphic_2D::create(std::move(symbol), std::make_shared<geo::Point>(x, y));
  g->set_draw_index(draw_index);
  return g;
}

// A square marker of the size in points.
inline std::shared_ptr<mr::Simple_marker_symbol> square(int size)
{
  return mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::square, size,
                                          Wexo_ostrel::Cim_rasterizer::Color_RGBA{255, 0, 0, 255});
}

class Recording_callback : public mr::Graphics_container::Content_changed_callback {
public:
  void on_graphics_added(const std::vector<int>& ids) override { record(added, ids); }
  void on_graphics_updated(const std::vector<int>& ids) override { record(updated, ids); }
  void on_graphics_removed(const std::vector<int>& ids) override { record(removed, ids); }

  std::vector<std::vector<int>> added, updated, removed;

private:
  void record(std::vector<std::vector<int>>& to, const std::vector<int>& ids)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    to.push_back(ids);
  }
  std::mutex mutex_;
};

// Keeps every posted item, a fresh one for each request.
class Keeping_queue : public mr::Canvas_layer::Item::Queue {
public:
  void post_item(const std::shared_ptr<mr::Canvas_layer::Item>& item) override
  {
    if (item && item->geometry)
      posted.push_back(item);
  }
  std::shared_ptr<mr::Canvas_layer::Item> get_next_available_item() override
  {
    return std::make_shared<mr::Canvas_layer::Item>();
  }
  std::vector<std::shared_ptr<mr::Canvas_layer::Item>> posted;
};

// A canvas graphics layer in a running map's view of (0, 0) ... (640, 480)
// at 10 map units a pixel, the window 64 x 48 pixels.
struct Layer_on_map {
  explicit Layer_on_map(
      std::shared_ptr<mr::Spatial_reference> sr = map_renderer_test::web_mercator())
      : running(sr)
  {
    layer->initialize(sr, nullptr, nullptr);
    running.map->add_layer(layer);
    running.map->on_pulse_();
    layer->take_update_envelope_();
  }
  map_renderer_test::Running_map running;
  std::shared_ptr<mr::Graphics_canvas_layer> layer = mr::Graphics_canvas_layer::create(nullptr);
};

} // namespace graphics_canvas_test
