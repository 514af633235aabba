// The grid of one group of point features, counted and then filled cell by
// cell.
#include "point_feature_grid.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

// At most this many cells a side, whatever the cell size asked.
constexpr double max_side_cells = 4096.0;

} // namespace

void Point_feature_grid::build(const std::vector<Geometry::Point_2D>& points, double cell_size)
{
  m_columns = m_rows = 0;
  m_start.clear();
  m_items.clear();
  Geometry::Envelope_2D bounds;
  bounds.set_empty();
  // Envelope_2D::merge written out: it is called for every point.
  for (const Geometry::Point_2D& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      continue;
    if (bounds.is_empty()) {
      bounds.xmin = bounds.xmax = p.x;
      bounds.ymin = bounds.ymax = p.y;
    } else {
      bounds.merge_ne(p);
    }
  }
  if (bounds.is_empty())
    return;
  // Without a size (a view of no resolution) one cell holds them all.
  if (!(cell_size > 0.0) || !std::isfinite(cell_size))
    cell_size = std::max({bounds.get_width(), bounds.get_height(), 1.0});
  // A cell for about every half point, however far apart the points lie.
  const double area =
      std::max(bounds.get_width(), cell_size) * std::max(bounds.get_height(), cell_size);
  const double most_cells = 2.0 * static_cast<double>(points.size()) + 64.0;
  double cell = std::max(cell_size, std::sqrt(area / most_cells));
  cell =
      std::max({cell, bounds.get_width() / max_side_cells, bounds.get_height() / max_side_cells});
  if (!std::isfinite(cell))
    return;
  m_cell = cell;
  m_x0 = bounds.xmin;
  m_y0 = bounds.ymin;
  m_columns = static_cast<std::int64_t>(bounds.get_width() / cell) + 1;
  m_rows = static_cast<std::int64_t>(bounds.get_height() / cell) + 1;
  const std::size_t cells = static_cast<std::size_t>(m_columns * m_rows);
  m_start.assign(cells + 1, 0);
  std::vector<std::uint32_t> cell_of(points.size(), static_cast<std::uint32_t>(cells));
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Geometry::Point_2D& p = points[k];
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      continue;
    cell_of[k] = static_cast<std::uint32_t>(row_(p.y) * m_columns + column_(p.x));
    ++m_start[cell_of[k] + 1];
  }
  for (std::size_t c = 1; c <= cells; ++c)
    m_start[c] += m_start[c - 1];
  m_items.resize(m_start[cells]);
  std::vector<std::uint32_t> next(m_start.begin(), m_start.end() - 1);
  for (std::size_t k = 0; k < points.size(); ++k)
    if (cell_of[k] < cells)
      m_items[next[cell_of[k]]++] = Item{points[k], static_cast<std::uint32_t>(k)};
}

} // namespace Labeling
} // namespace Wexo_ostrel
