// One row per element type gives both APIs' semantics; float elements take
// their format from the component count.
#include "dx/vertex_layouts_dx.h"

#include "dx/direct3d_constants.h"

#include <iterator>

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

namespace {

// Turns the layer's vertex elements into the descriptions the two Direct3D versions expect. Both
// dx9_vertex_declaration and dx11_input_layout walk the list in order, take a row of semantic_rows
// through row_of, and copy stream and offset from the element. The row also chooses the format:
// byte rows carry a fixed one, while the others derive it from the component count. The functions
// share only constant data.
struct Semantic_row {
  std::uint8_t dx9_usage, dx9_usage_index;
  const char* dx11_name;
  std::uint32_t dx11_index;
  bool bytes; // four unsigned bytes instead of floats
  std::uint8_t dx9_byte_type;
};

// Indexed by Vertex_attributes::Semantic.
const Semantic_row semantic_rows[] = {
    {d3ddeclusage_position, 0, "POSITION", 0, false, 0},
    {d3ddeclusage_texcoord, 0, "TEXCOORD", 0, false, 0},
    {d3ddeclusage_texcoord, 1, "TEXCOORD", 1, false, 0},
    {d3ddeclusage_normal, 0, "NORMAL", 0, false, 0},
    {d3ddeclusage_position, 1, "POSITION", 1, false, 0},
    {d3ddeclusage_color, 0, "COLOR", 0, true, d3ddecltype_d3dcolor},
    {d3ddeclusage_texcoord, 2, "COLOR", 1, true, d3ddecltype_ubyte4n},
};

const Semantic_row& row_of(std::int32_t semantic)
{
  // An unknown type is described as a map coordinate, the layer's default.
  if (semantic < 0 || semantic >= static_cast<std::int32_t>(std::size(semantic_rows)))
    return semantic_rows[0];
  return semantic_rows[semantic];
}

// The count must be 1 to 4: a count of 3 gives FLOAT1 + 2, which is FLOAT3.
std::uint8_t dx9_float_type(std::int32_t count)
{
  // Direct3D 9 counts its float types from FLOAT1 = 0.
  return static_cast<std::uint8_t>(d3ddecltype_float1 + (count - 1));
}

// DXGI does not number these formats in component order, so each count needs its own case.
std::int32_t dx11_float_format(std::int32_t count)
{
  switch (count) {
  case 1:
    return dxgi_format_r32_float;
  case 2:
    return dxgi_format_r32g32_float;
  case 3:
    return dxgi_format_r32g32b32_float;
  case 4:
    return dxgi_format_r32g32b32a32_float;
  default:
    return dxgi_format_unknown;
  }
}

} // namespace

std::vector<Dx9_vertex_element>
dx9_vertex_declaration(const std::vector<Vertex_attributes::Vertex_element>& elements)
{
  std::vector<Dx9_vertex_element> out;
  for (const auto& e : elements) {
    const Semantic_row& row = row_of(e.semantic);
    Dx9_vertex_element d;
    d.stream = e.stream;
    d.offset = static_cast<std::uint16_t>(e.offset & 0xFFFF);
    // Byte rows ignore component_count, as their type already means four bytes.
    d.type = row.bytes ? row.dx9_byte_type : dx9_float_type(e.component_count);
    d.method = d3ddeclmethod_default;
    d.usage = row.dx9_usage;
    d.usage_index = row.dx9_usage_index;
    out.push_back(d);
  }
  // Direct3D 9 is given no element count and reads up to this marker, so it must come last, even
  // after an empty list.
  Dx9_vertex_element end;
  end.stream = 0xFF;
  end.type = d3ddecltype_unused;
  out.push_back(end);
  return out;
}

std::vector<Dx11_input_element>
dx11_input_layout(const std::vector<Vertex_attributes::Vertex_element>& elements)
{
  std::vector<Dx11_input_element> out;
  for (const auto& e : elements) {
    // The second color is TEXCOORD 2 for Direct3D 9 but COLOR 1 here, so shader inputs differ
    // between the two.
    const Semantic_row& row = row_of(e.semantic);
    Dx11_input_element d;
    d.semantic_name = row.dx11_name;
    d.semantic_index = row.dx11_index;
    d.format = row.bytes ? dxgi_format_r8g8b8a8_unorm : dx11_float_format(e.component_count);
    d.input_slot = e.stream;
    d.aligned_byte_offset = static_cast<std::uint32_t>(e.offset);
    // Per-vertex data requires a step rate of 0, which the field's default supplies.
    d.input_slot_class = d3d11_input_per_vertex_data;
    out.push_back(d);
  }
  return out;
}

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
