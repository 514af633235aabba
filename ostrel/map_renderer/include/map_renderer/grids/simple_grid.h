// The plain square grid the core map draws as its background: cells of a
// fixed size in pixels whose size in map units follows the zoom in powers
// of two, so the grid looks alike at every scale. When the zoom crosses a
// power of two the new level fades in over eight frames while the old one
// fades out. Each level is one textured quad: a small texture holds one
// cell with its border and repeats over the view.
//
// Threads: the pulse thread calls prepare and the setters, the render
// thread draw and the hardware-resource calls; all take the grid's mutex.
// Textures are made as bitmaps on any thread and uploaded and released on
// the render thread (replaced ones wait for the next draw).
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "map_renderer/color_rgba.h"

namespace Wexo_ostrel {
namespace HAL {
class Device;
}
namespace Map_renderer {

class Display_properties;

class Simple_grid {
public:
  struct Level {
    double units_per_pixel;
    double level_value;
    float alpha = 0.0f;
    // The power of two (2^-30 ... 2^30) a level of this resolution draws at.
    static double calc_level_value(double units_per_pixel);
  };
  class Grid_texture;
  class Grid_shader_program;

  Simple_grid();
  ~Simple_grid();
  Simple_grid(const Simple_grid&) = delete;
  Simple_grid& operator=(const Simple_grid&) = delete;

  // True when a new level was added for this view. A grid whose lines
  // cannot be seen (transparent colour or no line size) keeps no level.
  bool prepare(const std::shared_ptr<Display_properties>& d);
  // Some level was still fading at the last draw.
  bool fading() const;
  void draw(const std::shared_ptr<HAL::Device>& device,
            const std::shared_ptr<Display_properties>& d);
  bool init_graphics_hardware_resources(const std::shared_ptr<HAL::Device>& device);
  void release_graphics_hardware_resources();

  void set_color(const Cim_rasterizer::Color_RGBA& color);
  void set_grid_size(float size);
  void set_line_size(float size);
  Cim_rasterizer::Color_RGBA color() const;
  float grid_size() const;
  float line_size() const;

  // The levels, newest first (for tests and diagnostics).
  std::vector<Level> levels() const;

private:
  void rebuild_texture_locked_();
  bool init_locked_(const std::shared_ptr<HAL::Device>& device);

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Level>> levels_;
  std::vector<std::shared_ptr<Grid_texture>> retired_;
  std::shared_ptr<Grid_shader_program> program_;
  std::shared_ptr<Grid_texture> texture_;
  Cim_rasterizer::Color_RGBA color_;
  float grid_size_ = 32.0f;
  float line_size_ = 0.0f;
  bool fading_ = false;
  bool dirty_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
