// The unit square about the origin that textured quads and screen images
// scale and place, as a four-vertex triangle strip of (x, y, u, v). Its
// bottom edge samples the last texture row, so an unflipped bitmap shows
// its first row at the top when y points up.
#pragma once

#include <array>

namespace Wexo_ostrel {
namespace HAL {

inline constexpr std::array<float, 16> unit_square = {-0.5f, -0.5f, 0, 1, 0.5f, -0.5f, 1, 1,
                                                      -0.5f, 0.5f,  0, 0, 0.5f, 0.5f,  1, 0};

} // namespace HAL
} // namespace Wexo_ostrel
