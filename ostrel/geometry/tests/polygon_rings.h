// A shared polygon made of rings given as vertex lists, for the tests that
// clip and overlay small hand-made polygons.
#pragma once

#include "geometry/polygon.h"

#include <memory>
#include <vector>

inline std::shared_ptr<Wexo_ostrel::Geometry::Polygon> polygon(
    const std::vector<std::vector<Wexo_ostrel::Geometry::Point_2D>>& rings)
{
  auto g = std::make_shared<Wexo_ostrel::Geometry::Polygon>();
  for (const auto& r : rings)
    g->add_path(r.data(), static_cast<int>(r.size()), true);
  return g;
}
