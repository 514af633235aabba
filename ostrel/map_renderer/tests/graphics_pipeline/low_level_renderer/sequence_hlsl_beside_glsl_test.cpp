// The Direct3D forms of the sequence programs, drawn from their HLSL texts'
// GLSL ES forms (tests/data/hlsl_glsl_es, kept equal to the texts by
// tools/shaders/check_hlsl.sh) on llvmpipe beside the map core's GLSL
// programs for the same vertices, uniforms and texture, and against the
// values the programs must give: the halo's texture offset, the opacity,
// the fade group's alpha and the pick identifier.
#include "graphics_pipeline/low_level_renderer/seq_shaders_area.h"
#include "graphics_pipeline/low_level_renderer/seq_shaders_line.h"
#include "graphics_pipeline/low_level_renderer/seq_shaders_point.h"

#include "../../gl_host.h"
#include "test_data_dir.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Rgba = std::array<int, 4>;

std::string read_text(const std::string& name)
{
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/hlsl_glsl_es/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Two opaque texels one above the other: t below 0.5 samples the first.
GLuint make_two_row_texture()
{
  const unsigned char texels[] = {200, 100, 50, 255, 20, 40, 60, 255};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

// What one draw of a sequence program takes: a quad over the whole target
// at zero pixel offset, the same texture coordinate, colour (white) and
// identifier at every vertex, identity matrices.
struct Sequence_draw {
  float t;                 // the texture's second coordinate
  float opacity, offset_y; // offset_y: the line halo's texture offset
  std::array<float, 4> highlight;
  std::array<float, 4> id;
  float alpha = 1;    // the vertex colour's alpha
  float fade_out = 0; // 255 minus the fade group's alpha byte
};

// The attribute names of a program; the GLSL ES forms of the HLSL texts
// name every input after its HLSL parameter.
struct Names {
  const char *coord, *tex_coord, *offset, *color, *id, *sampler;
};
const Names hlsl_names{"v_coord", "v_tex_coord", "v_offset",
                       "v_color", "v_id",        "SPIRV_Cross_Combinedsampler2dpoint_sample"};
const Names line_names{"coord", "tex_coord", "vertex", "color", "id", "sampler2d"};
const Names point_and_area_names{"mapcoor", "tex_coord", "vertex", "color", "id", "sampler2d"};

void set_constant_attribute(GLuint program, const char* name, const std::array<float, 4>& v)
{
  const GLint location = glGetAttribLocation(program, name);
  if (location >= 0)
    glVertexAttrib4f(GLuint(location), v[0], v[1], v[2], v[3]);
}

// Draws with the program and reads the pixel at the target's centre.
// `uniforms` writes the program's own uniforms.
template <class Uniforms>
Rgba draw(const std::string& vertex, const std::string& fragment, const Names& names,
          GLuint texture, const Sequence_draw& d, Uniforms uniforms)
{
  const GLuint program = glCreateProgram();
  const GLuint vs = map_renderer_test::compile_shader(GL_VERTEX_SHADER, vertex);
  const GLuint fs = map_renderer_test::compile_shader(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  EXPECT_TRUE(linked);
  glUseProgram(program);
  static const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  const GLint coord = glGetAttribLocation(program, names.coord);
  EXPECT_GE(coord, 0) << names.coord;
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(GLuint(coord));
  glVertexAttribPointer(GLuint(coord), 2, GL_FLOAT, GL_FALSE, 0, corners);
  set_constant_attribute(program, names.tex_coord, {0.5f, d.t, 0, 1});
  set_constant_attribute(program, names.offset, {0, 0, 0, 0});
  set_constant_attribute(program, names.color, {1, 1, 1, d.alpha});
  set_constant_attribute(program, names.id, d.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(glGetUniformLocation(program, names.sampler), 0);
  uniforms(program);
  glDisable(GL_BLEND);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  unsigned char p[4] = {};
  glReadPixels(map_renderer_test::gl_host_width / 2, map_renderer_test::gl_host_height / 2, 1, 1,
               GL_RGBA, GL_UNSIGNED_BYTE, p);
  glDisableVertexAttribArray(GLuint(coord));
  glUseProgram(0);
  glDeleteProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  return {p[0], p[1], p[2], p[3]};
}

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The HLSL texts' one constant block, flattened to vec4s: the program's
// matrices (all identities here), then its other members.
void set_hlsl_constants(GLuint program, int matrices, const std::vector<float>& members)
{
  std::vector<float> block;
  for (int m = 0; m < matrices; ++m)
    block.insert(block.end(), identity, identity + 16);
  block.insert(block.end(), members.begin(), members.end());
  block.resize((block.size() + 3) / 4 * 4);
  const GLint location = glGetUniformLocation(program, "constants");
  EXPECT_GE(location, 0);
  glUniform4fv(location, GLsizei(block.size() / 4), block.data());
}

// Every uniform any of the GLSL sequence programs declares; those a
// program lacks have no location, and writes to it do nothing.
void set_glsl_uniforms(GLuint program, const Sequence_draw& d)
{
  for (const char* name :
       {"pos_matrix", "o_matrix", "tex_matrix", "world_matrix", "matrix_anti_sr"})
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, identity);
  glUniform2f(glGetUniformLocation(program, "opacityXoffsetY"), d.opacity, d.offset_y);
  glUniform1f(glGetUniformLocation(program, "opacity"), d.opacity);
  glUniform1f(glGetUniformLocation(program, "fade_out"), d.fade_out);
  glUniform4f(glGetUniformLocation(program, "highlight_color"), d.highlight[0], d.highlight[1],
              d.highlight[2], d.highlight[3]);
}

struct Sequence_case {
  const char* what;
  const char* hlsl; // the GLSL ES forms' base name
  int matrices;     // in the HLSL constant block, before `members`
  std::vector<float> members;
  const char* glsl_vertex;
  const char* glsl_fragment;
  const Names& glsl_names;
  Sequence_draw d;
  Rgba expected;
  bool beside_glsl = true; // false where the programs differ by design
};

class Sequence_hlsl_beside_glsl : public ::testing::Test {
protected:
  void SetUp() override
  {
    std::string why_not;
    device_ = map_renderer_test::bind_gl_host(why_not);
    if (!device_)
      GTEST_SKIP() << "no OpenGL ES context: " << why_not;
    texture_ = make_two_row_texture();
  }
  void TearDown() override
  {
    if (texture_)
      glDeleteTextures(1, &texture_);
  }

  void expect_cases(const std::vector<Sequence_case>& cases) const
  {
    for (const Sequence_case& c : cases) {
      const std::string base = c.hlsl;
      const Rgba hlsl =
          draw(read_text(base + ".vs.glsl"), read_text(base + ".ps.glsl"), hlsl_names, texture_,
               c.d, [&](GLuint p) { set_hlsl_constants(p, c.matrices, c.members); });
      const Rgba glsl = draw(c.glsl_vertex, c.glsl_fragment, c.glsl_names, texture_, c.d,
                             [&](GLuint p) { set_glsl_uniforms(p, c.d); });
      for (int i = 0; i < 4; ++i) {
        if (c.beside_glsl) {
          EXPECT_NEAR(hlsl[i], glsl[i], 1) << c.what << ": beside GLSL, channel " << i;
        }
        EXPECT_NEAR(hlsl[i], c.expected[i], 1) << c.what << ": value, channel " << i;
      }
    }
  }

  std::shared_ptr<Wexo_ostrel::HAL::Device> device_;
  GLuint texture_ = 0;
};

const std::array<float, 4> no_id{0, 0, 0, 0};
const std::array<float, 4> an_id{0.2f, 0.4f, 0.6f, 0.1f};
const std::array<float, 4> orange{1, 0.5f, 0.25f, 1};
const Rgba first_texel{200, 100, 50, 255}, second_texel{20, 40, 60, 255};
const Rgba first_in_orange{200, 50, 12, 255}, picked{51, 102, 153, 255};

TEST_F(Sequence_hlsl_beside_glsl, line_programs_draw_as_the_glsl_programs)
{
  expect_cases({
      // Halo style 1 moves the sampling 0.5 down the texture: from the
      // second texel to the first.
      {"halo, style 1",
       "seq_render_line_halo",
       3,
       {1, 0.5f, 0.25f, 1, 1, 0.5f},
       mr::line_halo_vertex_source,
       mr::line_halo_fragment_source,
       line_names,
       {0.75f, 1, 0.5f, orange, no_id},
       first_in_orange},
      {"halo, other styles",
       "seq_render_line_halo",
       3,
       {1, 0.5f, 0.25f, 1, 1, 0},
       mr::line_halo_vertex_source,
       mr::line_halo_fragment_source,
       line_names,
       {0.75f, 1, 0, orange, no_id},
       {20, 20, 15, 255}},
      {"normal",
       "seq_render_line",
       3,
       {1, 0},
       mr::line_normal_vertex_source,
       mr::line_normal_fragment_source,
       line_names,
       {0.25f, 1, 0, orange, no_id},
       first_texel},
      // The Direct3D renderer premultiplies by the texel's alpha, the
      // OpenGL one by the faded vertex alpha: below full opacity they part.
      {"normal at opacity 0.8",
       "seq_render_line",
       3,
       {0.8f, 0},
       mr::line_normal_vertex_source,
       mr::line_normal_fragment_source,
       line_names,
       {0.25f, 0.8f, 0, orange, no_id},
       {200, 100, 50, 204},
       false},
      // The pick writes the identifier with alpha 1 where the stroke shows.
      {"pick",
       "seq_render_line_pick",
       3,
       {},
       mr::line_pick_vertex_source,
       mr::line_pick_fragment_source,
       line_names,
       {0.25f, 1, 0, orange, an_id},
       picked},
  });
}

TEST_F(Sequence_hlsl_beside_glsl, point_programs_draw_as_the_glsl_programs)
{
  expect_cases({
      {"normal",
       "seq_render_point",
       2,
       {1},
       mr::point_normal_vertex_source,
       mr::point_normal_fragment_source,
       point_and_area_names,
       {0.25f, 1, 0, orange, no_id},
       first_texel},
      // The point halo always samples half a texture lower.
      {"halo",
       "seq_render_point_halo",
       2,
       {1, 0.5f, 0.25f, 1, 1},
       mr::point_halo_vertex_source,
       mr::point_halo_fragment_source,
       point_and_area_names,
       {0.75f, 1, 0, orange, no_id},
       first_in_orange},
      {"pick",
       "seq_render_point_pick",
       2,
       {},
       mr::point_pick_vertex_source,
       mr::point_pick_fragment_source,
       point_and_area_names,
       {0.25f, 1, 0, orange, an_id},
       picked},
  });
}

TEST_F(Sequence_hlsl_beside_glsl, area_programs_draw_as_the_glsl_programs)
{
  expect_cases({
      // The renderer moves the pattern by half a tile: t 0.25 samples at
      // 0.75, the second texel.
      {"normal",
       "seq_render_area",
       2,
       {1},
       mr::area_normal_vertex_source,
       mr::area_normal_fragment_source,
       point_and_area_names,
       {0.25f, 1, 0, orange, no_id},
       second_texel},
      // The Direct3D halo is the renderer program; beside the OpenGL halo
      // (which samples at t itself) where both land on the same texel.
      {"halo (the renderer program)",
       "seq_render_area",
       2,
       {1},
       mr::area_halo_vertex_source,
       mr::area_halo_fragment_source,
       point_and_area_names,
       {0.75f, 1, 0, orange, no_id},
       second_texel},
      // The pick samples nothing: the identifier everywhere.
      {"pick",
       "seq_render_area_pick",
       1,
       {},
       mr::area_pick_vertex_source,
       mr::area_pick_fragment_source,
       point_and_area_names,
       {0.25f, 1, 0, orange, an_id},
       picked},
  });
}

// Every program that reads the vertex alpha applies the fade group's alpha
// g to its byte b as a rewrite of the vertex would store it,
// floor(b*g/255): the Direct3D forms as the GLSL programs, to the byte.
TEST_F(Sequence_hlsl_beside_glsl, programs_apply_the_fade_as_the_rewritten_vertex_byte)
{
  struct Program {
    const char* what;
    const char* hlsl;
    int matrices;
    std::vector<float> (*members)(float fade_out); // after the matrices
    const char *glsl_vertex, *glsl_fragment;
    const Names& glsl_names;
    bool pick; // writes the identifier where the faded alpha is at least one byte
  };
  const Program programs[] = {
      {"point", "seq_render_point", 2,
       [](float f) {
         return std::vector<float>{1, f};
       },
       mr::point_normal_vertex_source, mr::point_normal_fragment_source, point_and_area_names,
       false},
      {"point pick", "seq_render_point_pick", 2, [](float f) { return std::vector<float>{f}; },
       mr::point_pick_vertex_source, mr::point_pick_fragment_source, point_and_area_names, true},
      {"line", "seq_render_line", 3,
       [](float f) {
         return std::vector<float>{1, 0, f};
       },
       mr::line_normal_vertex_source, mr::line_normal_fragment_source, line_names, false},
      {"area", "seq_render_area", 2,
       [](float f) {
         return std::vector<float>{1, f};
       },
       mr::area_normal_vertex_source, mr::area_normal_fragment_source, point_and_area_names, false},
      {"area halo (the renderer program)", "seq_render_area", 2,
       [](float f) {
         return std::vector<float>{1, f};
       },
       mr::area_halo_vertex_source, mr::area_halo_fragment_source, point_and_area_names, false},
  };
  // (base byte, group byte): floor, not rounding (200, 200 gives 156, not
  // 157); the pick threshold (2, 127 gives 0 and 2, 128 gives 1); the ends.
  const int fades[][2] = {{200, 200}, {255, 128}, {2, 127}, {2, 128}, {77, 0},
                          {128, 255}, {255, 255}, {1, 254}, {254, 1}};
  for (const Program& p : programs) {
    for (const auto& bg : fades) {
      const int expected = bg[0] * bg[1] / 255;
      // Both texels are opaque: where a program samples does not matter.
      Sequence_draw d{0.25f, 1, 0, orange, an_id};
      d.alpha = float(bg[0]) / 255.0f;
      d.fade_out = float(255 - bg[1]);
      const std::string base = p.hlsl;
      const Rgba hlsl = draw(
          read_text(base + ".vs.glsl"), read_text(base + ".ps.glsl"), hlsl_names, texture_, d,
          [&](GLuint program) { set_hlsl_constants(program, p.matrices, p.members(d.fade_out)); });
      const Rgba glsl = draw(p.glsl_vertex, p.glsl_fragment, p.glsl_names, texture_, d,
                             [&](GLuint program) { set_glsl_uniforms(program, d); });
      const std::string where = std::string(p.what) + ", base " + std::to_string(bg[0]) +
                                ", group " + std::to_string(bg[1]);
      if (p.pick) {
        EXPECT_EQ(hlsl, (expected > 0 ? picked : Rgba{0, 0, 0, 0})) << where;
        EXPECT_EQ(hlsl, glsl) << where;
      } else {
        // The colour channels part by design (the OpenGL programs
        // premultiply by the faded alpha); the alpha is the fade.
        EXPECT_EQ(hlsl[3], expected) << where;
        EXPECT_EQ(hlsl[3], glsl[3]) << where;
      }
    }
  }
}

} // namespace
