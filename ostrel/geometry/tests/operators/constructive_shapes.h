// Polylines and polygons from coordinate lists, for the tests of the
// constructive operators.
#pragma once

#include "geometry/multi_path.h"

#include <memory>
#include <vector>

// One path per list, in the order given.
template <class T>
std::shared_ptr<T>
multi_path(const std::vector<std::vector<Wexo_ostrel::Geometry::Point_2D>>& paths)
{
  auto g = std::make_shared<T>();
  for (const auto& p : paths)
    g->add_path(p.data(), static_cast<int>(p.size()), true);
  return g;
}

template <class T>
std::shared_ptr<T> single_path(const std::vector<Wexo_ostrel::Geometry::Point_2D>& points)
{
  return multi_path<T>({points});
}
