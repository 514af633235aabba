// GLSL ES implementation of Shader_program: one GL program object made of a
// vertex and a fragment shader. Compile and link failures go to the system
// log; build then returns false and the program name stays 0.
#pragma once

#include "hal/shader_program.h"

#include <GLES2/gl2.h>

#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {

// Keeps one linked GL program and the state that belongs to it. Once build has linked the two
// sources, callers look up uniform locations and hand them to the setters. GL stores uniform
// values in the program object, so they last across draws and program switches until set again or
// until the next link. The sampler cache relies on this and is the one piece of state here that
// mirrors what GL holds.
class Shader_program_OGL : public Shader_program {
public:
  // Loads the GL extension entry points, so they exist from the first
  // program on.
  Shader_program_OGL();
  // GL names can only be deleted with their context current, so the last owner has to let go on
  // the render thread.
  ~Shader_program_OGL() override;

  // Linking resets uniforms to zero and assigns locations anew, so locations and sampler units
  // remembered from an earlier link mean nothing after it.
  bool build(const Device_ptr& device, const char* vertex_source, const char* fragment_source,
             const char* name) override;
  bool deactivate(const Device_ptr& device) override;
  // GL answers -1 for a name that is not an active uniform, including one the compiler dropped as
  // unused. Both stages share one set of uniform names.
  int get_uniform_parameter_location(Graphics_abstraction::Shader_type type,
                                     const char* name) override;

  // glUniform calls write to the program in use, so this one must be active first; GL silently
  // ignores location -1.
  bool set_uniform1i(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                     int x) override;
  bool set_uniform2i(const Device_ptr&, Graphics_abstraction::Shader_type, int location, int x,
                     int y) override;
  bool set_uniform3i(const Device_ptr&, Graphics_abstraction::Shader_type, int location, int x,
                     int y, int z) override;
  bool set_uniform4i(const Device_ptr&, Graphics_abstraction::Shader_type, int location, int x,
                     int y, int z, int w) override;
  // GL loads samplers only through glUniform1i and glUniform1iv, so this form can change a
  // sampler's unit too.
  bool set_uniform_vector1i(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                            int count, const int* values) override;
  bool set_uniform_vector2i(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                            int count, const int* values) override;
  bool set_uniform_vector3i(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                            int count, const int* values) override;
  bool set_uniform_vector4i(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                            int count, const int* values) override;
  bool set_uniform1f(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                     float x) override;
  bool set_uniform2f(const Device_ptr&, Graphics_abstraction::Shader_type, int location, float x,
                     float y) override;
  bool set_uniform3f(const Device_ptr&, Graphics_abstraction::Shader_type, int location, float x,
                     float y, float z) override;
  bool set_uniform4f(const Device_ptr&, Graphics_abstraction::Shader_type, int location, float x,
                     float y, float z, float w) override;
  bool set_uniform_vector1f(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                            int count, const float* values) override;
  bool set_uniform_vector2f(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                            int count, const float* values) override;
  bool set_uniform_vector3f(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                            int count, const float* values) override;
  bool set_uniform_vector4f(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                            int count, const float* values) override;
  bool set_uniform_matrix4f(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                            const Matrix4& matrix) override;
  // OpenGL ES 2.0 rejects GL_TRUE as the transpose argument of glUniformMatrix4fv, so the elements
  // have to be reordered before the upload.
  bool set_uniform_matrix4fTranspose(const Device_ptr&, Graphics_abstraction::Shader_type,
                                     int location, const Matrix4& matrix) override;

  void activate_(const Device_ptr& device) override;
  // A sampler uniform holds a unit index, not a texture: another texture on the same unit needs no
  // new uniform value.
  bool set_texture_(const Device_ptr& device, Graphics_abstraction::Shader_type type,
                    unsigned location, unsigned unit,
                    const std::shared_ptr<Texture>& texture) override;
  bool set_uniform_buffer_(const Device_ptr& device, Graphics_abstraction::Shader_type type,
                           unsigned location, const std::shared_ptr<Uniform_buffer>& buffer,
                           unsigned slot) override;

  // The name stays owned by this object. glUseProgram accepts 0 without an error, so test for it.
  GLuint program_gl() const { return program_; }

private:
  // The unit last given to each sampler uniform: uniform values are program
  // state, so the same unit need not be sent again every draw.
  std::vector<std::pair<GLint, GLint>> sampler_units_;
  // Int writes can make a remembered unit stale. If (3, 0) stayed cached after set_uniform1i put 2
  // at location 3, a later request for unit 0 would look already sent and the sampler would keep
  // reading unit 2.
  void forget_int_uniforms_(GLint location, GLint count);

  // 0 names no shader, and glDeleteShader ignores it.
  GLuint vertex_shader_ = 0;
  GLuint fragment_shader_ = 0;
  GLuint program_ = 0;
};

} // namespace HAL
} // namespace Wexo_ostrel
