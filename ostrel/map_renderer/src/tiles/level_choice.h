// The level of detail for a display resolution, shared by both tiled-layer
// designs: the finest level the resolution reaches, one finer when the
// resolution is more than halfway to it, then moved into the layer's scale
// range (scale = resolution x k). Levels are given coarsest first.
#pragma once

#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

template <typename Resolution_of>
int choose_level_of_detail(int n, Resolution_of r, double u, double k, double minimum_scale,
                           double maximum_scale)
{
  constexpr double resolution_match = 1e-6;
  constexpr double relative_epsilon = 2.220446049250313e-16;
  if (n <= 0)
    return -1;
  auto at_or_finer = [&](int i) { return u < r(i) || std::fabs(u - r(i)) < resolution_match; };
  int level = 0;
  if (n > 1) {
    if (at_or_finer(n - 1)) {
      level = n - 1;
    } else {
      // Level 0 itself is never tested: anything coarser still takes it.
      int a = n - 2;
      while (a >= 1 && !at_or_finer(a))
        --a;
      if (a < 1)
        a = 0;
      // Exactly halfway keeps the coarser level.
      level = (r(a) - u) / (r(a) - r(a + 1)) > 0.5 ? a + 1 : a;
    }
  }
  auto same = [&](int j, double rm) {
    return std::fabs(r(j) - rm) < std::fabs(r(j) * relative_epsilon);
  };
  const double s = r(level) * k;
  int result = level;
  // Too detailed for the zoom-in limit: the finest level at or above it.
  if (maximum_scale > 0.0 && maximum_scale > s) {
    const double rm = maximum_scale / k;
    for (int j = n - 1; j >= 0; --j)
      if (same(j, rm) || rm < r(j)) {
        result = j;
        break;
      }
  }
  // Too coarse for the zoom-out limit: the coarsest level at or below it.
  if (minimum_scale > 0.0 && minimum_scale < s) {
    const double rm = minimum_scale / k;
    for (int j = 0; j < n; ++j)
      if (same(j, rm) || rm > r(j))
        return j;
  }
  return result;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
