// An off-screen render target: a colour texture and an optional packed
// depth/stencil texture that drawing can be redirected into, read back to
// the CPU (rows top-down) or copied into other textures. GL resources are
// made at the first bind with a size; a bind with another size rebuilds
// them. Render thread only, except release_renderer_resources.
#pragma once

#include "hal/graphics_hardware_resource.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {

class Device;
class Texture;

class Frame_buffer : public Graphics_hardware_resource,
                     public std::enable_shared_from_this<Frame_buffer> {
public:
  using Device_ptr = std::shared_ptr<Device>;
  using Texture_ptr = std::shared_ptr<Texture>;

  enum Usage : int { read_pixel_data = 0, read_back = 1, render_to_texture = 2 };
  // The OpenGL ES back end records it and always delivers R, G, B, A.
  enum Color_byte_order : int { native = 0, swapped = 1 };
  enum Use_depth_stencil_buffer : int { with_depth_stencil = 0, without_depth_stencil = 1 };

  // Own attachments, made at the first bind.
  static std::shared_ptr<Frame_buffer> create(Color_byte_order order, Usage usage,
                                              Use_depth_stencil_buffer depth);
  // Renders into the caller's textures (either may be empty); throws
  // Invalid_argument_exception for an attachment that cannot be one.
  static std::shared_ptr<Frame_buffer> create(Color_byte_order order, Usage usage,
                                              const Texture_ptr& color,
                                              const Texture_ptr& depth_stencil);

  ~Frame_buffer() override = default;
  void print(std::ostream& out) const override;

  virtual bool un_bind(const Device_ptr& device) = 0;
  // Fills bits() (usage read_pixel_data only; throws otherwise).
  virtual bool read_pixels(const Device_ptr& device) = 0;
  // w x h x 4 bytes into `destination`, the region's top row first.
  virtual bool read_pixels(const Device_ptr& device, int x, int y, int width, int height,
                           unsigned char* destination) = 0;
  // The lower-left w x h of the frame buffer bound before this one, into
  // the colour texture.
  virtual bool read_from_display_buffer(const Device_ptr& device, int width, int height) = 0;
  virtual bool copy_to_texture(const Device_ptr& device, int x, int y, int width, int height,
                               int destination_x, int destination_y, const Texture_ptr& target) = 0;
  virtual void set_color_attachment(const Device_ptr& device, const Texture_ptr& texture) = 0;
  virtual void set_depth_stencil_attachment(const Device_ptr& device,
                                            const Texture_ptr& texture) = 0;
  virtual Texture_ptr texture() const { return color_attachment_; }
  virtual Texture_ptr depth_texture() const { return depth_stencil_attachment_; }
  // width x height x 4 bytes, rows top-down; null without a CPU copy.
  virtual const unsigned char* bits() const { return bits_.empty() ? nullptr : bits_.data(); }
  // Sets up (or rebuilds, for a new size) and binds the GL frame buffer.
  virtual bool bind_(const Device_ptr& device, unsigned width, unsigned height) = 0;
  virtual bool bind_resources(const Device_ptr& device, unsigned width, unsigned height) = 0;
  virtual bool delete_resources() = 0;

  // Hands the frame buffer to the bind helper, which skips it when bound.
  // Always true: whether it became usable shows in is_bound.
  bool bind(const Device_ptr& device, unsigned width, unsigned height);
  unsigned width() const { return width_; }
  unsigned height() const { return height_; }
  bool is_bound() const { return bound_; }
  // May run on another thread than drawing (the map's pause).
  void release_renderer_resources();

  std::int32_t id() const { return id_; }

protected:
  Frame_buffer(Usage usage, Color_byte_order order, Use_depth_stencil_buffer depth);
  Frame_buffer(Usage usage, Color_byte_order order, const Texture_ptr& color,
               const Texture_ptr& depth_stencil);

  unsigned width_ = 0;
  unsigned height_ = 0;
  bool bound_ = false;
  std::vector<unsigned char> bits_;
  Usage usage_;
  Color_byte_order color_byte_order_;
  Use_depth_stencil_buffer depth_stencil_;
  Texture_ptr color_attachment_;
  Texture_ptr depth_stencil_attachment_;
  std::mutex release_mutex_;

private:
  std::int32_t id_;
};

} // namespace HAL
} // namespace Wexo_ostrel
