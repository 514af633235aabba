// The background grid the map draws under its layers, held by value.
// Drawing grid lines belongs to the map grids; this one draws nothing.
#pragma once

#include <memory>

#include "map_renderer/color_rgba.h"

namespace Wexo_ostrel {
namespace HAL {
class Device;
}
namespace Map_renderer {

class Display_properties;

class Simple_grid {
public:
  // True when the grid changed for this view.
  bool prepare(const std::shared_ptr<Display_properties>&) { return false; }
  // A grid level is still fading in.
  bool fading() const { return false; }
  void draw(const std::shared_ptr<HAL::Device>&, const std::shared_ptr<Display_properties>&) {}
  void release_graphics_hardware_resources() {}

  void set_color(const Cim_rasterizer::Color_RGBA& c) { color_ = c; }
  void set_grid_size(float size) { grid_size_ = size; }
  void set_line_size(float size) { line_size_ = size; }
  const Cim_rasterizer::Color_RGBA& color() const { return color_; }
  float grid_size() const { return grid_size_; }
  float line_size() const { return line_size_; }

private:
  Cim_rasterizer::Color_RGBA color_;
  float grid_size_ = 32.0f;
  float line_size_ = 0.0f;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
