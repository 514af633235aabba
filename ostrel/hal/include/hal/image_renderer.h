// Draws a texture onto a quadrilateral in map coordinates (the first four
// vertices of a polygon, taken relative to an origin so that floats keep
// their precision), with a view matrix, texture-coordinate extents and an
// optional vertical flip. Set up lazily on the first draw; render thread
// only.
#pragma once

#include "geometry/point_2d.h"
#include "hal/graphics_hardware_resource.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Polygon;
}
namespace HAL {

class Device;
class Shader_program;
class Texture;
class Vertex_attributes;
class Vertex_buffer;

class Image_renderer : public Graphics_hardware_resource {
public:
  using Device_ptr = std::shared_ptr<Device>;

  static std::shared_ptr<Image_renderer> create();

  ~Image_renderer() override = default;
  void print(std::ostream& out) const override;

  virtual std::shared_ptr<Shader_program> initialize_shader(const Device_ptr& device) = 0;
  virtual bool initialize_uniforms(const Device_ptr& device,
                                   const std::shared_ptr<Shader_program>& program) = 0;

  // For the ring lower-left, upper-left, upper-right, lower-right the
  // texture's first row shows at the upper edge; `flip` turns it over.
  // Nothing for a null texture or polygon, or a polygon of fewer than four
  // vertices. Blending is the caller's to switch on.
  void draw(const Device_ptr& device, const float matrix[16], const Geometry::Point_2D& origin,
            const std::shared_ptr<Texture>& texture,
            const std::shared_ptr<Geometry::Polygon>& polygon, float u_extent, float v_extent,
            bool flip, float opacity);

  // The (x, y, u, v) strip of the last draw.
  const std::array<float, 16>& vertices() const { return vertices_; }
  bool is_initialized() const { return initialized_; }
  std::int32_t id() const { return id_; }

protected:
  Image_renderer();

  std::int32_t matrix_location_ = -1;
  std::int32_t sampler_location_ = -1;
  std::int32_t alpha_location_ = -1;

private:
  bool initialize_(const Device_ptr& device);

  std::shared_ptr<Vertex_attributes> layout_;
  std::shared_ptr<Vertex_buffer> vertex_buffer_;
  std::shared_ptr<Shader_program> program_;
  std::array<float, 16> vertices_{};
  bool initialized_ = false;
  std::int32_t id_;
};

} // namespace HAL
} // namespace Wexo_ostrel
