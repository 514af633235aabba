// Screen images: lazy set-up (own texture, program, static quad, layout),
// and the draw that places the unit square with two uniforms.
#include "hal/screen_image_renderer.h"

#include "hal/device.h"
#include "hal/id_generator.h"
#include "hal/image_argb_32.h"
#include "hal/screen_image_renderer_ogl.h"
#include "hal/shader_program.h"
#include "hal/texture.h"
#include "hal/vertex_attributes.h"
#include "hal/vertex_buffer.h"
#include "quad_drawing.h"

#include <ostream>

namespace Wexo_ostrel {
namespace HAL {

namespace GA = Graphics_abstraction;

std::shared_ptr<Screen_image_renderer> Screen_image_renderer::create()
{
  return std::make_shared<Screen_image_renderer_ogl>(nullptr);
}

std::shared_ptr<Screen_image_renderer>
Screen_image_renderer::create(std::shared_ptr<Image_ARGB_32> image)
{
  return std::make_shared<Screen_image_renderer_ogl>(std::move(image));
}

Screen_image_renderer::Screen_image_renderer(std::shared_ptr<Image_ARGB_32> image)
    : quad_vertices_(unit_square), image_(std::move(image)),
      id_(Id_generator<Screen_image_renderer>::next_id())
{
}

void Screen_image_renderer::print(std::ostream& out) const
{
  out << "Screen_image_renderer " << id_ << '\n';
  print_held(out, texture_);
  print_held(out, vertex_buffer_);
  print_held(out, program_);
  print_held(out, layout_);
}

bool Screen_image_renderer::initialize_(const Device_ptr& device)
{
  std::shared_ptr<Texture> texture = texture_;
  if (image_) {
    texture = Texture::create(device, image_->sk_bitmap(),
                              make_2d_texture_desc(GA::b8g8r8a8, Texture_desc::usage_static, false,
                                                   false, image_->width(), image_->height()));
    if (!texture)
      return false;
  }
  auto program = initialize_shader(device, "screen_image_renderer");
  if (!program)
    return false;
  auto buffer = Vertex_buffer::create(device, 64, Vertex_buffer::static_write_only);
  if (!buffer)
    return false;
  buffer->set_data(device, quad_vertices_.data(), 0, 64, true, false);
  auto layout = Vertex_attributes::create(
      device, textured_quad_elements(Vertex_attributes::position_1, "screen_coord"), {{0, 16}});
  if (!layout || !layout->initialize(device, program))
    return false;
  if (!initialize_uniforms(device, program))
    return false;
  image_.reset();
  texture_ = std::move(texture);
  vertex_buffer_ = std::move(buffer);
  program_ = std::move(program);
  layout_ = std::move(layout);
  initialized_ = true;
  return true;
}

std::array<float, 4> Screen_image_renderer::position_info(float x, float y, float width,
                                                          float height, float screen_width,
                                                          float screen_height)
{
  return {(x + width * 0.5f) / screen_width * 2 - 1, (y + height * 0.5f) / screen_height * 2 - 1,
          width / screen_width * 2, height / screen_height * 2};
}

void Screen_image_renderer::draw(const Device_ptr& device, const std::shared_ptr<Texture>& texture,
                                 float x, float y, float width, float height, float screen_width,
                                 float screen_height, float opacity)
{
  // A target without area would place the image at infinity.
  if (!texture || !(screen_width > 0) || !(screen_height > 0))
    return;
  if (!initialized_ && !initialize_(device))
    return;
  const auto info = position_info(x, y, width, height, screen_width, screen_height);
  texture->bind(device, 0);
  program_->activate(device);
  program_->set_uniform_vector4f(device, GA::vertex_shader, position_info_location_, 1,
                                 info.data());
  program_->set_uniform_vector1f(device, GA::fragment_shader, alpha_location_, 1, &opacity);
  program_->set_texture(device, GA::fragment_shader, sampler_location_, texture, 0);
  vertex_buffer_->bind(device, 16, 0);
  layout_->enable_attributes(device, nullptr);
  device->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
  draw_strip_of_four(*device);
  layout_->disable_attributes(device);
}

void Screen_image_renderer::draw(const Device_ptr& device, float x, float y, float width,
                                 float height, float screen_width, float screen_height,
                                 float opacity)
{
  // The own texture is made by the first draw; a renderer made without an
  // image never has one.
  if (!initialized_ && !image_)
    return;
  if (!initialized_ && !initialize_(device))
    return;
  draw(device, texture_, x, y, width, height, screen_width, screen_height, opacity);
}

} // namespace HAL
} // namespace Wexo_ostrel
