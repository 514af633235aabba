// GLSL ES sources of the textured quad. Both programs place the unit square
// with position_info (centre x, centre y, width, height) and the view
// matrix, and turn the premultiplied texel into straight colour against a
// floor of one step of alpha. The advanced one then maps each channel
// through its own table of the lookup: red through table 0 (the lookup's
// red), green through 1, blue through 2.
#include "hal/tex_quad_shader_program_ogl.h"

#include "hal/gl_support.h"
#include "hal/shader_program.h"

namespace Wexo_ostrel {
namespace HAL {

const char* const tex_quad_vertex_source = R"(precision highp float;
attribute highp vec2 map_coord;
attribute lowp vec2 tex_coord;
uniform highp mat4 model_view_matrix;
uniform highp vec4 position_info;
varying lowp vec2 v_texCoord;
void main() {
  vec2 p = vec2(position_info.x + map_coord.x * position_info.z,
                position_info.y + map_coord.y * position_info.w);
  gl_Position = model_view_matrix * vec4(p, 0.0, 1.0);
  v_texCoord = tex_coord;
}
)";

const char* const tex_quad_simple_fragment_source =
    R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform lowp float alpha;
uniform sampler2D sampler2d;
varying lowp vec2 v_texCoord;
void main() {
  vec4 c = texture2D(sampler2d, v_texCoord);
  float k = 1.0 / clamp(c.a, 0.00390625, 1.0);
  gl_FragColor = vec4(c.r * k, c.g * k, c.b * k, c.a * alpha);
}
)";

const char* const tex_quad_advanced_fragment_source =
    R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform lowp float alpha;
uniform sampler2D sampler2d;
uniform sampler2D sampler_effects_lookup;
varying lowp vec2 v_texCoord;
void main() {
  highp vec4 c = texture2D(sampler2d, v_texCoord);
  float k = 1.0 / clamp(c.a, 0.00390625, 1.0);
  float red = texture2D(sampler_effects_lookup, vec2(c.r * k, 0.5)).r;
  float green = texture2D(sampler_effects_lookup, vec2(c.g * k, 0.5)).g;
  float blue = texture2D(sampler_effects_lookup, vec2(c.b * k, 0.5)).b;
  gl_FragColor = vec4(red, green, blue, c.a * alpha);
}
)";

namespace {

namespace GA = Graphics_abstraction;

std::shared_ptr<Shader_program> make_program(const std::shared_ptr<Device>& device,
                                             const char* fragment_source, const std::string& name)
{
  // Without GLSL only the ARB assembly programs would do, and this build
  // has no context that runs them.
  if (!is_glsl_supported())
    return nullptr;
  return Shader_program::create(device, tex_quad_vertex_source, fragment_source, name.c_str());
}

} // namespace

std::shared_ptr<Shader_program>
Tex_quad_shader_program_ogl::initialize_simple_shader(const Device_ptr& device,
                                                      const std::string& name)
{
  return make_program(device, tex_quad_simple_fragment_source, name);
}

std::shared_ptr<Shader_program>
Tex_quad_shader_program_ogl::initialize_advanced_shader(const Device_ptr& device,
                                                        const std::string& name)
{
  return make_program(device, tex_quad_advanced_fragment_source, name);
}

namespace {

// Looks the four shared uniforms up in order; false at the first missing.
bool look_up(Shader_program& program, std::int32_t& matrix, std::int32_t& position,
             std::int32_t& alpha, std::int32_t& sampler)
{
  matrix = program.get_uniform_parameter_location(GA::vertex_shader, "model_view_matrix");
  if (matrix == -1)
    return false;
  position = program.get_uniform_parameter_location(GA::vertex_shader, "position_info");
  if (position == -1)
    return false;
  alpha = program.get_uniform_parameter_location(GA::fragment_shader, "alpha");
  if (alpha == -1)
    return false;
  sampler = program.get_uniform_parameter_location(GA::fragment_shader, "sampler2d");
  return sampler != -1;
}

} // namespace

bool Tex_quad_shader_program_ogl::initialize_simple_shader_uniforms(
    const Device_ptr&, const std::shared_ptr<Shader_program>& program)
{
  if (!program)
    return false;
  auto& l = simple_locations_;
  return look_up(*program, l.model_view_matrix, l.position_info, l.alpha, l.sampler2d);
}

bool Tex_quad_shader_program_ogl::initialize_advanced_shader_uniforms(
    const Device_ptr&, const std::shared_ptr<Shader_program>& program)
{
  if (!program)
    return false;
  auto& l = advanced_locations_;
  if (!look_up(*program, l.model_view_matrix, l.position_info, l.alpha, l.sampler2d))
    return false;
  lookup_location_ =
      program->get_uniform_parameter_location(GA::fragment_shader, "sampler_effects_lookup");
  return lookup_location_ != -1;
}

} // namespace HAL
} // namespace Wexo_ostrel
