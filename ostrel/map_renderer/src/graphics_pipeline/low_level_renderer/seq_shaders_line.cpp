// Line programs in GLSL ES. Alpha steps: the normal program clears texels
// below 0.005882 (1.5 / 255) before premultiplying, the pick program keeps
// texels of at least one 256th. The normal program takes the vertex alpha
// through the sequence's fade alpha as the point programs do (see there).
#include "graphics_pipeline/low_level_renderer/seq_shaders_line.h"

#include "graphics_pipeline/low_level_renderer/sequence.h"

#include "hal/shader_program.h"
#include "hal/vertex_attributes.h"
#include "map_renderer/display_properties.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Prepares the normal, halo and pick programs that draw textured line strokes and loads their
// inputs before a draw. The setup methods obtain a built program from the back-end class and
// install it with its attribute names, while the initialize methods for uniforms fill a table of
// locations indexed by program type. For one draw, activate_program queries three matrices from
// the display, makes the program current, sets the uniforms that program declares and finally
// enables its attributes. It relies on both the installed program and its table entry being there
// already.
const char* const line_normal_vertex_source = R"(precision highp float;
attribute highp vec2 coord;
attribute highp vec2 vertex;
attribute highp vec2 tex_coord;
attribute lowp vec4 color;
uniform highp mat4 pos_matrix;
uniform highp mat4 o_matrix;
uniform highp mat4 tex_matrix;
uniform lowp vec2 opacityXoffsetY;
uniform highp float fade_out;
varying highp vec2 my_tex;
varying lowp vec4 my_color;
void main()
{
  gl_Position = pos_matrix * (vec4(coord, 0.0, 1.0) + o_matrix * vec4(vertex, 0.0, 0.0));
  my_tex = (tex_matrix * vec4(tex_coord, 0.0, 1.0)).xy;
  highp float base = floor(color.a * 255.0 + 0.5);
  highp float a = floor(base * (255.0 - fade_out) / 255.0) * (1.0 / 255.0);
  my_color = vec4(color.rgb, a * opacityXoffsetY.x);
}
)";
// With 8-bit alpha the threshold clears the steps 0 and 1 and keeps 2 and up, since 1 / 255 is
// about 0.0039 and 2 / 255 about 0.0078. A cleared texel has zero alpha as well as zero colour, so
// it adds nothing of its own to the output. The test looks at the texture alone, before vertex
// alpha or fade come in.
const char* const line_normal_fragment_source = R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform sampler2D sampler2d;
varying highp vec2 my_tex;
varying lowp vec4 my_color;
void main()
{
  vec4 texel = texture2D(sampler2d, my_tex);
  if (texel.a < 0.005882)
    texel = vec4(0.0);
  texel.rgb *= my_color.a;
  gl_FragColor = texel * my_color;
}
)";
// The side offset has w = 0, so a translation in o_matrix cannot move it, and the sum keeps w = 1
// from coord. It is added before pos_matrix is applied, which is why o_matrix has to undo the
// map's scale and turn beforehand. The colour comes wholly from highlight_color; there is neither
// a color attribute nor a fade_out uniform, so the sequence's fade alpha does not change a halo.
const char* const line_halo_vertex_source = R"(precision highp float;
attribute highp vec2 coord;
attribute mediump vec2 vertex;
attribute mediump vec2 tex_coord;
uniform highp mat4 pos_matrix;
uniform highp mat4 o_matrix;
uniform highp mat4 tex_matrix;
uniform lowp vec2 opacityXoffsetY;
uniform lowp vec4 highlight_color;
varying mediump vec2 my_tex;
varying lowp vec4 my_color;
void main()
{
  gl_Position = pos_matrix * (vec4(coord, 0.0, 1.0) + o_matrix * vec4(vertex, 0.0, 0.0));
  my_tex = (tex_matrix * vec4(tex_coord, 0.0, 1.0)).xy;
  my_tex.t -= opacityXoffsetY.y;
  my_color = vec4(highlight_color.rgb, highlight_color.a * opacityXoffsetY.x);
}
)";
const char* const line_halo_fragment_source = R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform sampler2D sampler2d;
varying mediump vec2 my_tex;
varying lowp vec4 my_color;
void main() { gl_FragColor = texture2D(sampler2d, my_tex) * my_color; }
)";
// Only the id's rgb is passed on; alpha is set to 1.0 so that a hit differs from the vec4(0.0)
// written for a miss.
const char* const line_pick_vertex_source = R"(precision highp float;
attribute highp vec2 coord;
attribute mediump vec2 vertex;
attribute mediump vec4 id;
attribute mediump vec2 tex_coord;
uniform highp mat4 pos_matrix;
uniform highp mat4 o_matrix;
uniform highp mat4 tex_matrix;
varying mediump vec2 my_tex;
varying mediump vec4 my_id;
void main()
{
  gl_Position = pos_matrix * (vec4(coord, 0.0, 1.0) + o_matrix * vec4(vertex, 0.0, 0.0));
  my_tex = (tex_matrix * vec4(tex_coord, 0.0, 1.0)).xy;
  my_id = vec4(id.rgb, 1.0);
}
)";
// 0.00390625 is 1 / 256, just under the byte step 1 / 255, so in an 8-bit texture an alpha of 1
// already picks and only 0 misses. Vertex colour and fade play no part, unlike in the point pick
// program.
const char* const line_pick_fragment_source = R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform sampler2D sampler2d;
varying mediump vec2 my_tex;
varying mediump vec4 my_id;
void main() { gl_FragColor = texture2D(sampler2d, my_tex).a >= 0.00390625 ? my_id : vec4(0.0); }
)";

namespace {
namespace GA = Graphics_abstraction;
} // namespace

// Builds the back-end subclass, since that is the one that overrides the shader and uniform
// methods, and hands it out as the base type.
std::shared_ptr<Sequence_shaders> Seq_shaders_line::create()
{
  return std::make_shared<Seq_shaders_line_ogl>(Private_key{});
}

Seq_shaders_line::Seq_shaders_line(Private_key key)
    : Sequence_shaders(key, "seq_render_line", "seq_render_line_halo", "seq_render_line_pick")
{
}

bool Seq_shaders_line::setup_normal_program(const Device_ptr& device)
{
  // The numbers are not list positions: vertex has 2 yet stands before tex_coord with 1. Each name
  // keeps the same number in all three line programs, so one numbering of the vertex data serves
  // them all.
  return install_program_(device, shader_type_normal,
                          initialize_renderer_shader(device, renderer_name()),
                          {{0, "coord"}, {2, "vertex"}, {1, "tex_coord"}, {5, "color"}});
}

bool Seq_shaders_line::setup_halo_program(const Device_ptr& device)
{
  // There is no color entry because the halo source declares no such attribute; its colour is set
  // as a uniform in activate_program.
  return install_program_(device, shader_type_halo, initialize_halo_shader(device, halo_name()),
                          {{0, "coord"}, {2, "vertex"}, {1, "tex_coord"}});
}

bool Seq_shaders_line::setup_pick_program(const Device_ptr& device)
{
  return install_program_(device, shader_type_pick, initialize_pick_shader(device, pick_name()),
                          {{0, "coord"}, {2, "vertex"}, {6, "id"}, {1, "tex_coord"}});
}

void Seq_shaders_line::activate_program(const Device_ptr& device,
                                        const std::shared_ptr<Display_properties>& display,
                                        const std::shared_ptr<HAL::Texture>& texture,
                                        const std::shared_ptr<Sequence>& sequence, int type)
{
  const Program_ptr& p = program(type);
  // The checks come before the first use of display and sequence, and a failed one leaves the
  // active program and its uniforms as they were.
  if (!p || !display || !sequence)
    return;
  float pos[16], o[16], tex[16];
  display->query_model_view_proj_mat(pos);
  display->query_anti_scale_rotate_mat(o, sequence->orientation(),
                                       sequence->orientation_mode() == 1, 1.0f);
  // The texture matrix takes no orientation, unlike the offset matrix above: the texture runs
  // along the line and turns with it.
  display->query_anti_scale_rotate_tex_mat_1d(tex);
  p->activate(device);
  // The three types fill different fields of their entry, and a field without a matching uniform
  // keeps its default of -1. The type tests below follow the same split, so a new uniform needs
  // its name in the list, its field and its test.
  const Locations& l = locations_[type];
  p->set_uniform_matrix4f(device, GA::vertex_shader, l.pos_matrix, pos);
  p->set_uniform_matrix4f(device, GA::vertex_shader, l.o_matrix, o);
  p->set_uniform_matrix4f(device, GA::vertex_shader, l.tex_matrix, tex);
  // Both programs declare the pair, x for opacity and y for the texture shift, but only the halo
  // source reads y. The pick program has no such uniform.
  if (type == shader_type_normal || type == shader_type_halo)
    p->set_uniform2f(device, GA::vertex_shader, l.opacity_offset, 1.0f, halo_texture_offset);
  // Full fade alpha, 255, is sent as 0. With 64 the uniform is 191, and a vertex alpha byte of 200
  // becomes floor(200 * 64 / 255) = 50.
  if (type == shader_type_normal)
    p->set_uniform1f(device, GA::vertex_shader, l.fade,
                     static_cast<float>(255 - sequence->draw_fade_alpha()));
  if (type == shader_type_halo) {
    float c[4];
    highlight_color_(c);
    p->set_uniform4f(device, GA::vertex_shader, l.highlight_color, c[0], c[1], c[2], c[3]);
  }
  // All three line programs sample the texture, the pick one for its alpha test, so there is no
  // type test here. A null texture leaves the sampler binding untouched.
  if (texture)
    p->set_texture(device, GA::fragment_shader, l.sampler, texture, 0);
  attributes(type)->enable_attributes(device, nullptr);
}

Sequence_shaders::Program_ptr
Seq_shaders_line_ogl::initialize_renderer_shader(const Device_ptr& device, const std::string& name)
{
  return build_glsl_(device, line_normal_vertex_source, line_normal_fragment_source, name);
}

Sequence_shaders::Program_ptr Seq_shaders_line_ogl::initialize_halo_shader(const Device_ptr& device,
                                                                           const std::string& name)
{
  return build_glsl_(device, line_halo_vertex_source, line_halo_fragment_source, name);
}

Sequence_shaders::Program_ptr Seq_shaders_line_ogl::initialize_pick_shader(const Device_ptr& device,
                                                                           const std::string& name)
{
  return build_glsl_(device, line_pick_vertex_source, line_pick_fragment_source, name);
}

bool Seq_shaders_line_ogl::initialize_renderer_uniforms(const Device_ptr&,
                                                        const Program_ptr& program)
{
  Locations& l = locations_[shader_type_normal];
  int f[6];
  // Results land in f in the order of this list, and 0 or 1 tells whether the uniform sits in the
  // vertex or the fragment source. Inserting a name in the middle shifts every index after it, and
  // f must grow with the list.
  const bool ok = find_uniforms_(program,
                                 {{0, "pos_matrix"},
                                  {0, "o_matrix"},
                                  {0, "tex_matrix"},
                                  {0, "opacityXoffsetY"},
                                  {0, "fade_out"},
                                  {1, "sampler2d"}},
                                 f);
  l.pos_matrix = f[0], l.o_matrix = f[1], l.tex_matrix = f[2], l.opacity_offset = f[3],
  l.fade = f[4], l.sampler = f[5];
  return ok;
}

bool Seq_shaders_line_ogl::initialize_halo_uniforms(const Device_ptr&, const Program_ptr& program)
{
  Locations& l = locations_[shader_type_halo];
  int f[6];
  // Slot 4 holds highlight_color here but fade_out in the normal program, so the assignments of
  // the two methods are not interchangeable.
  const bool ok = find_uniforms_(program,
                                 {{0, "pos_matrix"},
                                  {0, "o_matrix"},
                                  {0, "tex_matrix"},
                                  {0, "opacityXoffsetY"},
                                  {0, "highlight_color"},
                                  {1, "sampler2d"}},
                                 f);
  l.pos_matrix = f[0], l.o_matrix = f[1], l.tex_matrix = f[2], l.opacity_offset = f[3],
  l.highlight_color = f[4], l.sampler = f[5];
  return ok;
}

bool Seq_shaders_line_ogl::initialize_pick_uniforms(const Device_ptr&, const Program_ptr& program)
{
  Locations& l = locations_[shader_type_pick];
  int f[4];
  // The sampler moves up to slot 3, as the pick program has no opacity, fade or highlight uniform
  // before it.
  const bool ok = find_uniforms_(
      program, {{0, "pos_matrix"}, {0, "o_matrix"}, {0, "tex_matrix"}, {1, "sampler2d"}}, f);
  l.pos_matrix = f[0], l.o_matrix = f[1], l.tex_matrix = f[2], l.sampler = f[3];
  return ok;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
