// Small geometries shared by the tests of the path cursors and the walker.
#pragma once

#include "geometry/polyline.h"

#include <memory>
#include <vector>

namespace cim_test {

// One open path through the points.
inline std::shared_ptr<Wexo_ostrel::Geometry::Polyline>
line(const std::vector<Wexo_ostrel::Geometry::Point_2D>& points)
{
  auto l = std::make_shared<Wexo_ostrel::Geometry::Polyline>();
  l->start_path(points[0]);
  for (size_t i = 1; i < points.size(); ++i)
    l->line_to(points[i]);
  return l;
}

} // namespace cim_test
