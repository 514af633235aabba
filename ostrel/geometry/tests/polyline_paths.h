// A polyline made of open paths given as vertex lists, for the tests that
// cut and reshape small hand-made lines.
#pragma once

#include "geometry/polyline.h"

#include <vector>

inline Wexo_ostrel::Geometry::Polyline
polyline(const std::vector<std::vector<Wexo_ostrel::Geometry::Point_2D>>& paths)
{
  Wexo_ostrel::Geometry::Polyline g;
  for (const auto& p : paths)
    g.add_path(p.data(), static_cast<int>(p.size()), true);
  return g;
}
