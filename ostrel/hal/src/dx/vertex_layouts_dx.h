// The Direct3D 9 vertex declaration and the Direct3D 11 input layout that a
// list of the layer's vertex elements describes. The semantic index follows
// from the element's type alone, so that the HLSL inputs can name it; the
// classes that hand these to a device only add the device calls.
#pragma once

#include "hal/vertex_attributes.h"

#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

struct Dx9_vertex_element {
  std::uint16_t stream = 0, offset = 0;
  std::uint8_t type = 0, method = 0, usage = 0, usage_index = 0;
  friend bool operator==(const Dx9_vertex_element& a, const Dx9_vertex_element& b)
  {
    return a.stream == b.stream && a.offset == b.offset && a.type == b.type &&
           a.method == b.method && a.usage == b.usage && a.usage_index == b.usage_index;
  }
};

// One record per element, in list order, then the end marker.
std::vector<Dx9_vertex_element>
dx9_vertex_declaration(const std::vector<Vertex_attributes::Vertex_element>& elements);

struct Dx11_input_element {
  const char* semantic_name = nullptr; // one of four texts that live as long as the program
  std::uint32_t semantic_index = 0;
  std::int32_t format = 0; // DXGI_FORMAT_UNKNOWN for a float count outside 1 to 4
  std::uint32_t input_slot = 0, aligned_byte_offset = 0;
  std::int32_t input_slot_class = 0; // per-vertex data: nothing is instanced
  std::uint32_t instance_data_step_rate = 0;
};

std::vector<Dx11_input_element>
dx11_input_layout(const std::vector<Vertex_attributes::Vertex_element>& elements);

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
