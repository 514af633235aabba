// Area programs in GLSL ES. The texture matrix carries the pattern's turn,
// its scale and the sequence's tile aspect; the pick program samples
// nothing. The normal and halo programs take the vertex alpha through the
// sequence's fade alpha as the point programs do (see there).
#include "graphics_pipeline/low_level_renderer/seq_shaders_area.h"

#include "graphics_pipeline/low_level_renderer/area_sequence.h"

#include "hal/shader_program.h"
#include "hal/vertex_attributes.h"
#include "map_renderer/display_properties.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Prepares the normal, halo and pick programs that draw area sequences and loads their inputs
// before a draw. Each setup method has the back-end class build a vertex and fragment pair, then
// installs the result together with its attribute names. The initialize methods for uniforms store
// locations in a table indexed by program type, and activate_program reads that table, so it must
// be filled before activation. The names in those lists have to match the declarations in the
// sources letter for letter.
const char* const area_normal_vertex_source = R"(precision highp float;
attribute highp vec2 mapcoor;
attribute highp vec2 tex_coord;
attribute lowp vec4 color;
uniform highp mat4 pos_matrix;
uniform highp mat4 tex_matrix;
uniform lowp float opacity;
uniform highp float fade_out;
varying highp vec2 my_tex;
varying lowp vec4 my_color;
void main()
{
  gl_Position = pos_matrix * vec4(mapcoor, 0.0, 1.0);
  my_tex = (tex_matrix * vec4(tex_coord, 0.0, 0.0)).xy + vec2(0.5);
  highp float base = floor(color.a * 255.0 + 0.5);
  highp float a = floor(base * (255.0 - fade_out) / 255.0) * (1.0 / 255.0);
  my_color = vec4(color.rgb, a * opacity);
}
)";
// Scaling rgb by my_color.a first means vertex alpha enters the colour once and the alpha once: a
// white opaque texel under (1, 0, 0, 0.5) comes out as (0.5, 0, 0, 0.5). The varyings must keep
// the names and types of the vertex source, or the pair does not link.
const char* const area_normal_fragment_source = R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform sampler2D sampler2d;
varying highp vec2 my_tex;
varying lowp vec4 my_color;
void main()
{
  vec4 texel = texture2D(sampler2d, my_tex);
  texel.rgb *= my_color.a;
  gl_FragColor = texel * my_color;
}
)";
// No half is added to the texture position, so a tex_coord of (0, 0) samples (0, 0) here but (0.5,
// 0.5) in the normal program. The zero in w keeps any translation in tex_matrix out of both. For
// the alpha, color.a of 128 / 255 with fade_out 127 gives base 128, then 128 * 128 / 255 = 64.25,
// floored to 64. The 0.5 inside the first floor stops a product just under 128 from falling to
// 127.
const char* const area_halo_vertex_source = R"(precision highp float;
attribute highp vec2 mapcoor;
attribute mediump vec2 tex_coord;
attribute lowp vec4 color;
uniform highp mat4 pos_matrix;
uniform highp mat4 tex_matrix;
uniform lowp float opacity;
uniform highp float fade_out;
varying mediump vec2 my_tex;
varying lowp vec4 my_color;
void main()
{
  gl_Position = pos_matrix * vec4(mapcoor, 0.0, 1.0);
  my_tex = (tex_matrix * vec4(tex_coord, 0.0, 0.0)).xy;
  highp float base = floor(color.a * 255.0 + 0.5);
  highp float a = floor(base * (255.0 - fade_out) / 255.0) * (1.0 / 255.0);
  my_color = vec4(color.rgb, a * opacity);
}
)";
// Vertex alpha is not multiplied into rgb here: a white opaque texel under (1, 0, 0, 0.5) stays
// (1, 0, 0, 0.5), unlike in the normal program.
const char* const area_halo_fragment_source = R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform sampler2D sampler2d;
varying mediump vec2 my_tex;
varying lowp vec4 my_color;
void main() { gl_FragColor = texture2D(sampler2d, my_tex) * my_color; }
)";
const char* const area_pick_vertex_source = R"(precision highp float;
attribute highp vec2 mapcoor;
attribute mediump vec4 id;
uniform highp mat4 pos_matrix;
varying mediump vec4 my_id;
void main()
{
  gl_Position = pos_matrix * vec4(mapcoor, 0.0, 1.0);
  my_id = vec4(id.rgb, 1.0);
}
)";
// The id is interpolated like any varying, so it arrives unchanged only where all vertices of a
// primitive carry the same id.
const char* const area_pick_fragment_source = R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
varying mediump vec4 my_id;
void main() { gl_FragColor = my_id; }
)";

namespace {
namespace GA = Graphics_abstraction;
} // namespace

std::shared_ptr<Sequence_shaders> Seq_shaders_area::create()
{
  return std::make_shared<Seq_shaders_area_ogl>(Private_key{});
}

// The halo program is built from the normal program's name.
Seq_shaders_area::Seq_shaders_area(Private_key key)
    : Sequence_shaders(key, "seq_render_area", "seq_render_area", "seq_render_area_pick")
{
}

bool Seq_shaders_area::setup_normal_program(const Device_ptr& device)
{
  return install_program_(device, shader_type_normal,
                          initialize_renderer_shader(device, renderer_name()),
                          {{0, "mapcoor"}, {1, "tex_coord"}, {5, "color"}});
}

// The area halo takes its colour from the vertices, which is why color is bound here; the line and
// point halos use a highlight_color uniform instead.
bool Seq_shaders_area::setup_halo_program(const Device_ptr& device)
{
  return install_program_(device, shader_type_halo, initialize_halo_shader(device, renderer_name()),
                          {{0, "mapcoor"}, {1, "tex_coord"}, {5, "color"}});
}

bool Seq_shaders_area::setup_pick_program(const Device_ptr& device)
{
  return install_program_(device, shader_type_pick, initialize_pick_shader(device, pick_name()),
                          {{0, "mapcoor"}, {6, "id"}});
}

void Seq_shaders_area::activate_program(const Device_ptr& device,
                                        const std::shared_ptr<Display_properties>& display,
                                        const std::shared_ptr<HAL::Texture>& texture,
                                        const std::shared_ptr<Sequence>& sequence, int type)
{
  const Program_ptr& p = program(type);
  // Leaving here touches neither the device nor its state, so whatever program was active before
  // stays active.
  if (!p || !display || !sequence)
    return;
  float pos[16], tex[16];
  display->query_model_view_proj_mat(pos);
  // A sequence of another class makes the cast yield null, and the pattern then gets a tile aspect
  // of 1.0.
  const auto* area = dynamic_cast<const Area_sequence*>(sequence.get());
  display->query_anti_scale_rotate_tex_mat_2d(tex, sequence->orientation(),
                                              sequence->orientation_mode() == 1,
                                              area ? area->tile_aspect() : 1.0f);
  // Activation comes before the uniforms because the GL sets a uniform on the program currently in
  // use.
  p->activate(device);
  const Locations& l = locations_[type];
  p->set_uniform_matrix4f(device, GA::vertex_shader, l.pos_matrix, pos);
  if (type == shader_type_normal || type == shader_type_halo) {
    p->set_uniform_matrix4f(device, GA::vertex_shader, l.tex_matrix, tex);
    p->set_uniform1f(device, GA::vertex_shader, l.opacity, 1.0f);
    // The shader subtracts this from 255 again: a fade alpha of 64 is sent as 191 and used as 64.
    p->set_uniform1f(device, GA::vertex_shader, l.fade,
                     static_cast<float>(255 - sequence->draw_fade_alpha()));
    if (texture)
      p->set_texture(device, GA::fragment_shader, l.sampler, texture, 0);
  }
  attributes(type)->enable_attributes(device, nullptr);
}

Sequence_shaders::Program_ptr
Seq_shaders_area_ogl::initialize_renderer_shader(const Device_ptr& device, const std::string& name)
{
  return build_glsl_(device, area_normal_vertex_source, area_normal_fragment_source, name);
}

Sequence_shaders::Program_ptr Seq_shaders_area_ogl::initialize_halo_shader(const Device_ptr& device,
                                                                           const std::string& name)
{
  return build_glsl_(device, area_halo_vertex_source, area_halo_fragment_source, name);
}

Sequence_shaders::Program_ptr Seq_shaders_area_ogl::initialize_pick_shader(const Device_ptr& device,
                                                                           const std::string& name)
{
  return build_glsl_(device, area_pick_vertex_source, area_pick_fragment_source, name);
}

bool Seq_shaders_area_ogl::initialize_renderer_uniforms(const Device_ptr&,
                                                        const Program_ptr& program)
{
  Locations& l = locations_[shader_type_normal];
  int f[5];
  // The first number of a pair is 0 for a uniform declared in the vertex source and 1 for one in
  // the fragment source. Locations come back in list order, so the list and the assignments below
  // must be changed together.
  const bool ok = find_uniforms_(
      program,
      {{0, "pos_matrix"}, {0, "tex_matrix"}, {0, "opacity"}, {0, "fade_out"}, {1, "sampler2d"}}, f);
  l.pos_matrix = f[0], l.tex_matrix = f[1], l.opacity = f[2], l.fade = f[3], l.sampler = f[4];
  return ok;
}

bool Seq_shaders_area_ogl::initialize_halo_uniforms(const Device_ptr&, const Program_ptr& program)
{
  Locations& l = locations_[shader_type_halo];
  int f[5];
  const bool ok = find_uniforms_(
      program,
      {{0, "pos_matrix"}, {0, "tex_matrix"}, {0, "opacity"}, {0, "fade_out"}, {1, "sampler2d"}}, f);
  l.pos_matrix = f[0], l.tex_matrix = f[1], l.opacity = f[2], l.fade = f[3], l.sampler = f[4];
  return ok;
}

bool Seq_shaders_area_ogl::initialize_pick_uniforms(const Device_ptr&, const Program_ptr& program)
{
  // With a single name the location can go straight into the field; a second name would need an
  // array, as in the other two methods.
  return find_uniforms_(program, {{0, "pos_matrix"}}, &locations_[shader_type_pick].pos_matrix);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
