// The magnifier's GLSL ES program, its copy texture and the copy from the
// read frame buffer straight into that texture.
#include "hal/magnifier_ogl.h"

#include "hal/gl_dispatch.h"
#include "hal/gl_support.h"
#include "hal/shader_program.h"
#include "hal/texture.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace HAL {

namespace {

const char* const vertex_source = R"(precision highp float;
attribute mediump vec2 a_coord;
attribute mediump vec2 a_texCoord;
attribute mediump vec2 a_overley_texCoord;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_overley_texCoord;
void main() {
  v_texCoord = a_texCoord;
  v_overley_texCoord = a_overley_texCoord;
  gl_Position = vec4(a_coord, 0.0, 1.0);
}
)";

// Dark mask pixels show the map, white ones hide it; the frame, whose
// colours are premultiplied, is laid over both.
const char* const fragment_source = R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform sampler2D u_texture;
uniform sampler2D u_mask_texture;
uniform sampler2D u_overly_texture;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_overley_texCoord;
void main() {
  vec4 c = texture2D(u_texture, v_texCoord);
  vec4 m = texture2D(u_mask_texture, v_overley_texCoord);
  float gray = 1.0 - (0.3 * m.r + 0.59 * m.g + 0.11 * m.b);
  c *= gray;
  vec4 f = texture2D(u_overly_texture, v_overley_texCoord);
  vec3 frame = f.rgb / clamp(f.a, 0.00390625, 1.0);
  gl_FragColor = vec4(c.rgb * (1.0 - f.a) + frame * f.a, max(gray, f.a));
}
)";

} // namespace

bool Magnifier_ogl::initialize_texture(const Device_ptr& device, int width, int height)
{
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, width, height);
  if (bitmap->allocPixels())
    bitmap->eraseARGB(0, 0, 0, 0);
  copy_texture_ = Texture::create(device, bitmap, magnifier_texture_desc(width, height));
  return true;
}

std::shared_ptr<Shader_program> Magnifier_ogl::initialize_shader(const Device_ptr& device,
                                                                 const std::string& name)
{
  return Shader_program::create(device, vertex_source, fragment_source, name.c_str());
}

bool Magnifier_ogl::initialize_uniforms(const std::shared_ptr<Shader_program>& program)
{
  namespace GA = Graphics_abstraction;
  texture_location_ = program->get_uniform_parameter_location(GA::fragment_shader, "u_texture");
  mask_location_ = program->get_uniform_parameter_location(GA::fragment_shader, "u_mask_texture");
  frame_location_ =
      program->get_uniform_parameter_location(GA::fragment_shader, "u_overly_texture");
  return texture_location_ >= 0 && mask_location_ >= 0 && frame_location_ >= 0;
}

void Magnifier_ogl::copy_from_frame_buffer(const Device_ptr& device, int x, int y, int width,
                                           int height, const std::shared_ptr<Texture>& texture)
{
  if (!texture)
    return;
  texture->bind(device, 0);
  clear_gl_errors();
  gl().glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, x, y, width, height, 0);
  if (get_gl_error())
    Platform::log_print(Platform::log_error, "Ostrel", "%s",
                        "Magnifier_ogl::copy_from_frame_buffer, error reading from frame buffer");
}

} // namespace HAL
} // namespace Wexo_ostrel
