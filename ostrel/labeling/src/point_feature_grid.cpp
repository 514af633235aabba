// The grid of one group of point features, counted and then filled cell by
// cell.
#include "point_feature_grid.h"

namespace Wexo_ostrel {
namespace Labeling {

void Point_feature_grid::build(const std::vector<Geometry::Point_2D>& points, double cell_size)
{
  build(
      points.size(), [&](std::size_t k) -> const Geometry::Point_2D& { return points[k]; },
      cell_size);
}

} // namespace Labeling
} // namespace Wexo_ostrel
