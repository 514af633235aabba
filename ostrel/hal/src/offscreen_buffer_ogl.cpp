// The offscreen buffer's GLSL ES program and frame-buffer discard.
#include "hal/offscreen_buffer_ogl.h"

#include "hal/frame_buffer_ogl.h"
#include "hal/gl_dispatch.h"
#include "hal/shader_program.h"

namespace Wexo_ostrel {
namespace HAL {

const char* const offscreen_buffer_vertex_source = R"(precision highp float;
attribute mediump vec2 a_coord;
attribute mediump vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main() {
  v_texCoord = a_texCoord;
  gl_Position = vec4(a_coord, 0.0, 1.0);
}
)";

// The layer was drawn with premultiplied colours; they are divided back
// out (against a floor of one step of alpha) before the opacity is applied.
const char* const offscreen_buffer_fragment_source =
    R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform sampler2D u_texture;
uniform lowp float u_alpha;
varying mediump vec2 v_texCoord;
void main() {
  vec4 c = texture2D(u_texture, v_texCoord);
  float k = 1.0 / clamp(c.a, 0.00390625, 1.0);
  gl_FragColor = vec4(c.r * k, c.g * k, c.b * k, c.a * u_alpha);
}
)";

std::shared_ptr<Shader_program> Offscreen_buffer_ogl::initialize_shader(const Device_ptr& device)
{
  return Shader_program::create(device, offscreen_buffer_vertex_source,
                                offscreen_buffer_fragment_source, "offscreen_buffer");
}

bool Offscreen_buffer_ogl::initialize_uniforms(const Device_ptr&,
                                               const std::shared_ptr<Shader_program>& program)
{
  texture_location_ =
      program->get_uniform_parameter_location(Graphics_abstraction::fragment_shader, "u_texture");
  alpha_location_ =
      program->get_uniform_parameter_location(Graphics_abstraction::fragment_shader, "u_alpha");
  return texture_location_ >= 0 && alpha_location_ >= 0;
}

void Offscreen_buffer_ogl::discard_buffer(const Device_ptr&)
{
  if (!gl().glDiscardFramebufferEXT)
    return;
  auto* frame_buffer = dynamic_cast<Frame_buffer_OGL*>(this->frame_buffer().get());
  if (!frame_buffer || frame_buffer->framebuffer_gl() == 0)
    return;
  GLint current = 0;
  gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
  gl().glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer->framebuffer_gl());
  const GLenum attachment = GL_COLOR_ATTACHMENT0;
  gl().glDiscardFramebufferEXT(GL_FRAMEBUFFER, 1, &attachment);
  gl().glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(current));
}

} // namespace HAL
} // namespace Wexo_ostrel
