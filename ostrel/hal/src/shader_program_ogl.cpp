// GLSL ES programs: compile, link, report failures to the system log, and
// forward uniforms to the program GL currently uses.
#include "hal/shader_program_ogl.h"

#include "hal/bind_helper.h"
#include "hal/device.h"
#include "hal/gl_dispatch.h"
#include "hal/gl_extensions.h"
#include "hal/shader_source_prelude.h"
#include "platform/system_log.h"

#include <algorithm>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {

namespace GA = Graphics_abstraction;

namespace {

// Fetches an info log of `length` bytes and writes it with `format`.
template <typename Get_log>
void log_info(GLint length, const char* format, Get_log get_log)
{
  if (length <= 1)
    return;
  std::vector<GLchar> buffer(static_cast<std::size_t>(length));
  get_log(length, buffer.data());
  buffer.back() = '\0';
  Platform::log_print(Platform::log_error, "Ostrel", format, buffer.data());
}

GLuint create_shader_(GLenum type, Shader_context context, const char* es_source)
{
  const GLuint shader = gl().glCreateShader(type);
  if (shader == 0)
    return 0;
  const std::string fitted = shader_source_for(context, es_source);
  const char* source = fitted.c_str();
  gl().glShaderSource(shader, 1, &source, nullptr);
  gl().glCompileShader(shader);
  GLint status = 0;
  gl().glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status != 0)
    return shader;
  GLint length = 0;
  gl().glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  log_info(length, "Error compiling shader: %s\n",
           [&](GLint size, GLchar* text) { gl().glGetShaderInfoLog(shader, size, nullptr, text); });
  gl().glDeleteShader(shader);
  return 0;
}

} // namespace

Shader_program_OGL::Shader_program_OGL()
{
  load_GL_functions();
}

Shader_program_OGL::~Shader_program_OGL()
{
  gl().glDeleteProgram(program_);
  gl().glDeleteShader(vertex_shader_);
  gl().glDeleteShader(fragment_shader_);
}

bool Shader_program_OGL::build(const Device_ptr&, const char* vertex_source,
                               const char* fragment_source, const char*)
{
  if (!vertex_source || !fragment_source)
    return false;
  // One clear refusal instead of a compiler error per program.
  const Shader_context context = current_shader_context();
  if (context == Shader_context::unsupported)
    return false;
  vertex_shader_ = create_shader_(GL_VERTEX_SHADER, context, vertex_source);
  if (vertex_shader_ == 0)
    return false;
  fragment_shader_ = create_shader_(GL_FRAGMENT_SHADER, context, fragment_source);
  if (fragment_shader_ == 0)
    return false;
  const GLuint program = gl().glCreateProgram();
  if (program == 0)
    return false;
  gl().glAttachShader(program, vertex_shader_);
  gl().glAttachShader(program, fragment_shader_);
  gl().glLinkProgram(program);
  GLint status = 0;
  gl().glGetProgramiv(program, GL_LINK_STATUS, &status);
  if (status != 0) {
    program_ = program;
    return true;
  }
  GLint length = 0;
  gl().glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  log_info(length, "Error linking program: %s\n", [&](GLint size, GLchar* text) {
    gl().glGetProgramInfoLog(program, size, nullptr, text);
  });
  gl().glDeleteProgram(program);
  return false;
}

void Shader_program_OGL::activate_(const Device_ptr&)
{
  gl().glUseProgram(program_);
}

bool Shader_program_OGL::deactivate(const Device_ptr& device)
{
  gl().glUseProgram(0);
  device->get_bind_helper()->un_bind_shader(shared_from_this());
  return true;
}

int Shader_program_OGL::get_uniform_parameter_location(GA::Shader_type, const char* name)
{
  // A failed build has no program; GL would answer 0 with an error.
  if (program_ == 0)
    return -1;
  return gl().glGetUniformLocation(program_, name);
}

void Shader_program_OGL::forget_int_uniforms_(GLint location, GLint count)
{
  if (sampler_units_.empty())
    return;
  sampler_units_.erase(std::remove_if(sampler_units_.begin(), sampler_units_.end(),
                                      [&](const auto& entry) {
                                        return entry.first >= location &&
                                               entry.first < location + count;
                                      }),
                       sampler_units_.end());
}

bool Shader_program_OGL::set_uniform1i(const Device_ptr&, GA::Shader_type, int location, int x)
{
  forget_int_uniforms_(location, 1);
  gl().glUniform1i(location, x);
  return true;
}
bool Shader_program_OGL::set_uniform2i(const Device_ptr&, GA::Shader_type, int location, int x,
                                       int y)
{
  gl().glUniform2i(location, x, y);
  return true;
}
bool Shader_program_OGL::set_uniform3i(const Device_ptr&, GA::Shader_type, int location, int x,
                                       int y, int z)
{
  gl().glUniform3i(location, x, y, z);
  return true;
}
bool Shader_program_OGL::set_uniform4i(const Device_ptr&, GA::Shader_type, int location, int x,
                                       int y, int z, int w)
{
  gl().glUniform4i(location, x, y, z, w);
  return true;
}
bool Shader_program_OGL::set_uniform_vector1i(const Device_ptr&, GA::Shader_type, int location,
                                              int count, const int* values)
{
  forget_int_uniforms_(location, count);
  gl().glUniform1iv(location, count, values);
  return true;
}
bool Shader_program_OGL::set_uniform_vector2i(const Device_ptr&, GA::Shader_type, int location,
                                              int count, const int* values)
{
  gl().glUniform2iv(location, count, values);
  return true;
}
bool Shader_program_OGL::set_uniform_vector3i(const Device_ptr&, GA::Shader_type, int location,
                                              int count, const int* values)
{
  gl().glUniform3iv(location, count, values);
  return true;
}
bool Shader_program_OGL::set_uniform_vector4i(const Device_ptr&, GA::Shader_type, int location,
                                              int count, const int* values)
{
  gl().glUniform4iv(location, count, values);
  return true;
}
bool Shader_program_OGL::set_uniform1f(const Device_ptr&, GA::Shader_type, int location, float x)
{
  gl().glUniform1f(location, x);
  return true;
}
bool Shader_program_OGL::set_uniform2f(const Device_ptr&, GA::Shader_type, int location, float x,
                                       float y)
{
  gl().glUniform2f(location, x, y);
  return true;
}
bool Shader_program_OGL::set_uniform3f(const Device_ptr&, GA::Shader_type, int location, float x,
                                       float y, float z)
{
  gl().glUniform3f(location, x, y, z);
  return true;
}
bool Shader_program_OGL::set_uniform4f(const Device_ptr&, GA::Shader_type, int location, float x,
                                       float y, float z, float w)
{
  gl().glUniform4f(location, x, y, z, w);
  return true;
}
bool Shader_program_OGL::set_uniform_vector1f(const Device_ptr&, GA::Shader_type, int location,
                                              int count, const float* values)
{
  gl().glUniform1fv(location, count, values);
  return true;
}
bool Shader_program_OGL::set_uniform_vector2f(const Device_ptr&, GA::Shader_type, int location,
                                              int count, const float* values)
{
  gl().glUniform2fv(location, count, values);
  return true;
}
bool Shader_program_OGL::set_uniform_vector3f(const Device_ptr&, GA::Shader_type, int location,
                                              int count, const float* values)
{
  gl().glUniform3fv(location, count, values);
  return true;
}
bool Shader_program_OGL::set_uniform_vector4f(const Device_ptr&, GA::Shader_type, int location,
                                              int count, const float* values)
{
  gl().glUniform4fv(location, count, values);
  return true;
}
bool Shader_program_OGL::set_uniform_matrix4f(const Device_ptr&, GA::Shader_type, int location,
                                              const Matrix4& matrix)
{
  gl().glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
  return true;
}
bool Shader_program_OGL::set_uniform_matrix4fTranspose(const Device_ptr&, GA::Shader_type,
                                                       int location, const Matrix4& matrix)
{
  float columns[16];
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      columns[column * 4 + row] = matrix[row * 4 + column];
  gl().glUniformMatrix4fv(location, 1, GL_FALSE, columns);
  return true;
}

bool Shader_program_OGL::set_texture_(const Device_ptr&, GA::Shader_type, unsigned location,
                                      unsigned unit, const std::shared_ptr<Texture>& texture)
{
  if (!texture)
    return false;
  const GLint at = static_cast<GLint>(location), value = static_cast<GLint>(unit);
  for (auto& entry : sampler_units_)
    if (entry.first == at) {
      if (entry.second == value)
        return true;
      entry.second = value;
      gl().glUniform1i(at, value);
      return true;
    }
  sampler_units_.emplace_back(at, value);
  gl().glUniform1i(at, value);
  return true;
}

bool Shader_program_OGL::set_uniform_buffer_(const Device_ptr&, GA::Shader_type, unsigned,
                                             const std::shared_ptr<Uniform_buffer>&, unsigned)
{
  return true;
}

} // namespace HAL
} // namespace Wexo_ostrel
