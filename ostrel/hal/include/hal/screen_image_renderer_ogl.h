// OpenGL ES program of the screen image renderer, GLSL ES only: the ARB
// assembly variant needs a desktop compatibility context, which this build
// has not.
#pragma once

#include "hal/screen_image_renderer.h"

namespace Wexo_ostrel {
namespace HAL {

// The GLSL ES sources of the program.
extern const char* const screen_image_renderer_vertex_source;
extern const char* const screen_image_renderer_fragment_source;

class Screen_image_renderer_ogl : public Screen_image_renderer {
public:
  explicit Screen_image_renderer_ogl(std::shared_ptr<Image_ARGB_32> image)
      : Screen_image_renderer(std::move(image))
  {
  }

  std::shared_ptr<Shader_program> initialize_shader(const Device_ptr& device,
                                                    const std::string& name) override;
  bool initialize_uniforms(const Device_ptr& device,
                           const std::shared_ptr<Shader_program>& program) override;
};

} // namespace HAL
} // namespace Wexo_ostrel
