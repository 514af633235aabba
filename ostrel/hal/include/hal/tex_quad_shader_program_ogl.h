// OpenGL ES programs of the textured quad, GLSL ES only: the ARB assembly
// variants need a desktop compatibility context, which this build has not.
#pragma once

#include "hal/tex_quad_shader_program.h"

namespace Wexo_ostrel {
namespace HAL {

// The GLSL ES sources, shared by both programs (vertex) or one each.
extern const char* const tex_quad_vertex_source;
extern const char* const tex_quad_simple_fragment_source;
extern const char* const tex_quad_advanced_fragment_source;

class Tex_quad_shader_program_ogl : public Tex_quad_shader_program {
public:
  Tex_quad_shader_program_ogl() = default;

  std::shared_ptr<Shader_program> initialize_simple_shader(const Device_ptr& device,
                                                           const std::string& name) override;
  std::shared_ptr<Shader_program> initialize_advanced_shader(const Device_ptr& device,
                                                             const std::string& name) override;
  bool initialize_simple_shader_uniforms(const Device_ptr& device,
                                         const std::shared_ptr<Shader_program>& program) override;
  bool initialize_advanced_shader_uniforms(const Device_ptr& device,
                                           const std::shared_ptr<Shader_program>& program) override;
};

} // namespace HAL
} // namespace Wexo_ostrel
