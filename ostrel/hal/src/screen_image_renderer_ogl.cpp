// GLSL ES sources of the screen image renderer: the unit square placed
// directly in normalised device coordinates, and the premultiplied texel
// turned into straight colour (against a floor of one step of alpha), as
// the textured quads do, since the blend applies source alpha once more.
#include "hal/screen_image_renderer_ogl.h"

#include "hal/gl_support.h"
#include "hal/shader_program.h"

namespace Wexo_ostrel {
namespace HAL {

const char* const screen_image_renderer_vertex_source = R"(precision highp float;
attribute highp vec2 screen_coord;
attribute lowp vec2 tex_coord;
uniform highp vec4 position_info;
varying lowp vec2 v_tex_coord;
void main() {
  gl_Position = vec4(position_info.x + screen_coord.x * position_info.z,
                     position_info.y + screen_coord.y * position_info.w, 0.0, 1.0);
  v_tex_coord = tex_coord;
}
)";

const char* const screen_image_renderer_fragment_source =
    R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform lowp float alpha;
uniform sampler2D sampler2d;
varying lowp vec2 v_tex_coord;
void main() {
  vec4 c = texture2D(sampler2d, v_tex_coord);
  float k = 1.0 / clamp(c.a, 0.00390625, 1.0);
  gl_FragColor = vec4(c.rgb * k, c.a * alpha);
}
)";

namespace {

namespace GA = Graphics_abstraction;

} // namespace

std::shared_ptr<Shader_program>
Screen_image_renderer_ogl::initialize_shader(const Device_ptr& device, const std::string& name)
{
  if (!is_glsl_supported())
    return nullptr;
  return Shader_program::create(device, screen_image_renderer_vertex_source,
                                screen_image_renderer_fragment_source, name.c_str());
}

bool Screen_image_renderer_ogl::initialize_uniforms(const Device_ptr&,
                                                    const std::shared_ptr<Shader_program>& program)
{
  if (!program)
    return false;
  position_info_location_ =
      program->get_uniform_parameter_location(GA::vertex_shader, "position_info");
  if (position_info_location_ == -1)
    return false;
  alpha_location_ = program->get_uniform_parameter_location(GA::fragment_shader, "alpha");
  if (alpha_location_ == -1)
    return false;
  sampler_location_ = program->get_uniform_parameter_location(GA::fragment_shader, "sampler2d");
  return sampler_location_ != -1;
}

} // namespace HAL
} // namespace Wexo_ostrel
