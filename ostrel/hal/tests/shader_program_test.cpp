// Shader programs: build failures in the log, activation, pending textures and uniforms read back
// from GL.
#include "gl_test_support.h"

#include "hal/bind_helper.h"
#include "hal/gl_call_recorder.h"
#include "hal/shader_program_ogl.h"
#include "hal/texture.h"
#include "platform/system_log.h"

#include <gmock/gmock.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;
namespace GA = Wexo_ostrel::Graphics_abstraction;
using hal_test::Gl_test;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Collects log messages for as long as it lives. The hook holds a pointer to this object, so the
// object must not be copied or moved while installed. The destructor clears the hook instead of
// restoring an earlier one, so two captures must not overlap.
struct Log_capture {
  Log_capture()
  {
    Platform::set_log_hook(
        [this](int priority, const std::string& tag, const std::string& message) {
          // Stored as priority, tag and message with a space between, which is why the tests look
          // for a line starting "6 Ostrel Error".
          lines.push_back(std::to_string(priority) + " " + tag + " " + message);
        });
  }
  ~Log_capture() { Platform::set_log_hook(nullptr); }
  std::vector<std::string> lines;
};

// The undeclared name makes compilation fail and also turns up in the compiler's message, so a
// test can tell that GL's own text reached the log.
const char* const broken_source = "void main() { gl_Position = undefined_thing; }";

} // namespace

TEST_F(Gl_test, a_shader_that_does_not_compile_is_logged_and_leaves_no_program)
{
  // The hook has to be in place before create, since that is where the shader is compiled and the
  // error logged.
  Log_capture log;
  Gl_call_recorder recorder;
  auto program =
      Shader_program::create(device_, broken_source, hal_test::color_fragment_source, "broken");
  // A failed build still yields an object; the failure shows as a GL program name of 0.
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(static_cast<Shader_program_OGL&>(*program).program_gl(), 0u);
  EXPECT_EQ(recorder.count("glCreateShader"), 1u); // the fragment shader is never compiled
  EXPECT_EQ(recorder.count("glCreateProgram"), 0u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_THAT(log.lines[0], StartsWith("6 Ostrel Error compiling shader: "));
  EXPECT_THAT(log.lines[0], HasSubstr("undefined_thing"));
  // Looking up a uniform without a program gives -1, the value GL uses for an unknown name.
  EXPECT_EQ(program->get_uniform_parameter_location(GA::fragment_shader, "u_color"), -1);
}

TEST_F(Gl_test, a_program_that_does_not_link_is_logged_and_deleted)
{
  Log_capture log;
  // The fragment stage reads a varying no vertex stage writes.
  auto program = Shader_program::create(device_, hal_test::color_vertex_source, R"(
precision mediump float;
varying vec4 v_never_written;
void main() { gl_FragColor = v_never_written; })",
                                        "unlinked");
  // Started only after create, so the delete calls counted below come from the destructor alone.
  Gl_call_recorder recorder;
  program.reset();
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_THAT(log.lines[0], StartsWith("6 Ostrel Error linking program: "));
  // The destructor deletes program 0 and both stored shaders.
  EXPECT_EQ(recorder.calls_of("glDeleteProgram").at(0).args.at(0), "0");
  EXPECT_EQ(recorder.count("glDeleteShader"), 2u);
}

TEST_F(Gl_test, activation_goes_through_the_helper)
{
  auto program = Shader_program::create(device_, hal_test::color_vertex_source,
                                        hal_test::color_fragment_source, "p");
  Gl_call_recorder recorder;
  // Four calls make three glUseProgram calls: the second activate finds the program already
  // current and sends nothing. After deactivate has set 0, the last activate must send the name
  // again.
  program->activate(device_);
  program->activate(device_);
  program->deactivate(device_);
  program->activate(device_);
  EXPECT_EQ(
      recorder.texts_without({}),
      (std::vector<std::string>{
          "glUseProgram(" +
              std::to_string(static_cast<Shader_program_OGL&>(*program).program_gl()) + ")",
          "glUseProgram(0)",
          "glUseProgram(" +
              std::to_string(static_cast<Shader_program_OGL&>(*program).program_gl()) + ")"}));
}

TEST_F(Gl_test, pending_textures_keep_the_first_assignment_until_the_draw)
{
  auto program = Shader_program::create(device_, hal_test::textured_vertex_source,
                                        hal_test::textured_fragment_source, "t");
  Texture_desc desc;
  desc.width = desc.height = 1;
  auto first = Texture::create(device_, desc);
  auto second = Texture::create(device_, desc);
  const int location = program->get_uniform_parameter_location(GA::fragment_shader, "u_texture");
  ASSERT_GE(location, 0);
  // A null texture is refused and nothing is queued.
  EXPECT_FALSE(program->set_texture(device_, GA::fragment_shader, location, nullptr, 0));
  EXPECT_TRUE(program->pending_textures().empty());
  // Location and unit together identify an entry. The second call repeats unit 2 and returns true,
  // but the first texture stays; unit 3 makes a new entry. That leaves two: first at unit 2,
  // second at unit 3.
  EXPECT_TRUE(program->set_texture(device_, GA::fragment_shader, location, first, 2));
  EXPECT_TRUE(program->set_texture(device_, GA::fragment_shader, location, second, 2));
  EXPECT_TRUE(program->set_texture(device_, GA::fragment_shader, location, second, 3));
  ASSERT_EQ(program->pending_textures().size(), 2u);
  EXPECT_EQ(program->pending_textures().begin()->texture, first);

  // Activated before the recorder starts, so that the draw finds a current program whose pending
  // textures it can apply.
  program->activate(device_);
  Gl_call_recorder recorder;
  // A range of no vertices is enough: the draw call still sends the pending textures and empties
  // the list.
  int first_vertex = 0, count = 0;
  device_->multi_draw_arrays(GA::triangle_list, &first_vertex, &count, 1);
  const auto uniforms = recorder.calls_of("glUniform1i");
  ASSERT_EQ(uniforms.size(), 2u);
  // A sampler uniform takes the texture unit, not the texture name. Both entries aim at the same
  // location, so the uniform is sent as 2 and then as 3.
  EXPECT_EQ(uniforms[0].args, (std::vector<std::string>{std::to_string(location), "2"}));
  EXPECT_EQ(uniforms[1].args, (std::vector<std::string>{std::to_string(location), "3"}));
  EXPECT_TRUE(program->pending_textures().empty());
  // Unlike a null texture, a null uniform buffer is accepted and queued.
  EXPECT_TRUE(program->set_uniform_buffer(device_, GA::vertex_shader, 0, nullptr, 1));
  EXPECT_EQ(program->pending_uniform_buffers().size(), 1u);
}

TEST_F(Gl_test, row_order_matrices_are_transposed_on_the_cpu)
{
  auto program = Shader_program::create(device_, R"(
attribute vec2 a_position;
uniform mat4 u_matrix;
void main() { gl_Position = u_matrix * vec4(a_position, 0.0, 1.0); })",
                                        hal_test::color_fragment_source, "m");
  program->activate(device_);
  const int location = program->get_uniform_parameter_location(GA::vertex_shader, "u_matrix");
  ASSERT_GE(location, 0);
  // Each element holds its own index, so a value read back tells which position it came from.
  float rows[16];
  for (int i = 0; i < 16; ++i)
    rows[i] = float(i);
  Gl_call_recorder recorder;
  EXPECT_TRUE(program->set_uniform_matrix4fTranspose(device_, GA::vertex_shader, location, rows));
  EXPECT_EQ(recorder.calls_of("glUniformMatrix4fv").at(0).args.at(2), "0"); // ES 2 refuses GL_TRUE
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  float stored[16] = {};
  glGetUniformfv(static_cast<Shader_program_OGL&>(*program).program_gl(), location, stored);
  // GL keeps columns: column 0 of a row-order matrix is 0, 4, 8, 12.
  EXPECT_EQ(stored[1], 4.0f);
  // Element 4 starts column 1, whose first entry is element 1 of row 0. Element 15 lies on the
  // diagonal and is the same in either order.
  EXPECT_EQ(stored[4], 1.0f);
  EXPECT_EQ(stored[15], 15.0f);
  // The plain setter passes the array on in the order given, so element 1 stays 1 where the
  // transposing one stored 4.
  EXPECT_TRUE(program->set_uniform_matrix4f(device_, GA::vertex_shader, location, rows));
  glGetUniformfv(static_cast<Shader_program_OGL&>(*program).program_gl(), location, stored);
  EXPECT_EQ(stored[1], 1.0f);
}

TEST_F(Gl_test, uniform_setters_reach_the_current_program)
{
  // The shader uses all three uniforms, because GL may drop an unused one and report -1 for it.
  // Reading u_values[2] keeps the array active up to its last element.
  auto program = Shader_program::create(device_, hal_test::color_vertex_source, R"(
precision mediump float;
uniform vec4 u_color;
uniform ivec2 u_pair;
uniform float u_values[3];
void main() { gl_FragColor = u_color + vec4(float(u_pair.x), u_values[2], 0.0, 0.0); })",
                                        "u");
  // The glUniform calls write to the program in use, so it must be current before the setters run.
  // The glGetUniform calls below name their program instead.
  program->activate(device_);
  const GLuint name = static_cast<Shader_program_OGL&>(*program).program_gl();
  const int color = program->get_uniform_parameter_location(GA::fragment_shader, "u_color");
  const int pair = program->get_uniform_parameter_location(GA::fragment_shader, "u_pair");
  const int values = program->get_uniform_parameter_location(GA::fragment_shader, "u_values");
  program->set_uniform4f(device_, GA::fragment_shader, color, 0.25f, 0.5f, 0.75f, 1.0f);
  program->set_uniform2i(device_, GA::fragment_shader, pair, 3, -4);
  const float three[] = {1.5f, 2.5f, 3.5f};
  program->set_uniform_vector1f(device_, GA::fragment_shader, values, 3, three);
  float stored_color[4] = {};
  glGetUniformfv(name, color, stored_color);
  // One later component of each value is checked, which a setter that passed on only the first
  // would get wrong.
  EXPECT_EQ(stored_color[2], 0.75f);
  GLint stored_pair[2] = {};
  glGetUniformiv(name, pair, stored_pair);
  EXPECT_EQ(stored_pair[1], -4);
  float last = 0;
  // The location of u_values stands for element 0. ES 2 doesn't promise consecutive locations for
  // array elements, so element 2 is looked up by name rather than as values + 2.
  glGetUniformfv(name, glGetUniformLocation(name, "u_values[2]"), &last);
  EXPECT_EQ(last, 3.5f);
}
