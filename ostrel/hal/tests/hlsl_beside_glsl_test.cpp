// The Direct3D programs, drawn from their HLSL texts' GLSL ES forms
// (tests/data/hlsl_glsl_es, kept equal to the texts by
// tools/shaders/check_hlsl.sh) on llvmpipe: beside the project's GLSL
// program for the same texels, uniforms and vertices where the rendering
// device has one, and against the values the programs must give.
#include "gl_test_support.h"
#include "hal/image_renderer_ogl.h"
#include "hal/offscreen_buffer_ogl.h"
#include "hal/screen_image_renderer_ogl.h"
#include "hal/tex_quad_shader_program_ogl.h"
#include "test_data_dir.h"

#include <GLES2/gl2.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using hal_test::Rgba;

std::string read_text(const std::string& name)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/hlsl_glsl_es/" + name);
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

// A texture of RGBA texels in a row, sampled at texel centres.
GLuint make_texture(const std::vector<unsigned char>& texels)
{
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(texels.size() / 4), 1, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

struct Draw {
  std::string vertex, fragment;
  const char* coord;     // the position attribute, four corners of `corners`
  const char* tex_coord; // the texture coordinate attribute, (0, 0) to (1, 1)
  const char* texture;   // the sampler, on unit 0
  std::function<void(GLuint program)> uniforms;
  std::vector<float> corners = {-1, -1, 1, -1, -1, 1, 1, 1};
  const char* second_tex_coord = nullptr; // the same coordinates again, when named
};

// Draws the quad into the bound target of width x 1 pixels and reads them.
std::vector<Rgba> draw(const Draw& d, GLuint texture, int width, int height = 1)
{
  const GLuint program = glCreateProgram();
  const GLuint vs = compile(GL_VERTEX_SHADER, d.vertex);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, d.fragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  EXPECT_TRUE(linked);
  glUseProgram(program);
  static const float tex_coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
  const GLint coord = glGetAttribLocation(program, d.coord);
  const GLint tex_coord = glGetAttribLocation(program, d.tex_coord);
  EXPECT_GE(coord, 0) << d.coord;
  EXPECT_GE(tex_coord, 0) << d.tex_coord;
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(coord);
  glEnableVertexAttribArray(tex_coord);
  glVertexAttribPointer(coord, 2, GL_FLOAT, GL_FALSE, 0, d.corners.data());
  glVertexAttribPointer(tex_coord, 2, GL_FLOAT, GL_FALSE, 0, tex_coords);
  const GLint second = d.second_tex_coord ? glGetAttribLocation(program, d.second_tex_coord) : -1;
  if (second >= 0) {
    glEnableVertexAttribArray(second);
    glVertexAttribPointer(second, 2, GL_FLOAT, GL_FALSE, 0, tex_coords);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(glGetUniformLocation(program, d.texture), 0);
  d.uniforms(program);
  glDisable(GL_BLEND);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  std::vector<Rgba> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(hal_test::read_pixel(x, y));
  glDisableVertexAttribArray(coord);
  glDisableVertexAttribArray(tex_coord);
  if (second >= 0)
    glDisableVertexAttribArray(second);
  glUseProgram(0);
  glDeleteProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  return pixels;
}

// A flattened constant block: its bytes as vec4s, each float at its offset.
void set_block(GLuint program, const char* name, const std::vector<float>& floats)
{
  const GLint location = glGetUniformLocation(program, name);
  EXPECT_GE(location, 0) << name;
  glUniform4fv(location, GLsizei((floats.size() + 3) / 4), floats.data());
}

// The 4 x 4 matrix of an OpenGL program (M·v, column after column) in the
// form a Direct3D program takes it (v·M): its transpose.
std::vector<float> transposed(const float (&gl_matrix)[16])
{
  std::vector<float> dx_matrix(16);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      dx_matrix[std::size_t(4 * j + i)] = gl_matrix[4 * i + j];
  return dx_matrix;
}

void expect_pixels(const std::vector<Rgba>& got, const std::vector<Rgba>& expected,
                   const char* what)
{
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(got[i][c], expected[i][c], 1) << what << ": pixel " << i << " channel " << c;
}

// Draws the HLSL program's GLSL ES form and the project's GLSL program over
// a target of width x height pixels: the pixels equal within 1 per channel,
// and the values they must be.
void expect_beside_glsl(const Draw& from_hlsl, const Draw& from_glsl, GLuint texture,
                        const std::vector<Rgba>& values, int width, int height = 1)
{
  const auto hlsl = draw(from_hlsl, texture, width, height);
  expect_pixels(hlsl, draw(from_glsl, texture, width, height), "beside GLSL");
  expect_pixels(hlsl, values, "values");
}

class Hlsl_beside_glsl : public hal_test::Gl_test {};

// Premultiplied texels (0.5, 0.25, 0, 0.5), a clear one (divided by 1/256,
// not by 0) and an opaque one, at opacity 0.8.
const std::vector<unsigned char> premultiplied = {128, 64, 0, 128, 0, 0, 0, 0, 10, 200, 30, 255};
const std::vector<Rgba> unpremultiplied_at_0_8 = {
    {255, 128, 0, 102}, {0, 0, 0, 0}, {10, 200, 30, 204}};

TEST_F(Hlsl_beside_glsl, offscreen_buffer_draws_as_the_glsl_program)
{
  HAL_REQUIRE_GL();
  const GLuint texture = make_texture(premultiplied);
  hal_test::Render_target target(3, 1);
  Draw from_hlsl{read_text("offscreen_buffer.vs.glsl"),
                 read_text("offscreen_buffer.ps.glsl"),
                 "v_a_coord",
                 "v_a_texCoord",
                 "SPIRV_Cross_Combinedu_texturepoint_sample",
                 [](GLuint p) {
                   set_block(p, "alpha", {0.8f, 0, 0, 0});
                 }};
  Draw from_glsl{Wexo_ostrel::HAL::offscreen_buffer_vertex_source,
                 Wexo_ostrel::HAL::offscreen_buffer_fragment_source,
                 "a_coord",
                 "a_texCoord",
                 "u_texture",
                 [](GLuint p) { glUniform1f(glGetUniformLocation(p, "u_alpha"), 0.8f); }};
  expect_beside_glsl(from_hlsl, from_glsl, texture, unpremultiplied_at_0_8, 3);
  glDeleteTextures(1, &texture);
}

TEST_F(Hlsl_beside_glsl, textured_quad_places_the_extent_as_the_glsl_program)
{
  HAL_REQUIRE_GL();
  // P = (10, 20, 4, 2): the quad's corners (±0.5, ±0.5) land on x 8 to 12
  // and y 19 to 21, so (0.5, -0.5) is (12, 19). The matrix maps that
  // rectangle onto the whole target: only the right placement covers every
  // pixel. Direct3D takes the matrix as v·M, OpenGL as M·v, so each gets
  // the form of its API (one the transpose of the other).
  const float gl_matrix[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, -20, 0, 1};
  const std::vector<float> dx_matrix = transposed(gl_matrix);
  const std::vector<float> corners = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  const GLuint texture = make_texture({128, 64, 0, 128});
  hal_test::Render_target target(4, 4);
  Draw from_hlsl{read_text("tex_quad_shader_program.vs.glsl"),
                 read_text("tex_quad_shader_program.ps.glsl"),
                 "v_map_coord",
                 "v_tex_coord",
                 "SPIRV_Cross_Combinedsampler2dpoint_sample",
                 [&](GLuint p) {
                   set_block(p, "world_view_matrix", dx_matrix);
                   set_block(p, "position_info", {10, 20, 4, 2});
                   set_block(p, "alpha", {0.8f, 0, 0, 0});
                 },
                 corners};
  Draw from_glsl{Wexo_ostrel::HAL::tex_quad_vertex_source,
                 Wexo_ostrel::HAL::tex_quad_simple_fragment_source,
                 "map_coord",
                 "tex_coord",
                 "sampler2d",
                 [&](GLuint p) {
                   glUniformMatrix4fv(glGetUniformLocation(p, "model_view_matrix"), 1, GL_FALSE,
                                      gl_matrix);
                   glUniform4f(glGetUniformLocation(p, "position_info"), 10, 20, 4, 2);
                   glUniform1f(glGetUniformLocation(p, "alpha"), 0.8f);
                 },
                 corners};
  expect_beside_glsl(from_hlsl, from_glsl, texture, std::vector<Rgba>(16, Rgba{255, 128, 0, 102}),
                     4, 4);
  glDeleteTextures(1, &texture);
}

TEST_F(Hlsl_beside_glsl, point_pick_writes_the_identifier_where_visible)
{
  HAL_REQUIRE_GL();
  // Texel alpha 1/255 (at least 1/256) beside a clear texel.
  const GLuint texture = make_texture({0, 0, 0, 1, 0, 0, 0, 0});
  hal_test::Render_target target(2, 1);
  const std::vector<float> identity_and_no_turn = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto pick = [&](float vertex_alpha) {
    Draw d{read_text("seq_render_point_pick.vs.glsl"),
           read_text("seq_render_point_pick.ps.glsl"),
           "v_coord",
           "v_tex_coord",
           "SPIRV_Cross_Combinedsampler2dpoint_sample",
           [&](GLuint p) {
             set_block(p, "constants", identity_and_no_turn);
             glVertexAttrib4f(GLuint(glGetAttribLocation(p, "v_offset")), 0, 0, 0, 0);
             glVertexAttrib4f(GLuint(glGetAttribLocation(p, "v_color")), 1, 1, 1, vertex_alpha);
             glVertexAttrib4f(GLuint(glGetAttribLocation(p, "v_id")), 0.2f, 0.4f, 0.6f, 0.1f);
           }};
    return draw(d, texture, 2);
  };
  // The identifier's own alpha is replaced by 1; where the symbol is not
  // visible nothing is written.
  expect_pixels(pick(1.0f), {{51, 102, 153, 255}, {0, 0, 0, 0}}, "opaque vertex");
  // Half the vertex alpha takes the texel below 1/256.
  expect_pixels(pick(0.5f), {{0, 0, 0, 0}, {0, 0, 0, 0}}, "half-transparent vertex");
  glDeleteTextures(1, &texture);
}

TEST_F(Hlsl_beside_glsl, magnifier_masks_and_frames_the_magnified_image)
{
  HAL_REQUIRE_GL();
  // Pixel 0: a black mask keeps the magnified image, a clear frame texel
  // leaves it. Pixel 1: a white mask (gray 0) removes it. Pixel 2: a
  // half-transparent frame texel, un-premultiplied, is mixed in by its alpha.
  const GLuint image = make_texture({200, 100, 50, 255, 200, 100, 50, 255, 200, 100, 50, 255});
  const GLuint mask = make_texture({0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255});
  const GLuint frame = make_texture({0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 128});
  hal_test::Render_target target(3, 1);
  Draw d{
      read_text("magnifier.vs.glsl"),
      read_text("magnifier.ps.glsl"),
      "v_a_coord",
      "v_a_texCoord",
      "SPIRV_Cross_Combinedu_texturepoint_sample",
      [&](GLuint p) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, mask);
        glUniform1i(glGetUniformLocation(p, "SPIRV_Cross_Combinedu_mask_texturepoint_sample"), 1);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, frame);
        glUniform1i(glGetUniformLocation(p, "SPIRV_Cross_Combinedu_overly_texturepoint_sample"), 2);
        glActiveTexture(GL_TEXTURE0);
      }};
  d.second_tex_coord = "v_a_overley_texCoord";
  // Pixel 2: 200/255 + (0.5 - 200/255) * 128/255 = 0.6416 for red, the
  // others faded by 1 - 128/255; the alpha is the larger of gray and the
  // frame's alpha.
  expect_pixels(draw(d, image, 3), {{200, 100, 50, 255}, {0, 0, 0, 0}, {164, 50, 25, 255}},
                "values");
  for (GLuint texture : {image, mask, frame})
    glDeleteTextures(1, &texture);
}

TEST_F(Hlsl_beside_glsl, image_renderer_draws_through_the_matrix_as_the_glsl_program)
{
  HAL_REQUIRE_GL();
  // The image spans (0, 0) to (2, 4) in map units; the matrix (x - 1,
  // y / 2 - 1) maps it onto the whole target, which only a translation
  // applied after the scale, in each API's order, does.
  const float gl_matrix[16] = {1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
  const std::vector<float> corners = {0, 0, 2, 0, 0, 4, 2, 4};
  const GLuint texture = make_texture(premultiplied);
  hal_test::Render_target target(3, 1);
  Draw from_hlsl{read_text("image_renderer.vs.glsl"),
                 read_text("image_renderer.ps.glsl"),
                 "v_map_coord",
                 "v_tex_coord",
                 "SPIRV_Cross_Combinedsampler_2dpoint_sample",
                 [&](GLuint p) {
                   set_block(p, "world_view_matrix", transposed(gl_matrix));
                   set_block(p, "alpha", {0.8f, 0, 0, 0});
                 },
                 corners};
  Draw from_glsl{Wexo_ostrel::HAL::image_renderer_vertex_source,
                 Wexo_ostrel::HAL::image_renderer_fragment_source,
                 "map_coord",
                 "tex_coord",
                 "sampler_2d",
                 [&](GLuint p) {
                   glUniformMatrix4fv(glGetUniformLocation(p, "model_view_matrix"), 1, GL_FALSE,
                                      gl_matrix);
                   glUniform1f(glGetUniformLocation(p, "alpha"), 0.8f);
                 },
                 corners};
  expect_beside_glsl(from_hlsl, from_glsl, texture, unpremultiplied_at_0_8, 3);
  glDeleteTextures(1, &texture);
}

TEST_F(Hlsl_beside_glsl, screen_image_renderer_places_the_rectangle_as_the_glsl_program)
{
  HAL_REQUIRE_GL();
  // position_info (1, -1, -2, 2): the corner at the right edge and a
  // negative width, so the unit square covers the target mirrored and the
  // texels come out in reverse order.
  const std::vector<float> corners = {0, 0, 1, 0, 0, 1, 1, 1};
  const GLuint texture = make_texture(premultiplied);
  hal_test::Render_target target(3, 1);
  Draw from_hlsl{read_text("screen_image_renderer.vs.glsl"),
                 read_text("screen_image_renderer.ps.glsl"),
                 "v_screen_coord",
                 "v_tex_coord",
                 "SPIRV_Cross_Combinedsampler2dpoint_sample",
                 [](GLuint p) {
                   set_block(p, "position_info", {1, -1, -2, 2});
                   set_block(p, "alpha", {0.8f, 0, 0, 0});
                 },
                 corners};
  Draw from_glsl{Wexo_ostrel::HAL::screen_image_renderer_vertex_source,
                 Wexo_ostrel::HAL::screen_image_renderer_fragment_source,
                 "screen_coord",
                 "tex_coord",
                 "sampler2d",
                 [](GLuint p) {
                   glUniform4f(glGetUniformLocation(p, "position_info"), 1, -1, -2, 2);
                   glUniform1f(glGetUniformLocation(p, "alpha"), 0.8f);
                 },
                 corners};
  const std::vector<Rgba> mirrored(unpremultiplied_at_0_8.rbegin(), unpremultiplied_at_0_8.rend());
  expect_beside_glsl(from_hlsl, from_glsl, texture, mirrored, 3);
  glDeleteTextures(1, &texture);
}

TEST_F(Hlsl_beside_glsl, advanced_textured_quad_looks_each_channel_up_as_the_glsl_program)
{
  HAL_REQUIRE_GL();
  // A gray lookup of four entries (the same table in every channel, which
  // the GLSL program reads channel by channel and the HLSL one by its red)
  // and opaque texels whose channels fall in the middle of the entries.
  const GLuint lookup =
      make_texture({40, 40, 40, 255, 90, 90, 90, 255, 160, 160, 160, 255, 230, 230, 230, 255});
  const GLuint opaque = make_texture({32, 96, 160, 255, 224, 32, 96, 255, 160, 224, 32, 255});
  // The Direct3D 11 form looks the premultiplied channels up as they are:
  // (32, 96, 160) at alpha 128 gives the same entries as when opaque.
  const GLuint half_clear = make_texture({32, 96, 160, 128});
  const float gl_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const auto bind_lookup = [&](GLuint p, const char* name) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, lookup);
    glUniform1i(glGetUniformLocation(p, name), 1);
    glActiveTexture(GL_TEXTURE0);
  };
  hal_test::Render_target target(3, 1);
  Draw from_hlsl{read_text("tex_quad_shader_program_advanced.vs.glsl"),
                 read_text("tex_quad_shader_program_advanced.ps.glsl"),
                 "v_map_coord",
                 "v_tex_coord",
                 "SPIRV_Cross_Combinedsampler2dpoint_sample",
                 [&](GLuint p) {
                   set_block(p, "world_view_matrix", transposed(gl_matrix));
                   set_block(p, "position_info", {0, 0, 1, 1});
                   set_block(p, "alpha", {0.8f, 0, 0, 0});
                   bind_lookup(p, "SPIRV_Cross_Combinedsampler_effects_lookuplookup_sample");
                 }};
  Draw from_glsl{Wexo_ostrel::HAL::tex_quad_vertex_source,
                 Wexo_ostrel::HAL::tex_quad_advanced_fragment_source,
                 "map_coord",
                 "tex_coord",
                 "sampler2d",
                 [&](GLuint p) {
                   glUniformMatrix4fv(glGetUniformLocation(p, "model_view_matrix"), 1, GL_FALSE,
                                      gl_matrix);
                   glUniform4f(glGetUniformLocation(p, "position_info"), 0, 0, 1, 1);
                   glUniform1f(glGetUniformLocation(p, "alpha"), 0.8f);
                   bind_lookup(p, "sampler_effects_lookup");
                 }};
  // The quad's corners (±1, ±1) at the centre (0, 0), size 1 by 1, cover
  // the target.
  expect_beside_glsl(from_hlsl, from_glsl, opaque,
                     {{40, 90, 160, 204}, {230, 40, 90, 204}, {160, 230, 40, 204}}, 3);
  expect_pixels(draw(from_hlsl, half_clear, 1), {{40, 90, 160, 102}}, "premultiplied texel");
  for (GLuint texture : {lookup, opaque, half_clear})
    glDeleteTextures(1, &texture);
}

} // namespace
