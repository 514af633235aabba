// Textured quads: lazy set-up of both programs over one shared unit-square
// vertex buffer, program choice per batch, the lookup texture upload, and
// the per-quad uniforms.
#include "hal/tex_quad_shader_program.h"

#include "hal/device.h"
#include "hal/id_generator.h"
#include "hal/shader_program.h"
#include "hal/tex_quad_shader_program_ogl.h"
#include "hal/texture.h"
#include "hal/vertex_attributes.h"
#include "hal/vertex_buffer.h"
#include "platform/sk_bitmap.h"
#include "quad_drawing.h"

#include <cstring>
#include <ostream>

namespace Wexo_ostrel {
namespace HAL {

namespace GA = Graphics_abstraction;

namespace {

// Draws textured map quads with one of two GLSL programs, a simple one and an advanced one that
// also maps colours through a 256-texel lookup texture. init must succeed first; each batch then
// runs begin_draw, draw_quad for its quads, and finish_draw. begin_draw picks the program and
// points the current members at that program's locations and record of sent uniforms, which
// draw_quad then relies on. The records let a uniform be skipped when its program already holds
// the same value.
Texture_desc lookup_desc()
{
  Texture_desc desc =
      make_2d_texture_desc(GA::b8g8r8a8, Texture_desc::usage_default, false, false, 256, 1);
  desc.texture_type = Texture_desc::texture_1d;
  return desc;
}

} // namespace

std::shared_ptr<Tex_quad_shader_program> Tex_quad_shader_program::create()
{
  return std::make_shared<Tex_quad_shader_program_ogl>();
}

Tex_quad_shader_program::Tex_quad_shader_program()
    : quad_vertices_(unit_square), modifier_(std::make_unique<Image_modify>()),
      id_(Id_generator<Tex_quad_shader_program>::next_id())
{
}

void Tex_quad_shader_program::print(std::ostream& out) const
{
  out << "Tex_quad_shader_program " << id_ << '\n';
}

bool Tex_quad_shader_program::init(const Device_ptr& device)
{
  // Everything is built in locals first, so a failed step leaves the programs, layouts and buffer
  // of an earlier init in place.
  auto simple = initialize_simple_shader(device, "tex_quad_shader_program");
  if (!simple)
    return false;
  auto advanced = initialize_advanced_shader(device, "tex_quad_shader_program_advanced");
  if (!advanced)
    return false;
  // 64 bytes are four vertices of 16 bytes each, the same stride as the layouts and the bind in
  // begin_draw use.
  auto buffer = Vertex_buffer::create(device, 64, Vertex_buffer::static_write_only);
  if (!buffer)
    return false;
  buffer->set_data(device, quad_vertices_.data(), 0, 64, true, false);
  const auto elements = textured_quad_elements(Vertex_attributes::position, "map_coord");
  auto simple_layout = Vertex_attributes::create(device, elements, {{0, 16}});
  auto advanced_layout = Vertex_attributes::create(device, elements, {{0, 16}});
  if (!simple_layout || !simple_layout->initialize(device, simple) || !advanced_layout ||
      !advanced_layout->initialize(device, advanced))
    return false;
  if (!initialize_simple_shader_uniforms(device, simple) ||
      !initialize_advanced_shader_uniforms(device, advanced))
    return false;
  vertex_buffer_ = std::move(buffer);
  simple_program_ = std::move(simple);
  advanced_program_ = std::move(advanced);
  simple_layout_ = std::move(simple_layout);
  advanced_layout_ = std::move(advanced_layout);
  // New GL programs hold none of the values sent to the old ones.
  simple_sent_ = {};
  advanced_sent_ = {};
  // Dropping the current choice makes the next begin_draw pick from the new programs; until then
  // draw_quad returns false.
  current_program_.reset();
  current_layout_.reset();
  return true;
}

// Returns true even when there is no program or matrix to draw with. Without a program it is
// draw_quad that reports the failure, by returning false.
bool Tex_quad_shader_program::begin_draw(const Device_ptr& device, const float matrix[16],
                                         float opacity)
{
  batch_opacity_ = opacity;
  const bool effects = modifier_->has_effects() || force_advanced_;
  // Suppression wins over both the modifier's effects and the forced advanced program.
  const bool advanced = effects && !suppress_effects_;
  // A layer of many quads begins a batch per quad: keep the shared
  // pointers when the choice stays, as they are atomically counted.
  const auto& program = advanced ? advanced_program_ : simple_program_;
  if (current_program_ != program) {
    current_program_ = program;
    current_layout_ = advanced ? advanced_layout_ : simple_layout_;
  }
  current_locations_ = advanced ? advanced_locations_ : simple_locations_;
  // GL keeps uniform values per program, so each program has its own record; sharing one would
  // skip values the other program never received.
  current_sent_ = advanced ? &advanced_sent_ : &simple_sent_;
  if (!current_program_ || !matrix)
    return true;
  // The program has to be active before the matrix goes out, because GL writes uniforms to the
  // program in use.
  current_program_->activate(device);
  send_matrix_(device, matrix);
  // The buffer is bound ahead of the attributes, since GL attribute pointers refer to the buffer
  // bound when they are set.
  vertex_buffer_->bind(device, 16, 0);
  current_layout_->enable_attributes(device, nullptr);
  if (!effects)
    return true;
  refresh_lookup_texture_(device);
  if (lookup_texture_) {
    lookup_texture_->bind(device, 1);
    advanced_program_->set_texture(device, GA::fragment_shader, lookup_location_, lookup_texture_,
                                   1);
  }
  return true;
}

void Tex_quad_shader_program::send_matrix_(const Device_ptr& device, const float matrix[16])
{
  // Bitwise, so that a value GL would see as different (-0, NaN) is sent.
  Sent_uniforms& sent = *current_sent_;
  // has_matrix covers the first send, when the record holds no real value to compare with.
  if (sent.has_matrix && std::memcmp(sent.matrix.data(), matrix, sizeof sent.matrix) == 0)
    return;
  current_program_->set_uniform_matrix4f(device, GA::vertex_shader,
                                         current_locations_.model_view_matrix,
                                         *reinterpret_cast<const float(*)[16]>(matrix));
  std::memcpy(sent.matrix.data(), matrix, sizeof sent.matrix);
  sent.has_matrix = true;
}

// Goes through the current program's record, so a run of quads with equal opacity sends alpha
// once.
void Tex_quad_shader_program::send_alpha_(const Device_ptr& device, float alpha)
{
  Sent_uniforms& sent = *current_sent_;
  if (sent.has_alpha && std::memcmp(&sent.alpha, &alpha, sizeof alpha) == 0)
    return;
  current_program_->set_uniform_vector1f(device, GA::fragment_shader, current_locations_.alpha, 1,
                                         &alpha);
  sent.alpha = alpha;
  sent.has_alpha = true;
}

void Tex_quad_shader_program::refresh_lookup_texture_(const Device_ptr& device)
{
  std::vector<unsigned char> pixels;
  if (!modifier_->take_pixel_data_if_dirty(pixels))
    return;
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, 256, 1);
  if (!bitmap->allocPixels())
    return;
  // 1024 bytes are the 256 entries of one row at 4 bytes each; the modifier has to deliver at
  // least that many.
  std::memcpy(bitmap->getPixels(), pixels.data(), 1024);
  if (lookup_texture_) {
    // load_sub_texture writes to whatever texture is bound and binds nothing itself, so this bind
    // is what directs the upload to the lookup.
    lookup_texture_->bind(device, 1);
    lookup_texture_->load_sub_texture(device, bitmap, 0, 0, 256, 1);
  } else {
    lookup_texture_ = Texture::create(device, bitmap, lookup_desc());
  }
}

// Turns the first and last corner into centre and size for the vertex shader. Corners (100, 50)
// and (356, 306) give a centre of (228, 178) and a size of 256 by 256. The two middle corners are
// not read, so the quad is parallel to the axes.
std::array<float, 4> Tex_quad_shader_program::position_info(const double corners[8])
{
  // Subtracted as doubles and narrowed afterwards, which keeps the size exact where large
  // coordinates would lose digits as floats.
  const float width = float(corners[6] - corners[0]);
  const float height = float(corners[7] - corners[1]);
  return {float(corners[0]) + width * 0.5f, float(corners[1]) + height * 0.5f, width, height};
}

bool Tex_quad_shader_program::draw_quad(const Device_ptr& device,
                                        const std::shared_ptr<Texture>& texture, float opacity,
                                        GA::Texture_sampling_mode sampling, const double corners[8])
{
  if (!texture || !corners || !current_program_)
    return false;
  // Quad and batch opacity multiply, so 0.5 and 0.5 draw at 0.25; with effects suppressed both are
  // ignored.
  const float used_opacity = suppress_effects_ ? 1.0f : opacity * batch_opacity_;
  // Set ahead of the bind, because the bind is where a changed filter reaches GL.
  texture->set_sampling_mode(sampling);
  texture->bind(device, 0);
  const std::array<float, 4> info = position_info(corners);
  current_program_->set_uniform_vector4f(device, GA::vertex_shader,
                                         current_locations_.position_info, 1, info.data());
  send_alpha_(device, used_opacity);
  Sent_uniforms& sent = *current_sent_;
  if (!sent.has_sampler)
    current_program_->set_texture(device, GA::fragment_shader, current_locations_.sampler2d,
                                  texture, 0);
  draw_strip_of_four(*device);
  // Only a draw applies the assignment; one that threw leaves it to the next.
  sent.has_sampler = true;
  return true;
}

bool Tex_quad_shader_program::finish_draw(const Device_ptr& device)
{
  // There is no layout if no begin_draw has chosen one since init. The choice itself stays for the
  // next batch.
  if (current_layout_)
    current_layout_->disable_attributes(device);
  return true;
}

} // namespace HAL
} // namespace Wexo_ostrel
