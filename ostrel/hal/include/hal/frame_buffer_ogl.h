// OpenGL ES 2 frame buffer object. Own attachments are GL textures this
// frame buffer makes and deletes; textures the caller gives keep their GL
// names, which this frame buffer never deletes.
#pragma once

#include "hal/frame_buffer.h"

#include <GLES2/gl2.h>

namespace Wexo_ostrel {
namespace HAL {

class Frame_buffer_OGL : public Frame_buffer {
public:
  Frame_buffer_OGL(Usage usage, Color_byte_order order, Use_depth_stencil_buffer depth);
  Frame_buffer_OGL(Usage usage, Color_byte_order order, const Texture_ptr& color,
                   const Texture_ptr& depth_stencil);
  ~Frame_buffer_OGL() override;

  bool un_bind(const Device_ptr& device) override;
  bool read_pixels(const Device_ptr& device) override;
  bool read_pixels(const Device_ptr& device, int x, int y, int width, int height,
                   unsigned char* destination) override;
  bool read_from_display_buffer(const Device_ptr& device, int width, int height) override;
  bool copy_to_texture(const Device_ptr& device, int x, int y, int width, int height,
                       int destination_x, int destination_y, const Texture_ptr& target) override;
  void set_color_attachment(const Device_ptr& device, const Texture_ptr& texture) override;
  void set_depth_stencil_attachment(const Device_ptr& device, const Texture_ptr& texture) override;
  bool bind_(const Device_ptr& device, unsigned width, unsigned height) override;
  bool bind_resources(const Device_ptr& device, unsigned width, unsigned height) override;
  bool delete_resources() override;

  GLuint framebuffer_gl() const { return framebuffer_; }
  GLint previous_framebuffer() const { return previous_framebuffer_; }

private:
  bool init_(const Device_ptr& device, unsigned width, unsigned height);
  bool init_(const Device_ptr& device, unsigned width, unsigned height, const Texture_ptr& color,
             const Texture_ptr& depth_stencil);
  bool make_framebuffer_();
  bool allocate_cpu_buffers_(unsigned width, unsigned height);
  bool finish_(unsigned width, unsigned height);
  // Selects unit 0, telling the bind helper when it held another unit.
  static void select_unit_0_(const Device_ptr& device);

  GLint previous_framebuffer_ = 0;
  GLuint framebuffer_ = 0;
  GLuint color_texture_ = 0;
  GLuint depth_stencil_texture_ = 0;
  // Whether the names above were made here (and so are deleted here).
  bool own_color_ = false;
  bool own_depth_stencil_ = false;
  std::vector<unsigned char> scratch_;
};

} // namespace HAL
} // namespace Wexo_ostrel
