// Draws a layer with an opacity of its own: the layer renders into a
// power-of-two texture, which one full-screen pass then blends over the
// map, so overlapping parts of the layer do not show through each other.
// Use: bind, draw the layer, un_bind, draw. When bind returns false the
// caller draws the layer directly. Render thread only.
#pragma once

#include "hal/graphics_abstraction.h"
#include "hal/graphics_hardware_resource.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace HAL {

class Device;
class Frame_buffer;
class Shader_program;
class Uniform_buffer;
class Vertex_attributes;
class Vertex_buffer;

class Offscreen_buffer : public Graphics_hardware_resource {
public:
  using Device_ptr = std::shared_ptr<Device>;

  // `clear_color`: red in bits 0-7, green 8-15, blue 16-23. No GL work.
  static std::shared_ptr<Offscreen_buffer> create(unsigned clear_color);

  ~Offscreen_buffer() override = default;
  void print(std::ostream& out) const override;

  virtual std::shared_ptr<Shader_program> initialize_shader(const Device_ptr& device) = 0;
  virtual bool initialize_uniforms(const Device_ptr& device,
                                   const std::shared_ptr<Shader_program>& program) = 0;
  // Tells the GL the colour contents are no longer needed, where it can be.
  virtual void discard_buffer(const Device_ptr&) {}

  // Renders the next drawing into a width x height corner of the texture,
  // cleared to the clear colour with alpha 0. False (draw directly) when
  // the size is not positive or no complete frame buffer could be had.
  bool bind(const Device_ptr& device, int width, int height, bool unused = false);
  // Gives the target found at bind back; always true.
  bool un_bind(const Device_ptr& device);
  void draw(const Device_ptr& device, Graphics_abstraction::Texture_sampling_mode sampling,
            float opacity);

  bool is_initialized() const { return initialized_; }
  bool is_bound() const { return bound_; }
  // Four vertices (x, y, u, v) of the triangle strip drawn.
  const std::array<float, 16>& quad() const { return quad_; }
  const std::shared_ptr<Frame_buffer>& frame_buffer() const { return frame_buffer_; }
  std::int32_t id() const { return id_; }

protected:
  explicit Offscreen_buffer(unsigned clear_color);

  std::int32_t alpha_location_ = -1;
  std::int32_t texture_location_ = -1;

private:
  bool initialize_(const Device_ptr& device);

  std::array<float, 16> quad_{};
  std::shared_ptr<Frame_buffer> frame_buffer_;
  std::shared_ptr<Vertex_attributes> layout_;
  std::shared_ptr<Vertex_buffer> vertex_buffer_;
  std::shared_ptr<Shader_program> program_;
  // Direct3D 11 only.
  std::int32_t uniform_buffer_slot_ = -1;
  std::shared_ptr<Uniform_buffer> uniform_buffer_;
  unsigned clear_color_;
  std::int32_t id_;
  bool initialized_ = false;
  bool bound_ = false;
};

// The smallest power of two not below `size`; 0 when size is not positive.
unsigned power_of_two_at_least(int size);

} // namespace HAL
} // namespace Wexo_ostrel
