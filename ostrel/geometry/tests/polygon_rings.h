// A shared polygon made of rings given as vertex lists, for the tests that
// clip and overlay small hand-made polygons, with axis-aligned rings of
// either orientation and the count of holes of a result.
#pragma once

#include "geometry/polygon.h"
#include "model/multi_path_impl.h"

#include <memory>
#include <vector>

inline std::shared_ptr<Wexo_ostrel::Geometry::Polygon>
polygon(const std::vector<std::vector<Wexo_ostrel::Geometry::Point_2D>>& rings)
{
  auto g = std::make_shared<Wexo_ostrel::Geometry::Polygon>();
  for (const auto& r : rings)
    g->add_path(r.data(), static_cast<int>(r.size()), true);
  return g;
}

// Clockwise, an exterior ring; counterclockwise, a hole.
inline std::vector<Wexo_ostrel::Geometry::Point_2D> cw(double x0, double y0, double x1, double y1)
{
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}
inline std::vector<Wexo_ostrel::Geometry::Point_2D> ccw(double x0, double y0, double x1, double y1)
{
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Rings of negative area.
inline int hole_count(const Wexo_ostrel::Geometry::Polygon& p)
{
  const auto& storage = static_cast<const Wexo_ostrel::Geometry::Multi_path_impl&>(*p.get_impl_());
  int n = 0;
  for (int i = 0; i < p.get_path_count(); ++i)
    n += storage.calculate_ring_area_2D(i) < 0;
  return n;
}
