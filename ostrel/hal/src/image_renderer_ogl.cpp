// GLSL ES sources of the image renderer: map coordinates through the view
// matrix, and the premultiplied texel turned into straight colour against
// a floor of one step of alpha.
#include "hal/image_renderer_ogl.h"

#include "hal/gl_support.h"
#include "hal/shader_program.h"

namespace Wexo_ostrel {
namespace HAL {

// Supplies the OpenGL ES shader pair for drawing images and looks up the three uniforms the base
// class sets on each draw. The base class's set-up calls initialize_shader first and passes the
// resulting program to initialize_uniforms; a failure in either makes it give up.
const char* const image_renderer_vertex_source = R"(precision highp float;
attribute highp vec2 map_coord;
attribute lowp vec2 tex_coord;
uniform highp mat4 model_view_matrix;
varying lowp vec2 v_tex_coord;
void main() {
  gl_Position = model_view_matrix * vec4(map_coord.x, map_coord.y, 0.0, 1.0);
  v_tex_coord = tex_coord;
}
)";

// The division undoes premultiplication: a texel with red 0.25 and alpha 0.5 gets k = 2 and red
// 0.5. The floor of 1/256 keeps k finite at alpha 0, where a premultiplied colour of 0 stays 0.
// Opacity scales alpha alone, since blending applies it to the colour afterwards.
const char* const image_renderer_fragment_source =
    R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform sampler2D sampler_2d;
uniform lowp float alpha;
varying lowp vec2 v_tex_coord;
void main() {
  vec4 c = texture2D(sampler_2d, v_tex_coord);
  float k = 1.0 / clamp(c.a, 0.00390625, 1.0);
  gl_FragColor = vec4(c.r * k, c.g * k, c.b * k, c.a * alpha);
}
)";

namespace {

namespace GA = Graphics_abstraction;

} // namespace

std::shared_ptr<Shader_program> Image_renderer_ogl::initialize_shader(const Device_ptr& device)
{
  if (!is_glsl_supported())
    return nullptr;
  return Shader_program::create(device, image_renderer_vertex_source,
                                image_renderer_fragment_source, "image_renderer");
}

// A location of -1 means the program has no such active uniform. One missing uniform fails the
// whole set-up, so the names here must match the shader sources exactly.
bool Image_renderer_ogl::initialize_uniforms(const Device_ptr&,
                                             const std::shared_ptr<Shader_program>& program)
{
  if (!program)
    return false;
  matrix_location_ =
      program->get_uniform_parameter_location(GA::vertex_shader, "model_view_matrix");
  if (matrix_location_ == -1)
    return false;
  sampler_location_ = program->get_uniform_parameter_location(GA::fragment_shader, "sampler_2d");
  if (sampler_location_ == -1)
    return false;
  alpha_location_ = program->get_uniform_parameter_location(GA::fragment_shader, "alpha");
  return alpha_location_ != -1;
}

} // namespace HAL
} // namespace Wexo_ostrel
