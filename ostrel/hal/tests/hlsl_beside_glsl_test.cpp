// The Direct3D offscreen-buffer program, drawn from its HLSL text's GLSL ES
// form (tests/data/hlsl_glsl_es, kept equal to the text by
// tools/shaders/check_hlsl.sh) beside the project's GLSL program on the same
// texels and opacity: the two must give the same pixels, within one step.
#include "gl_test_support.h"
#include "hal/offscreen_buffer_ogl.h"
#include "test_data_dir.h"

#include <GLES2/gl2.h>

#include <fstream>
#include <sstream>
#include <string>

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

struct Program_names {
  const char* coord;
  const char* tex_coord;
  const char* texture;
  const char* opacity;
};

// Draws the whole 3 x 1 target with the program, texel i on pixel i.
std::vector<Rgba> draw(const std::string& vertex, const std::string& fragment,
                       const Program_names& names, GLuint texture, float opacity)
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
  static const float coords[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  static const float tex_coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
  const GLint coord = glGetAttribLocation(program, names.coord);
  const GLint tex_coord = glGetAttribLocation(program, names.tex_coord);
  EXPECT_GE(coord, 0);
  EXPECT_GE(tex_coord, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(coord);
  glEnableVertexAttribArray(tex_coord);
  glVertexAttribPointer(coord, 2, GL_FLOAT, GL_FALSE, 0, coords);
  glVertexAttribPointer(tex_coord, 2, GL_FLOAT, GL_FALSE, 0, tex_coords);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(glGetUniformLocation(program, names.texture), 0);
  // The flattened constant block is a vec4 array; its first float is read.
  const GLint opacity_location = glGetUniformLocation(program, names.opacity);
  EXPECT_GE(opacity_location, 0);
  GLint size = 0;
  GLenum type = 0;
  char name[64] = {};
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    glGetActiveUniform(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
    if (std::string(name).rfind(names.opacity, 0) == 0) {
      if (type == GL_FLOAT_VEC4)
        glUniform4f(opacity_location, opacity, 0, 0, 0);
      else
        glUniform1f(opacity_location, opacity);
    }
  }
  glDisable(GL_BLEND);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  std::vector<Rgba> pixels;
  for (int x = 0; x < 3; ++x)
    pixels.push_back(hal_test::read_pixel(x, 0));
  glDisableVertexAttribArray(coord);
  glDisableVertexAttribArray(tex_coord);
  glUseProgram(0);
  glDeleteProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  return pixels;
}

class Hlsl_beside_glsl : public hal_test::Gl_test {};

TEST_F(Hlsl_beside_glsl, offscreen_buffer_draws_as_the_glsl_program)
{
  HAL_REQUIRE_GL();
  // Premultiplied texels: (0.5, 0.25, 0, 0.5), a clear one (divided by
  // 1/256, not by 0) and an opaque one.
  const unsigned char texels[] = {128, 64, 0, 128, 0, 0, 0, 0, 10, 200, 30, 255};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 3, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  hal_test::Render_target target(3, 1);
  const auto from_hlsl =
      draw(read_text("offscreen_buffer.vs.glsl"), read_text("offscreen_buffer.ps.glsl"),
           {"v_a_coord", "v_a_texCoord", "SPIRV_Cross_Combinedu_texturepoint_sample", "alpha"},
           texture, 0.8f);
  const auto from_glsl = draw(Wexo_ostrel::HAL::offscreen_buffer_vertex_source,
                              Wexo_ostrel::HAL::offscreen_buffer_fragment_source,
                              {"a_coord", "a_texCoord", "u_texture", "u_alpha"}, texture, 0.8f);
  glDeleteTextures(1, &texture);

  const Rgba expected[] = {{255, 128, 0, 102}, {0, 0, 0, 0}, {10, 200, 30, 204}};
  for (int x = 0; x < 3; ++x) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(from_hlsl[x][c], from_glsl[x][c], 1) << "pixel " << x << " channel " << c;
      EXPECT_NEAR(from_hlsl[x][c], expected[x][c], 1) << "pixel " << x << " channel " << c;
    }
  }
}

} // namespace
