// The magnifier's OpenGL ES program, copy texture and frame-buffer copy.
#pragma once

#include "hal/magnifier.h"

namespace Wexo_ostrel {
namespace HAL {

class Magnifier_ogl : public Magnifier {
public:
  bool initialize_texture(const Device_ptr& device, int width, int height) override;
  std::shared_ptr<Shader_program> initialize_shader(const Device_ptr& device,
                                                    const std::string& name) override;
  bool initialize_uniforms(const std::shared_ptr<Shader_program>& program) override;
  void copy_from_frame_buffer(const Device_ptr& device, int x, int y, int width, int height,
                              const std::shared_ptr<Texture>& texture) override;
};

} // namespace HAL
} // namespace Wexo_ostrel
