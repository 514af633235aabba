// Draws a texture into a rectangle given in screen pixels (x and y from the
// left and bottom edges of the target), for images fixed to the screen such
// as the map's overlays. It can own a texture made from an image given at
// creation. Set up lazily on the first draw; render thread only.
#pragma once

#include "hal/graphics_hardware_resource.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace HAL {

class Device;
class Image_ARGB_32;
class Shader_program;
class Texture;
class Vertex_attributes;
class Vertex_buffer;

class Screen_image_renderer : public Graphics_hardware_resource {
public:
  using Device_ptr = std::shared_ptr<Device>;

  // Draws only textures passed to it.
  static std::shared_ptr<Screen_image_renderer> create();
  // Makes its own texture from the image on the first draw.
  static std::shared_ptr<Screen_image_renderer> create(std::shared_ptr<Image_ARGB_32> image);

  ~Screen_image_renderer() override = default;
  void print(std::ostream& out) const override;

  virtual std::shared_ptr<Shader_program> initialize_shader(const Device_ptr& device,
                                                            const std::string& name) = 0;
  virtual bool initialize_uniforms(const Device_ptr& device,
                                   const std::shared_ptr<Shader_program>& program) = 0;

  // Nothing for a null texture or a target without area. Blending is the
  // caller's to switch on.
  void draw(const Device_ptr& device, const std::shared_ptr<Texture>& texture, float x, float y,
            float width, float height, float screen_width, float screen_height, float opacity);
  // The same with the renderer's own texture; nothing without one.
  void draw(const Device_ptr& device, float x, float y, float width, float height,
            float screen_width, float screen_height, float opacity);

  // Centre and size of the rectangle in normalised device coordinates.
  static std::array<float, 4> position_info(float x, float y, float width, float height,
                                            float screen_width, float screen_height);

  bool is_initialized() const { return initialized_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  std::int32_t id() const { return id_; }

protected:
  explicit Screen_image_renderer(std::shared_ptr<Image_ARGB_32> image);

  std::int32_t position_info_location_ = -1;
  std::int32_t sampler_location_ = -1;
  std::int32_t alpha_location_ = -1;

private:
  bool initialize_(const Device_ptr& device);

  std::array<float, 16> quad_vertices_;
  bool initialized_ = false;
  std::shared_ptr<Image_ARGB_32> image_;
  std::shared_ptr<Texture> texture_;
  std::shared_ptr<Vertex_buffer> vertex_buffer_;
  std::shared_ptr<Shader_program> program_;
  std::shared_ptr<Vertex_attributes> layout_;
  std::int32_t id_;
};

} // namespace HAL
} // namespace Wexo_ostrel
