// The program a GPU hit test draws sequences with: every vertex takes its
// place on the map (plus its screen offset for point sequences) and its id
// word becomes the pixel's colour, so the pixels read back name the
// graphics that cover them. Made once per pipeline on the render thread.
#pragma once

#include <memory>

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Shader_program;
class Vertex_attributes;
} // namespace HAL

namespace Map_renderer {

class Display_properties;

class Pick_program {
public:
  // Null when the program cannot be built or its attributes not found.
  static std::shared_ptr<Pick_program> create(const std::shared_ptr<HAL::Device>& device);

  // Makes the program current with the display's transform for vertex
  // attribute format `format` (1: screen offsets in pixels are added) and
  // enables the vertex attributes over the bound vertex buffer.
  void activate(const std::shared_ptr<HAL::Device>& device, const Display_properties& display,
                int format);
  void deactivate(const std::shared_ptr<HAL::Device>& device);

private:
  std::shared_ptr<HAL::Shader_program> program_;
  std::shared_ptr<HAL::Vertex_attributes> attributes_;
  int matrix_location_ = -1;
  int pixel_location_ = -1;
  bool active_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
