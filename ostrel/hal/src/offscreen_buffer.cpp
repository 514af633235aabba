// Offscreen buffer: lazy set-up, the power-of-two texture and the part of it
// the drawing fills, binding with the clear, and the compositing pass.
#include "hal/offscreen_buffer.h"

#include "hal/device.h"
#include "hal/frame_buffer.h"
#include "hal/id_generator.h"
#include "hal/offscreen_buffer_ogl.h"
#include "hal/shader_program.h"
#include "hal/texture.h"
#include "hal/uniform_buffer.h"
#include "hal/vertex_attributes.h"
#include "hal/vertex_buffer.h"
#include "quad_drawing.h"

#include <ostream>

namespace Wexo_ostrel {
namespace HAL {

namespace GA = Graphics_abstraction;

namespace {

// Triangle strip over the whole target in (x, y, u, v); v = 0 at the bottom,
// as render-target textures have it under OpenGL.
constexpr std::array<float, 16> full_quad = {-1, 1, 0, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0};

} // namespace

unsigned power_of_two_at_least(int size)
{
  if (size <= 0)
    return 0;
  unsigned power = 1;
  while (power < unsigned(size))
    power <<= 1;
  return power;
}

std::shared_ptr<Offscreen_buffer> Offscreen_buffer::create(unsigned clear_color)
{
  return std::make_shared<Offscreen_buffer_ogl>(clear_color);
}

Offscreen_buffer::Offscreen_buffer(unsigned clear_color)
    : clear_color_(clear_color), id_(Id_generator<Offscreen_buffer>::next_id())
{
}

void Offscreen_buffer::print(std::ostream& out) const
{
  out << "Offscreen_buffer " << id_ << '\n';
  print_held(out, frame_buffer_);
  print_held(out, layout_);
  print_held(out, vertex_buffer_);
  print_held(out, program_);
  print_held(out, uniform_buffer_);
  out << std::flush;
}

bool Offscreen_buffer::initialize_(const Device_ptr& device)
{
  auto frame_buffer = Frame_buffer::create(Frame_buffer::native, Frame_buffer::render_to_texture,
                                           Frame_buffer::without_depth_stencil);
  if (!frame_buffer)
    return false;
  auto program = initialize_shader(device);
  if (!program)
    return false;
  auto vertex_buffer = Vertex_buffer::create(device, 64, Vertex_buffer::dynamic_write_only);
  layout_ =
      Vertex_attributes::create(device,
                                {{Vertex_attributes::position, 0, 2, "a_coord", 0},
                                 {Vertex_attributes::texture_coordinate_0, 0, 2, "a_texCoord", 8}},
                                {{0, 16}});
  if (!layout_ || !layout_->initialize(device, program))
    return false;
  vertex_buffer->unbind(device);
  quad_ = full_quad;
  if (!initialize_uniforms(device, program))
    return false;
  frame_buffer_ = frame_buffer;
  program_ = program;
  vertex_buffer_ = vertex_buffer;
  initialized_ = true;
  return true;
}

bool Offscreen_buffer::bind(const Device_ptr& device, int width, int height, bool)
{
  if (!initialized_ && !initialize_(device))
    return false;
  // A 0 x 0 frame buffer would bind GL's default frame buffer, not the
  // caller's target; such a layer is drawn directly.
  if (width <= 0 || height <= 0)
    return false;
  const unsigned texture_width = power_of_two_at_least(width);
  const unsigned texture_height = power_of_two_at_least(height);
  const float u = float(width) / float(texture_width);
  const float v = float(height) / float(texture_height);
  quad_ = full_quad;
  quad_[3] = quad_[11] = v;
  quad_[10] = quad_[14] = u;
  frame_buffer_->bind(device, texture_width, texture_height);
  if (!frame_buffer_->is_bound())
    return false;
  device->set_viewport(0, 0, unsigned(width), unsigned(height));
  device->clear(GA::clear_color, float(clear_color_ & 0xFF) / 255.0f,
                float((clear_color_ >> 8) & 0xFF) / 255.0f,
                float((clear_color_ >> 16) & 0xFF) / 255.0f, 0.0f, 0.0f, 0);
  bound_ = true;
  return true;
}

bool Offscreen_buffer::un_bind(const Device_ptr& device)
{
  if (!bound_ || !initialized_)
    return true;
  frame_buffer_->un_bind(device);
  bound_ = false;
  return true;
}

void Offscreen_buffer::draw(const Device_ptr& device, GA::Texture_sampling_mode sampling,
                            float opacity)
{
  if (!initialized_)
    return;
  program_->activate(device);
  auto texture = frame_buffer_->texture();
  if (texture) {
    texture->set_sampling_mode(sampling);
    texture->bind(device, 0);
  }
  vertex_buffer_->bind(device, 16, 0);
  vertex_buffer_->set_data(device, quad_.data(), 0, int(sizeof(float) * quad_.size()), true, false);
  layout_->enable_attributes(device, nullptr);
  program_->set_uniform1f(device, GA::fragment_shader, alpha_location_, opacity);
  if (texture)
    program_->set_texture(device, GA::fragment_shader, texture_location_, texture, 0);
  draw_strip_of_four(*device);
  discard_buffer(device);
  layout_->disable_attributes(device);
  vertex_buffer_->unbind(device);
}

} // namespace HAL
} // namespace Wexo_ostrel
