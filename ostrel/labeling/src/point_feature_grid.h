// The point features of one obstacle group in a grid of cells, so that the
// collision test of a candidate looks only at the points near it instead
// of every point in its column of the map: the points of each cell are
// kept in one array (cell by cell, each cell in the group's order), built
// again by each pass from the group's list in linear time.
#pragma once

#include "family_pool.h"
#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Point_feature_grid {
public:
  // The grid's arrays come from the pool (an engine's) when it has one,
  // else from the heap.
  Point_feature_grid() = default;
  explicit Point_feature_grid(Family_block_pool* pool)
      : m_start(Block_allocator<std::uint32_t>(pool)), m_items(Block_allocator<Item>(pool))
  {
  }

  // The points of the group, in its order; cell_size in map units (grown
  // where the group's area would need more than about two cells a point;
  // 0 or less: one cell).
  void build(const std::vector<Geometry::Point_2D>& points, double cell_size);
  // The same from the group's count points, the k-th read as point_at(k):
  // the pass builds from its list of features without first copying their
  // points into a list of their own.
  template <typename Point_at>
  void build(std::size_t count, const Point_at& point_at, double cell_size);
  // The same with each cell's points ordered by x, then y, as they would
  // come from a list sorted so: a search meets them in the order it would
  // meet them in the grid of that sorted list, without the list being
  // sorted. False when two points are equal or one is not finite, whose
  // places in that order the points alone do not settle; the grid is then
  // built but its cells' order is not that one.
  template <typename Point_at>
  bool build_in_point_order(std::size_t count, const Point_at& point_at, double cell_size);
  // Calls on_point(k) with the group index of every point inside the
  // window (its edges included), cell by cell (row by row), until it
  // returns true; true then. The points of the window's cells are tested
  // here, from the grid's own copy of them, read in the same runs as their
  // indices: the group's list, in its own order, is read only for the few
  // inside.
  template <typename On_point>
  bool any_near(const Geometry::Envelope_2D& window, const On_point& on_point) const
  {
    if (m_columns == 0 || window.is_empty())
      return false;
    const std::int64_t i0 = column_(window.xmin), i1 = column_(window.xmax);
    const std::int64_t j0 = row_(window.ymin), j1 = row_(window.ymax);
    // The cells of a row are filled one after the other: the points of
    // cells i0 .. i1 are one run of the array, in the same order.
    for (std::int64_t j = j0; j <= j1; ++j) {
      const std::size_t row = static_cast<std::size_t>(j * m_columns);
      for (std::uint32_t b = m_start[row + static_cast<std::size_t>(i0)],
                         end = m_start[row + static_cast<std::size_t>(i1) + 1];
           b < end; ++b) {
        const Item& item = m_items[b];
        if (item.at.x >= window.xmin && item.at.x <= window.xmax && item.at.y >= window.ymin &&
            item.at.y <= window.ymax && on_point(item.index))
          return true;
      }
    }
    return false;
  }

private:
  // At most this many cells a side, whatever the cell size asked.
  static constexpr double max_side_cells = 4096.0;
  // build and build_in_point_order: false when a point is not finite.
  template <typename Point_at>
  bool build_(std::size_t count, const Point_at& point_at, double cell_size);
  // Clamped to the grid: points outside it are in no cell, and a window
  // reaching past the grid meets its edge cells.
  std::int64_t column_(double x) const;
  std::int64_t row_(double y) const;

  double m_x0 = 0.0, m_y0 = 0.0, m_cell = 0.0;
  // 1 / m_cell: the cells are found by a product, which a window's
  // corners and the points put in alike (and so consistently), without a
  // division's wait before the candidate's cells are read.
  double m_inverse_cell = 0.0;
  std::int64_t m_columns = 0, m_rows = 0;
  struct Item {
    Geometry::Point_2D at;
    // The point's index in the group.
    std::uint32_t index;
  };
  // Cell c holds m_items[m_start[c] .. m_start[c + 1]).
  Block_vector<std::uint32_t> m_start;
  Block_vector<Item> m_items;
};

// Inline: every candidate's point test asks four of them. The quotient
// is rounded down and clamped at once: below 1 (or not a number) it is the
// first cell, from the last cell's index on the last, and in between its
// truncation is its floor.
inline std::int64_t Point_feature_grid::column_(double x) const
{
  const double i = (x - m_x0) * m_inverse_cell;
  if (!(i >= 1.0))
    return 0;
  return i >= static_cast<double>(m_columns - 1) ? m_columns - 1 : static_cast<std::int64_t>(i);
}

inline std::int64_t Point_feature_grid::row_(double y) const
{
  const double j = (y - m_y0) * m_inverse_cell;
  if (!(j >= 1.0))
    return 0;
  return j >= static_cast<double>(m_rows - 1) ? m_rows - 1 : static_cast<std::int64_t>(j);
}

template <typename Point_at>
void Point_feature_grid::build(std::size_t count, const Point_at& point_at, double cell_size)
{
  build_(count, point_at, cell_size);
}

template <typename Point_at>
bool Point_feature_grid::build_in_point_order(std::size_t count, const Point_at& point_at,
                                              double cell_size)
{
  if (!build_(count, point_at, cell_size))
    return false;
  // Points spread too wide for cells are in none: nothing tells whether
  // two are equal.
  if (m_columns == 0)
    return count == 0;
  // Equal points share a cell: each cell sorted, its equal neighbours
  // found, finds every pair. Nearly every cell holds a point or two, sorted
  // in place; a crowded one (points close together in a wide view) is
  // sorted as a range.
  auto before = [](const Item& a, const Item& b) {
    return a.at.x != b.at.x ? a.at.x < b.at.x : a.at.y < b.at.y;
  };
  constexpr std::uint32_t few = 16;
  const std::size_t cells = m_start.size() - 1;
  for (std::size_t c = 0; c < cells; ++c) {
    const std::uint32_t first = m_start[c], end = m_start[c + 1];
    if (end - first > few) {
      std::sort(m_items.begin() + first, m_items.begin() + end, before);
      for (std::uint32_t b = first + 1; b < end; ++b)
        if (!before(m_items[b - 1], m_items[b]))
          return false;
      continue;
    }
    for (std::uint32_t b = first + 1; b < end; ++b) {
      const Item item = m_items[b];
      std::uint32_t to = b;
      for (; to > first; --to) {
        const Geometry::Point_2D& q = m_items[to - 1].at;
        if (q.x == item.at.x && q.y == item.at.y)
          return false;
        if (q.x != item.at.x ? q.x < item.at.x : q.y < item.at.y)
          break;
        m_items[to] = m_items[to - 1];
      }
      m_items[to] = item;
    }
  }
  return true;
}

template <typename Point_at>
bool Point_feature_grid::build_(std::size_t count, const Point_at& point_at, double cell_size)
{
  m_columns = m_rows = 0;
  m_start.clear();
  m_items.clear();
  Geometry::Envelope_2D bounds;
  bounds.set_empty();
  bool all_finite = true;
  // Envelope_2D::merge written out: it is called for every point.
  for (std::size_t k = 0; k < count; ++k) {
    const Geometry::Point_2D& p = point_at(k);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      all_finite = false;
      continue;
    }
    if (bounds.is_empty()) {
      bounds.xmin = bounds.xmax = p.x;
      bounds.ymin = bounds.ymax = p.y;
    } else {
      bounds.merge_ne(p);
    }
  }
  if (bounds.is_empty())
    return all_finite;
  // Without a size (a view of no resolution) one cell holds them all.
  if (!(cell_size > 0.0) || !std::isfinite(cell_size))
    cell_size = std::max({bounds.get_width(), bounds.get_height(), 1.0});
  // A cell for about every half point, however far apart the points lie.
  const double area =
      std::max(bounds.get_width(), cell_size) * std::max(bounds.get_height(), cell_size);
  const double most_cells = 2.0 * static_cast<double>(count) + 64.0;
  double cell = std::max(cell_size, std::sqrt(area / most_cells));
  cell =
      std::max({cell, bounds.get_width() / max_side_cells, bounds.get_height() / max_side_cells});
  if (!std::isfinite(cell))
    return all_finite;
  m_cell = cell;
  m_inverse_cell = 1.0 / cell;
  m_x0 = bounds.xmin;
  m_y0 = bounds.ymin;
  m_columns = static_cast<std::int64_t>(bounds.get_width() / cell) + 1;
  m_rows = static_cast<std::int64_t>(bounds.get_height() / cell) + 1;
  const std::size_t cells = static_cast<std::size_t>(m_columns * m_rows);
  // Counted into the cell's own start, which the sums turn into its end;
  // the points then go in from the last, each at one before its cell's
  // end, so that the ends come down to the starts with each cell in the
  // group's order, and no array of positions is needed beside the starts.
  m_start.assign(cells + 1, 0);
  std::vector<std::uint32_t> cell_of(count, static_cast<std::uint32_t>(cells));
  for (std::size_t k = 0; k < count; ++k) {
    const Geometry::Point_2D& p = point_at(k);
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      continue;
    cell_of[k] = static_cast<std::uint32_t>(row_(p.y) * m_columns + column_(p.x));
    ++m_start[cell_of[k]];
  }
  for (std::size_t c = 1; c < cells; ++c)
    m_start[c] += m_start[c - 1];
  m_start[cells] = m_start[cells - 1];
  m_items.resize(m_start[cells]);
  for (std::size_t k = count; k-- > 0;)
    if (cell_of[k] < cells)
      m_items[--m_start[cell_of[k]]] = Item{point_at(k), static_cast<std::uint32_t>(k)};
  return all_finite;
}

} // namespace Labeling
} // namespace Wexo_ostrel
