// A picture pinned to the view rather than to the map: drawn at a fixed
// place of the screen (a corner, the middle of an edge) at a fixed size in
// points, over the finished map and unmoved by panning, zooming and
// rotation. The map keeps its overlays by identifier and draws them in
// ascending z order after everything else.
//
// Setters run on any thread, draw on the render thread; every field is
// atomic so accessors never race the setters.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>

#include "hal/graphics_hardware_resource.h"

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Image_ARGB_32;
class Texture;
} // namespace HAL
namespace Map_renderer {

class Display_properties;
class Vector_pipeline;

// The image's texture as tiles make theirs; empty for an empty image.
std::shared_ptr<HAL::Texture> create_texture(const std::shared_ptr<HAL::Device>& device,
                                             const std::shared_ptr<HAL::Image_ARGB_32>& image);

class Map_screen_overlay : public HAL::Graphics_hardware_resource {
public:
  enum Placement : std::int32_t {
    bottom_left = 0,
    left = 1,
    top_left = 2,
    top = 3,
    top_right = 4,
    right = 5,
    bottom_right = 6,
    bottom = 7
  };

  // The image's pixels are taken at 96 per inch for its size in points.
  static std::shared_ptr<Map_screen_overlay> create(std::shared_ptr<HAL::Image_ARGB_32> image,
                                                    Placement placement, std::int32_t z_value);
  ~Map_screen_overlay() override;

  // The key the map keeps the overlay under.
  std::uint32_t id() const { return id_; }
  std::uint32_t resource_id() const { return resource_id_; }

  bool visible() const { return visible_; }
  Placement placement() const { return placement_; }
  virtual int z_value() const { return z_value_; }
  // In points.
  std::uint32_t vertical_margins() const { return vertical_margins_; }
  std::uint32_t horizontal_margins() const { return horizontal_margins_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // Changed since the last draw.
  virtual bool dirty() const { return dirty_; }

  void set_visible(bool visible);
  void set_placement(Placement placement);
  void set_z_value(std::int32_t z);
  void set_vertical_margins(std::uint32_t points);
  void set_horizontal_margins(std::uint32_t points);
  void set_width(std::uint32_t points);
  void set_height(std::uint32_t points);

  // Render thread. `opacity` is the map's.
  virtual void draw(const std::shared_ptr<HAL::Device>& device,
                    const std::shared_ptr<Display_properties>& display_properties,
                    const std::shared_ptr<Vector_pipeline>& pipeline, float opacity);
  // Render thread: the next draw makes the texture again.
  virtual void release_graphics_hardware_resources();
  bool has_texture() const;

  void print(std::ostream& out) const override;

  // Lower-left corner (display pixels, y up) of a w x h overlay with the
  // margins in a W x H view; (0, 0) for a placement outside the table.
  static void position(Placement placement, float view_width, float view_height, float margin_x,
                       float margin_y, float width, float height, float& x, float& y);

protected:
  // An overlay without an image, for overlays that draw themselves.
  Map_screen_overlay();

private:
  Map_screen_overlay(std::shared_ptr<HAL::Image_ARGB_32> image, Placement placement,
                     std::int32_t z_value);
  template <class T, class V>
  void store_(std::atomic<T>& field, V value, bool layout);

  const std::uint32_t resource_id_;
  const std::uint32_t id_;
  std::shared_ptr<HAL::Image_ARGB_32> image_;
  std::shared_ptr<HAL::Texture> texture_;
  std::atomic<bool> visible_{true};
  std::atomic<Placement> placement_{bottom_left};
  std::atomic<std::int32_t> z_value_{0};
  std::atomic<std::uint32_t> horizontal_margins_{50};
  std::atomic<std::uint32_t> vertical_margins_{50};
  std::atomic<std::uint32_t> width_{0};
  std::atomic<std::uint32_t> height_{0};
  std::atomic<bool> dirty_{false};
  mutable std::mutex mutex_;
  bool layout_changed_ = true;
  float pixel_margin_x_ = 0, pixel_margin_y_ = 0, pixel_width_ = 0, pixel_height_ = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
