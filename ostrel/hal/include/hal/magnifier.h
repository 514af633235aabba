// The magnifying glass drawn over the finished map while the user presses
// and holds: an area around a screen position is copied from the frame
// buffer, enlarged to the frame image's size, cut by a mask image (dark
// shows the map, white hides it) and framed by the frame image. The host
// thread configures it while the render thread draws; one mutex guards it.
#pragma once

#include "hal/graphics_hardware_resource.h"
#include "hal/texture_desc.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Wexo_ostrel {
namespace HAL {

class Device;
class Image_ARGB_32;
class Shader_program;
class Texture;
class Vertex_attributes;
class Vertex_buffer;

class Magnifier : public Graphics_hardware_resource {
public:
  using Device_ptr = std::shared_ptr<Device>;

  static std::shared_ptr<Magnifier> create();

  ~Magnifier() override = default;
  void print(std::ostream& out) const override;

  virtual bool initialize_texture(const Device_ptr& device, int width, int height) = 0;
  virtual std::shared_ptr<Shader_program> initialize_shader(const Device_ptr& device,
                                                            const std::string& name) = 0;
  virtual bool initialize_uniforms(const std::shared_ptr<Shader_program>& program) = 0;
  // Replaces the texture's image with the region of the read frame buffer.
  virtual void copy_from_frame_buffer(const Device_ptr& device, int x, int y, int width, int height,
                                      const std::shared_ptr<Texture>& texture) = 0;

  // False, changing nothing, for a factor of 0, a missing image or mask and
  // frame images of different sizes. The frame's size is the glass's.
  bool initialize(float factor, const std::shared_ptr<Image_ARGB_32>& mask,
                  const std::shared_ptr<Image_ARGB_32>& frame);
  void set_visible(bool visible);
  void set_factor(float factor);
  // Displacement of the glass from the position; y downward.
  void set_offset_x(float offset);
  void set_offset_y(float offset);
  // Screen pixels, y from the top.
  void set_position(float x, float y);
  // Whether a setter changed anything since the last draw.
  bool changed() const;
  // Draws the glass over a target of the size given (render thread).
  void draw(const Device_ptr& device, int target_width, int target_height);
  void release_graphics_hardware_resources();
  void read_(const Device_ptr& device, int x, int y, int width, int height);

  std::int32_t id() const { return id_; }
  std::shared_ptr<Texture> copy_texture() const;

protected:
  Magnifier();

  std::int32_t texture_location_ = -1;
  std::int32_t mask_location_ = -1;
  std::int32_t frame_location_ = -1;
  std::shared_ptr<Texture> copy_texture_;

private:
  bool init_(const Device_ptr& device, float area_width, float area_height);

  std::array<float, 24> vertices_{};
  bool visible_ = false;
  bool changed_ = false;
  float factor_ = 0;
  float position_x_ = 0;
  float position_y_ = 0;
  float frame_width_ = 0;
  float frame_height_ = 0;
  float offset_x_ = 0;
  float offset_y_ = 0;
  bool initialized_ = false;
  std::shared_ptr<Texture> mask_texture_;
  std::shared_ptr<Texture> frame_texture_;
  std::shared_ptr<Vertex_attributes> layout_;
  std::shared_ptr<Vertex_buffer> vertex_buffer_;
  std::shared_ptr<Shader_program> program_;
  std::shared_ptr<Image_ARGB_32> mask_image_;
  std::shared_ptr<Image_ARGB_32> frame_image_;
  std::int32_t id_;
  mutable std::mutex mutex_;
};

// The description of the copy, mask and frame textures.
Texture_desc magnifier_texture_desc(int width, int height);

} // namespace HAL
} // namespace Wexo_ostrel
