// OpenGL ES program of the image renderer, GLSL ES only: the ARB assembly
// variant needs a desktop compatibility context, which this build has not.
#pragma once

#include "hal/image_renderer.h"

namespace Wexo_ostrel {
namespace HAL {

// The GLSL ES sources of the program.
extern const char* const image_renderer_vertex_source;
extern const char* const image_renderer_fragment_source;

class Image_renderer_ogl : public Image_renderer {
public:
  Image_renderer_ogl() = default;

  std::shared_ptr<Shader_program> initialize_shader(const Device_ptr& device) override;
  bool initialize_uniforms(const Device_ptr& device,
                           const std::shared_ptr<Shader_program>& program) override;
};

} // namespace HAL
} // namespace Wexo_ostrel
