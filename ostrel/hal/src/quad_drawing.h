// What the quad drawers share: the unit square that textured quads and
// screen images scale and place, the two-element layout of a textured
// quad's vertices, and the draw of one four-vertex triangle strip.
#pragma once

#include "hal/device.h"
#include "hal/vertex_attributes.h"

#include <array>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {

// (x, y, u, v) about the origin; its bottom edge samples the last texture
// row, so an unflipped bitmap shows its first row at the top when y points
// up.
inline constexpr std::array<float, 16> unit_square = {-0.5f, -0.5f, 0, 1, 0.5f, -0.5f, 1, 1,
                                                      -0.5f, 0.5f,  0, 0, 0.5f, 0.5f,  1, 0};

// A position of two floats at offset 0 and "tex_coord" at 8, stream 0.
inline std::vector<Vertex_attributes::Vertex_element>
textured_quad_elements(Vertex_attributes::Semantic position, const std::string& position_name)
{
  return {{position, 0, 2, position_name, 0},
          {Vertex_attributes::texture_coordinate_0, 0, 2, "tex_coord", 8}};
}

inline void draw_strip_of_four(Device& device)
{
  int first = 0, count = 4;
  device.multi_draw_arrays(Graphics_abstraction::triangle_strip, &first, &count, 1);
}

} // namespace HAL
} // namespace Wexo_ostrel
