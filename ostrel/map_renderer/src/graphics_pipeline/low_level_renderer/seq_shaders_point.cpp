// Point and text programs in GLSL ES. The normal program premultiplies the
// texel by the vertex alpha before tinting; the pick program keeps texels
// whose tinted alpha reaches one 256th, so only visible pixels pick. Both
// take the vertex alpha through the sequence's fade alpha in the vertex
// stage (given as 255 minus it, so that a program whose uniform is left
// unset, 0, draws unfaded), in full precision, as the byte
// floor(base * fade / 255) a vertex rewrite would store; the division by
// 255 is a multiplication by its reciprocal, which is how the GL turns a
// colour byte into a float, so the result is the very float the rewritten
// byte would give.
#include "graphics_pipeline/low_level_renderer/seq_shaders_point.h"

#include "graphics_pipeline/low_level_renderer/sequence.h"

#include "hal/shader_program.h"
#include "hal/vertex_attributes.h"
#include "map_renderer/display_properties.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Prepares the normal, halo and pick programs that draw textured quads anchored at map positions
// and loads their inputs before a draw. A setup method has the back-end class build the source
// pair and installs it with the attribute names the pair declares. Uniform locations are looked up
// once per program type and kept in a table, from which activate_program later picks the entry for
// the requested type. Both steps must be done before activation, which then sets matrices, fade,
// highlight colour and texture as the type requires.
const char* const point_normal_vertex_source = R"(precision highp float;
attribute highp vec2 mapcoor;
attribute lowp vec4 color;
attribute mediump vec2 vertex;
attribute mediump vec2 tex_coord;
uniform highp mat4 world_matrix;
uniform highp mat4 matrix_anti_sr;
uniform lowp float opacity;
uniform highp float fade_out;
varying mediump vec2 my_tex;
varying lowp vec4 my_color;
void main()
{
  gl_Position = world_matrix * (vec4(mapcoor, 0.0, 1.0) + matrix_anti_sr * vec4(vertex, 0.0, 0.0));
  my_tex = tex_coord;
  highp float base = floor(color.a * 255.0 + 0.5);
  highp float a = floor(base * (255.0 - fade_out) / 255.0) * (1.0 / 255.0);
  my_color = vec4(color.rgb, a * opacity);
}
)";
// The extra multiplication touches rgb only, so vertex alpha scales colour and alpha once each: a
// texel of (0.8, 0.8, 0.8, 1) under (1, 1, 1, 0.5) gives (0.4, 0.4, 0.4, 0.5). The texel's own
// alpha is not worked into its rgb here.
const char* const point_normal_fragment_source = R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform sampler2D sampler2d;
varying mediump vec2 my_tex;
varying lowp vec4 my_color;
void main()
{
  vec4 texel = texture2D(sampler2d, my_tex);
  texel.rgb *= my_color.a;
  gl_FragColor = texel * my_color;
}
)";
// The halo uses the same quads as the normal program but reads the texture half its height away: a
// tex_coord.t of 0.75 samples 0.25. The texture therefore has to hold the halo image at that
// distance from the normal one. The shift is fixed in the source, whereas the line halo gets its
// shift through a uniform.
const char* const point_halo_vertex_source = R"(precision highp float;
attribute highp vec2 mapcoor;
attribute mediump vec2 vertex;
attribute mediump vec2 tex_coord;
uniform highp mat4 world_matrix;
uniform highp mat4 matrix_anti_sr;
uniform lowp float opacity;
uniform lowp vec4 highlight_color;
varying mediump vec2 my_tex;
varying lowp vec4 my_color;
void main()
{
  gl_Position = world_matrix * (vec4(mapcoor, 0.0, 1.0) + matrix_anti_sr * vec4(vertex, 0.0, 0.0));
  my_tex = vec2(tex_coord.s, tex_coord.t - 0.5);
  my_color = vec4(highlight_color.rgb, highlight_color.a * opacity);
}
)";
// Unlike the normal program, this leaves rgb unscaled by the highlight alpha, which reaches only
// the output's alpha.
const char* const point_halo_fragment_source = R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform sampler2D sampler2d;
varying mediump vec2 my_tex;
varying lowp vec4 my_color;
void main() { gl_FragColor = texture2D(sampler2d, my_tex) * my_color; }
)";
// The color attribute is here only so that its alpha can decide what picks; the colour itself is
// not drawn. The fade steps must stay the same as in the normal program, or a pixel could be drawn
// and not pick, or the reverse. The 0.5 added before the floor rounds color.a back to its byte, so
// 199.99 becomes 200 and not 199. fade_out is highp because it can reach 255, while lowp is only
// guaranteed to hold values between -2 and 2.
const char* const point_pick_vertex_source = R"(precision highp float;
attribute highp vec2 mapcoor;
attribute mediump vec4 color;
attribute mediump vec4 id;
attribute mediump vec2 vertex;
attribute mediump vec2 tex_coord;
uniform highp mat4 world_matrix;
uniform highp mat4 matrix_anti_sr;
uniform highp float fade_out;
varying mediump vec2 my_tex;
varying lowp vec4 my_color;
varying mediump vec4 my_id;
void main()
{
  gl_Position = world_matrix * (vec4(mapcoor, 0.0, 1.0) + matrix_anti_sr * vec4(vertex, 0.0, 0.0));
  my_tex = tex_coord;
  highp float base = floor(color.a * 255.0 + 0.5);
  my_color = vec4(color.rgb, floor(base * (255.0 - fade_out) / 255.0) * (1.0 / 255.0));
  my_id = vec4(id.rgb, 1.0);
}
)";
// The test uses the product of texel and vertex alpha. An opaque texel with a vertex alpha of 2 /
// 255 gives about 0.0078 and picks; a half transparent one with 1 / 255 gives about 0.002 and
// misses. With a fade alpha of 0 the product is 0 everywhere, so a fully faded sequence cannot be
// picked.
const char* const point_pick_fragment_source = R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
uniform sampler2D sampler2d;
varying mediump vec2 my_tex;
varying lowp vec4 my_color;
varying mediump vec4 my_id;
void main()
{
  vec4 seen = texture2D(sampler2d, my_tex) * my_color;
  gl_FragColor = seen.a >= 0.00390625 ? my_id : vec4(0.0);
}
)";

namespace {
namespace GA = Graphics_abstraction;
} // namespace

// make_shared calls the constructor from outside the class, so the constructor must be public; the
// Private_key is what a caller has to supply.
std::shared_ptr<Sequence_shaders> Seq_shaders_point::create()
{
  return std::make_shared<Seq_shaders_point_ogl>(Private_key{});
}

Seq_shaders_point::Seq_shaders_point(Private_key key)
    : Sequence_shaders(key, "seq_render_point", "seq_render_point_halo", "seq_render_point_pick")
{
}

bool Seq_shaders_point::setup_normal_program(const Device_ptr& device)
{
  // The program is built by a virtual call before install_program_ is entered, so installation
  // works on the finished result of the back-end class.
  return install_program_(device, shader_type_normal,
                          initialize_renderer_shader(device, renderer_name()),
                          {{0, "mapcoor"}, {5, "color"}, {2, "vertex"}, {1, "tex_coord"}});
}

bool Seq_shaders_point::setup_halo_program(const Device_ptr& device)
{
  // The color attribute is left out because the halo source takes highlight_color instead.
  return install_program_(device, shader_type_halo, initialize_halo_shader(device, halo_name()),
                          {{0, "mapcoor"}, {2, "vertex"}, {1, "tex_coord"}});
}

bool Seq_shaders_point::setup_pick_program(const Device_ptr& device)
{
  // This is the longest list of the three: the pick source needs color for its visibility test
  // besides the id it writes.
  return install_program_(
      device, shader_type_pick, initialize_pick_shader(device, pick_name()),
      {{0, "mapcoor"}, {5, "color"}, {6, "id"}, {2, "vertex"}, {1, "tex_coord"}});
}

void Seq_shaders_point::activate_program(const Device_ptr& device,
                                         const std::shared_ptr<Display_properties>& display,
                                         const std::shared_ptr<HAL::Texture>& texture,
                                         const std::shared_ptr<Sequence>& sequence, int type)
{
  const Program_ptr& p = program(type);
  // All three are needed below: display gives the matrices, sequence the orientation and fade.
  // Without one of them nothing on the device changes.
  if (!p || !display || !sequence)
    return;
  float world[16], anti_sr[16];
  display->query_model_view_proj_mat(world);
  // This matrix acts on the corner offsets alone, not on the anchor, so a symbol turns and scales
  // about its map position.
  display->query_anti_scale_rotate_mat(anti_sr, sequence->orientation(),
                                       sequence->orientation_mode() == 1, 1.0f);
  // The GL applies uniforms to the program in use, so this has to precede the set_uniform calls.
  p->activate(device);
  const Locations& l = locations_[type];
  p->set_uniform_matrix4f(device, GA::vertex_shader, l.world_matrix, world);
  p->set_uniform_matrix4f(device, GA::vertex_shader, l.matrix_anti_sr, anti_sr);
  if (type == shader_type_normal || type == shader_type_halo)
    p->set_uniform1f(device, GA::vertex_shader, l.opacity, 1.0f);
  // The pick program needs the fade too, since its alpha test must see what the normal program
  // draws; the halo source has no fade_out. A fade alpha of 128 is sent as 127, and a vertex alpha
  // byte of 255 then becomes 128.
  if (type == shader_type_normal || type == shader_type_pick)
    p->set_uniform1f(device, GA::vertex_shader, l.fade,
                     static_cast<float>(255 - sequence->draw_fade_alpha()));
  // The halo's alpha is the highlight colour's own alpha times the opacity of 1.0 set above, so
  // c[3] alone decides how strong it is.
  if (type == shader_type_halo) {
    float c[4];
    highlight_color_(c);
    p->set_uniform4f(device, GA::vertex_shader, l.highlight_color, c[0], c[1], c[2], c[3]);
  }
  // Without a texture the sampler keeps its earlier binding, while the matrices and colours above
  // are set all the same.
  if (texture)
    p->set_texture(device, GA::fragment_shader, l.sampler, texture, 0);
  attributes(type)->enable_attributes(device, nullptr);
}

Sequence_shaders::Program_ptr
Seq_shaders_point_ogl::initialize_renderer_shader(const Device_ptr& device, const std::string& name)
{
  return build_glsl_(device, point_normal_vertex_source, point_normal_fragment_source, name);
}

Sequence_shaders::Program_ptr
Seq_shaders_point_ogl::initialize_halo_shader(const Device_ptr& device, const std::string& name)
{
  return build_glsl_(device, point_halo_vertex_source, point_halo_fragment_source, name);
}

Sequence_shaders::Program_ptr
Seq_shaders_point_ogl::initialize_pick_shader(const Device_ptr& device, const std::string& name)
{
  return build_glsl_(device, point_pick_vertex_source, point_pick_fragment_source, name);
}

bool Seq_shaders_point_ogl::initialize_renderer_uniforms(const Device_ptr&,
                                                         const Program_ptr& program)
{
  Locations& l = locations_[shader_type_normal];
  int found[5];
  // The array is filled in the order of the list, with 0 for uniforms of the vertex source and 1
  // for those of the fragment source. The indices below depend on that order, so a name added
  // before the sampler moves the sampler's index.
  const bool ok = find_uniforms_(program,
                                 {{0, "world_matrix"},
                                  {0, "matrix_anti_sr"},
                                  {0, "opacity"},
                                  {0, "fade_out"},
                                  {1, "sampler2d"}},
                                 found);
  l.world_matrix = found[0], l.matrix_anti_sr = found[1], l.opacity = found[2], l.fade = found[3],
  l.sampler = found[4];
  return ok;
}

bool Seq_shaders_point_ogl::initialize_halo_uniforms(const Device_ptr&, const Program_ptr& program)
{
  Locations& l = locations_[shader_type_halo];
  int found[5];
  // Slot 3 is highlight_color here and fade_out in the normal program; the fade field of the halo
  // entry is not assigned.
  const bool ok = find_uniforms_(program,
                                 {{0, "world_matrix"},
                                  {0, "matrix_anti_sr"},
                                  {0, "opacity"},
                                  {0, "highlight_color"},
                                  {1, "sampler2d"}},
                                 found);
  l.world_matrix = found[0], l.matrix_anti_sr = found[1], l.opacity = found[2],
  l.highlight_color = found[3], l.sampler = found[4];
  return ok;
}

bool Seq_shaders_point_ogl::initialize_pick_uniforms(const Device_ptr&, const Program_ptr& program)
{
  Locations& l = locations_[shader_type_pick];
  int found[4];
  // Without an opacity uniform, fade_out moves up to slot 2 and the sampler to slot 3, so the
  // index pattern of the normal program does not fit here.
  const bool ok = find_uniforms_(
      program, {{0, "world_matrix"}, {0, "matrix_anti_sr"}, {0, "fade_out"}, {1, "sampler2d"}},
      found);
  l.world_matrix = found[0], l.matrix_anti_sr = found[1], l.fade = found[2], l.sampler = found[3];
  return ok;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
