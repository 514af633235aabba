// How the vertices of one or more vertex buffers feed a program's
// attributes, and the switching of those attributes around each draw. The
// OpenGL ES implementation is Vertex_attributes_OGL. Per draw: activate the
// program, bind each vertex buffer at its stream (and the index buffer),
// enable_attributes, draw through the device, disable_attributes.
#pragma once

#include "hal/graphics_hardware_resource.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {

class Device;
class Shader_program;

class Vertex_attributes : public Graphics_hardware_resource,
                          public std::enable_shared_from_this<Vertex_attributes> {
public:
  using Device_ptr = std::shared_ptr<Device>;

  enum Semantic : std::int32_t {
    position = 0,
    texture_coordinate_0 = 1,
    texture_coordinate_1 = 2,
    normal = 3,
    position_1 = 4,
    color = 5,                     // unsigned bytes, normalised
    texture_coordinate_2_bytes = 6 // unsigned bytes, normalised
  };

  struct Vertex_element {
    std::int32_t semantic = position;
    std::uint8_t stream = 0;
    std::int32_t component_count = 0;
    std::string name;
    std::int32_t offset = 0;
  };

  // Stream slot to vertex size in bytes; exactly the streams the elements use.
  using Strides = std::map<std::uint8_t, std::uint32_t>;

  // Returned even when the elements were refused; the stream/stride
  // mismatch exceptions propagate.
  static std::shared_ptr<Vertex_attributes> create(const Device_ptr& device,
                                                   const std::vector<Vertex_element>& elements,
                                                   const Strides& strides);

  ~Vertex_attributes() override = default;
  void print(std::ostream& out) const override;

  // Looks the attribute locations up in a linked program; false when the
  // program is unusable or an attribute is missing from it.
  virtual bool initialize(const Device_ptr& device,
                          const std::shared_ptr<Shader_program>& program) = 0;
  virtual void reset_state(const Device_ptr&) {}
  // `base` is added to every offset (null for attributes in vertex buffers).
  virtual void enable_attributes(const Device_ptr& device, void* base) = 0;
  virtual void disable_attributes(const Device_ptr& device) = 0;
  virtual bool set_vertex_elements(const Device_ptr& device,
                                   const std::vector<Vertex_element>& elements,
                                   const Strides& strides) = 0;

  std::int32_t id() const { return id_; }

protected:
  Vertex_attributes();

private:
  std::int32_t id_;
};

} // namespace HAL
} // namespace Wexo_ostrel
