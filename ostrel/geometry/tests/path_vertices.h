// The vertices of a multipath as points, whole or path by path, for
// comparing whole paths in one expectation.
#pragma once

#include "geometry/multi_path.h"

#include <vector>

inline std::vector<Wexo_ostrel::Geometry::Point_2D>
vertices(const Wexo_ostrel::Geometry::Multi_path& mp)
{
  std::vector<Wexo_ostrel::Geometry::Point_2D> v;
  for (int i = 0; i < mp.get_point_count(); ++i)
    v.push_back(mp.get_xy(i));
  return v;
}

inline std::vector<std::vector<Wexo_ostrel::Geometry::Point_2D>>
paths_of(const Wexo_ostrel::Geometry::Multi_path& g)
{
  std::vector<std::vector<Wexo_ostrel::Geometry::Point_2D>> out;
  for (int p = 0; p < g.get_path_count(); ++p) {
    out.emplace_back();
    for (int i = g.get_path_start(p); i < g.get_path_end(p); ++i)
      out.back().push_back(g.get_xy(i));
  }
  return out;
}
