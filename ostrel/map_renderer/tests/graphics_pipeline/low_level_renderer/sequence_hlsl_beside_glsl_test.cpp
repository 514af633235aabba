// The Direct3D forms of the sequence programs, drawn from their HLSL texts'
// GLSL ES forms (tests/data/hlsl_glsl_es, kept equal to the texts by
// tools/shaders/check_hlsl.sh) on llvmpipe beside the map core's GLSL
// programs for the same vertices, uniforms and texture, and against the
// values the programs must give: the halo's texture offset, the opacity
// and the pick identifier.
#include "graphics_pipeline/low_level_renderer/seq_shaders_line.h"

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

GLuint compile(GLenum type, const std::string& source)
{
  const GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    ADD_FAILURE() << log << "\n" << source;
  }
  return shader;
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

// What one draw of a line program takes: a quad over the whole target at
// zero pixel offset, the same texture coordinate, colour and identifier at
// every vertex, identity matrices.
struct Line_draw {
  float t;                 // the texture's second coordinate
  float opacity, offset_y; // opacityXoffsetY
  std::array<float, 4> highlight;
  std::array<float, 4> id;
};

struct Names {
  const char *coord, *tex_coord, *offset, *color, *id, *sampler;
};
const Names hlsl_names{"v_coord", "v_tex_coord", "v_offset",
                       "v_color", "v_id",        "SPIRV_Cross_Combinedsampler2dpoint_sample"};
const Names glsl_names{"coord", "tex_coord", "vertex", "color", "id", "sampler2d"};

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
          GLuint texture, const Line_draw& d, Uniforms uniforms)
{
  const GLuint program = glCreateProgram();
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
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
  set_constant_attribute(program, names.color, {1, 1, 1, 1});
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

// The HLSL texts' one constant block, flattened to vec4s: the position,
// anti-scale-rotate and texture matrices, then the program's own members.
void set_hlsl_constants(GLuint program, const std::vector<float>& after_matrices)
{
  std::vector<float> block;
  for (int m = 0; m < 3; ++m)
    block.insert(block.end(), identity, identity + 16);
  block.insert(block.end(), after_matrices.begin(), after_matrices.end());
  block.resize((block.size() + 3) / 4 * 4);
  const GLint location = glGetUniformLocation(program, "constants");
  EXPECT_GE(location, 0);
  glUniform4fv(location, GLsizei(block.size() / 4), block.data());
}

void set_glsl_uniforms(GLuint program, const Line_draw& d)
{
  for (const char* name : {"pos_matrix", "o_matrix", "tex_matrix"})
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, identity);
  glUniform2f(glGetUniformLocation(program, "opacityXoffsetY"), d.opacity, d.offset_y);
  glUniform4f(glGetUniformLocation(program, "highlight_color"), d.highlight[0], d.highlight[1],
              d.highlight[2], d.highlight[3]);
}

struct Line_case {
  const char* what;
  const char* hlsl; // the GLSL ES forms' base name
  const char* glsl_vertex;
  const char* glsl_fragment;
  Line_draw d;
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
  }
  std::shared_ptr<Wexo_ostrel::HAL::Device> device_;
};

TEST_F(Sequence_hlsl_beside_glsl, line_programs_draw_as_the_glsl_programs)
{
  const std::array<float, 4> no_id{0, 0, 0, 0};
  const std::array<float, 4> orange{1, 0.5f, 0.25f, 1};
  const Line_case cases[] = {
      // Halo style 1 moves the sampling 0.5 down the texture: from the
      // second texel to the first.
      {"halo, style 1",
       "seq_render_line_halo",
       mr::line_halo_vertex_source,
       mr::line_halo_fragment_source,
       {0.75f, 1, 0.5f, orange, no_id},
       {200, 50, 12, 255}},
      {"halo, other styles",
       "seq_render_line_halo",
       mr::line_halo_vertex_source,
       mr::line_halo_fragment_source,
       {0.75f, 1, 0, orange, no_id},
       {20, 20, 15, 255}},
      {"normal",
       "seq_render_line",
       mr::line_normal_vertex_source,
       mr::line_normal_fragment_source,
       {0.25f, 1, 0, orange, no_id},
       {200, 100, 50, 255}},
      // The Direct3D renderer premultiplies by the texel's alpha, the
      // OpenGL one by the faded vertex alpha: below full opacity they part.
      {"normal at opacity 0.8",
       "seq_render_line",
       mr::line_normal_vertex_source,
       mr::line_normal_fragment_source,
       {0.25f, 0.8f, 0, orange, no_id},
       {200, 100, 50, 204},
       false},
      // The pick writes the identifier with alpha 1 where the stroke shows.
      {"pick",
       "seq_render_line_pick",
       mr::line_pick_vertex_source,
       mr::line_pick_fragment_source,
       {0.25f, 1, 0, orange, {0.2f, 0.4f, 0.6f, 0.1f}},
       {51, 102, 153, 255}},
  };
  const GLuint texture = make_two_row_texture();
  for (const Line_case& c : cases) {
    const std::string base = c.hlsl;
    const bool halo = base == "seq_render_line_halo", pick = base == "seq_render_line_pick";
    std::vector<float> members;
    if (halo)
      members = {c.d.highlight[0], c.d.highlight[1], c.d.highlight[2], c.d.highlight[3]};
    if (!pick)
      members.insert(members.end(), {c.d.opacity, c.d.offset_y});
    const Rgba hlsl = draw(read_text(base + ".vs.glsl"), read_text(base + ".ps.glsl"), hlsl_names,
                           texture, c.d, [&](GLuint p) { set_hlsl_constants(p, members); });
    const Rgba glsl = draw(c.glsl_vertex, c.glsl_fragment, glsl_names, texture, c.d,
                           [&](GLuint p) { set_glsl_uniforms(p, c.d); });
    for (int i = 0; i < 4; ++i) {
      if (c.beside_glsl) {
        EXPECT_NEAR(hlsl[i], glsl[i], 1) << c.what << ": beside GLSL, channel " << i;
      }
      EXPECT_NEAR(hlsl[i], c.expected[i], 1) << c.what << ": value, channel " << i;
    }
  }
  glDeleteTextures(1, &texture);
}

} // namespace
