// The vertices of a multipath as points, for comparing whole paths in
// one expectation.
#pragma once

#include "geometry/multi_path.h"

#include <vector>

inline std::vector<Wexo_ostrel::Geometry::Point_2D> vertices(const Wexo_ostrel::Geometry::Multi_path& mp)
{
  std::vector<Wexo_ostrel::Geometry::Point_2D> v;
  for (int i = 0; i < mp.get_point_count(); ++i)
    v.push_back(mp.get_xy(i));
  return v;
}
