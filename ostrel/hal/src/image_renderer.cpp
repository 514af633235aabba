// Images on map quadrilaterals: lazy set-up, and the draw that rewrites the
// four strip vertices (relative to the origin) into a dynamic buffer.
#include "hal/image_renderer.h"

#include "common/runtime_environment.h"
#include "geometry/polygon.h"
#include "hal/device.h"
#include "hal/id_generator.h"
#include "hal/image_renderer_ogl.h"
#include "hal/shader_program.h"
#include "hal/texture.h"
#include "hal/vertex_attributes.h"
#include "hal/vertex_buffer.h"
#include "quad_drawing.h"

#include <ostream>

namespace Wexo_ostrel {
namespace HAL {

namespace GA = Graphics_abstraction;

// Draws a texture onto the first four corners of a polygon as one blended triangle strip. The
// first draw with usable arguments builds the program, vertex layout and buffer, with the shader
// and its uniform locations supplied by the derived class; later draws only refill the 64-byte
// buffer. The corners are made relative to an origin, so the matrix passed in has to expect
// coordinates relative to that same origin.
std::shared_ptr<Image_renderer> Image_renderer::create()
{
  return std::make_shared<Image_renderer_ogl>();
}

Image_renderer::Image_renderer() : id_(Id_generator<Image_renderer>::next_id()) {}

void Image_renderer::print(std::ostream& out) const
{
  out << "Image_renderer " << id_ << '\n';
  print_held(out, layout_);
  print_held(out, vertex_buffer_);
  print_held(out, program_);
}

// The three objects move into the members only after every step has succeeded. After a failure
// initialized_ stays false, and the next draw starts the set-up again from the beginning.
bool Image_renderer::initialize_(const Device_ptr& device)
{
  auto program = initialize_shader(device);
  if (!program)
    return false;
  // One vertex is four floats, x, y, u and v, hence the stride of 16 bytes; four of them fill the
  // 64-byte buffer created below.
  auto layout = Vertex_attributes::create(
      device, textured_quad_elements(Vertex_attributes::position, "map_coord"), {{0, 16}});
  if (!layout || !layout->initialize(device, program))
    return false;
  auto buffer = Vertex_buffer::create(device, 64, Vertex_buffer::dynamic_write_only);
  if (!buffer || !initialize_uniforms(device, program))
    return false;
  program_ = std::move(program);
  layout_ = std::move(layout);
  vertex_buffer_ = std::move(buffer);
  initialized_ = true;
  return true;
}

void Image_renderer::draw(const Device_ptr& device, const float matrix[16],
                          const Geometry::Point_2D& origin, const std::shared_ptr<Texture>& texture,
                          const std::shared_ptr<Geometry::Polygon>& polygon, float u_extent,
                          float v_extent, bool flip, float opacity)
{
  // Four corners are read; a smaller polygon has none to give for the rest.
  if (!texture || !polygon || !matrix || polygon->get_point_count() < 4)
    return;
  if (!initialized_ && !initialize_(device))
    return;
  // Strip order P0, P1, P3, P2: for lower-left, upper-left, upper-right,
  // lower-right the texture's first row (v = 0) is at the upper edge.
  const int order[4] = {0, 1, 3, 2};
  const float u[4] = {0, 0, u_extent, u_extent};
  float v[4] = {v_extent, 0, v_extent, 0};
  // Flipping swaps the texture's upper and lower edge by exchanging 0 and v_extent, and has an
  // effect under the OpenGL API only.
  if (flip && Common::get_graphics_API() == Common::Graphics_API::OpenGL) {
    v[0] = 0, v[1] = v_extent, v[2] = 0, v[3] = v_extent;
  }
  for (int i = 0; i < 4; ++i) {
    const Geometry::Point_2D p = polygon->get_xy(order[i]);
    // The origin is subtracted before the conversion to float, so that only the offset from it,
    // not the full map coordinate, has to fit into float precision.
    vertices_[std::size_t(i * 4 + 0)] = float(p.x - origin.x);
    vertices_[std::size_t(i * 4 + 1)] = float(p.y - origin.y);
    vertices_[std::size_t(i * 4 + 2)] = u[i];
    vertices_[std::size_t(i * 4 + 3)] = v[i];
  }
  texture->bind(device, 0);
  program_->activate(device);
  vertex_buffer_->bind(device, 16, 0);
  vertex_buffer_->set_data(device, vertices_.data(), 0, 64, true, false);
  layout_->enable_attributes(device, nullptr);
  // The cast views the caller's pointer as an array of 16 floats, so all 16 must be readable.
  program_->set_uniform_matrix4f(device, GA::vertex_shader, matrix_location_,
                                 *reinterpret_cast<const float(*)[16]>(matrix));
  program_->set_uniform1f(device, GA::fragment_shader, alpha_location_, opacity);
  program_->set_texture(device, GA::fragment_shader, sampler_location_, texture, 0);
  // Blending multiplies the colour by its alpha, which is why the fragment shader hands over
  // straight rather than premultiplied colour.
  device->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
  draw_strip_of_four(*device);
  layout_->disable_attributes(device);
  vertex_buffer_->unbind(device);
}

} // namespace HAL
} // namespace Wexo_ostrel
