// The offscreen buffer's OpenGL ES program and the discard of its colour
// contents after each composite (GL_EXT_discard_framebuffer), which spares
// tiled GPUs writing them back to memory.
#pragma once

#include "hal/offscreen_buffer.h"

namespace Wexo_ostrel {
namespace HAL {

// The GLSL ES sources of the "offscreen_buffer" program.
extern const char* const offscreen_buffer_vertex_source;
extern const char* const offscreen_buffer_fragment_source;

class Offscreen_buffer_ogl : public Offscreen_buffer {
public:
  explicit Offscreen_buffer_ogl(unsigned clear_color) : Offscreen_buffer(clear_color) {}

  std::shared_ptr<Shader_program> initialize_shader(const Device_ptr& device) override;
  bool initialize_uniforms(const Device_ptr& device,
                           const std::shared_ptr<Shader_program>& program) override;
  void discard_buffer(const Device_ptr& device) override;
};

} // namespace HAL
} // namespace Wexo_ostrel
