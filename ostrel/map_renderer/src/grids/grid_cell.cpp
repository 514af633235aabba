// Building zone cells: each side is densified on its own (so corners stay
// exact), the four are chained into one ring sharing their corners, and a
// failure anywhere gives the empty cell rather than a ring with a gap,
// which would clip lines and place labels wrongly.
#include "map_renderer/grids/grid_cell.h"

#include <cmath>

#include "map_renderer/grids/geom_util.h"
#include "map_renderer/grids/grid_util.h"
#include "map_renderer/grids/projection_cache.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Point_2D;

// The result for a cell that could not be built. It has no points, which the centre and central
// line methods test for before they read corners.
const Grid_cell Grid_cell::empty_cell{};

namespace {

constexpr double epsilon = 2.220446049250313e-16;
// Compared with a cross product, twice the area of a triangle, so it is in squared map units and
// not a distance.
constexpr double straightness_tolerance = 0.01;
constexpr double densify_tolerance = 0.001;

Point_2D midpoint(const Point_2D& a, const Point_2D& b)
{
  return Point_2D((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// A failed projection becomes NaN instead of an error. Comparisons with NaN are false, so a sample
// that failed cannot make the cell count as rectangular or straight.
Point_2D projected(double lon, double lat, Projection_cache& cache)
{
  Point_2D out;
  if (!cache.project_to(Grid_util::wgs84_wkid, Point_2D(lon, lat), out))
    out.set_NAN();
  return out;
}

} // namespace

// The ring starts at the south-west corner and runs over north-west, north-east and south-east, so
// edge 0 is the west side, 1 the north, 2 the east and 3 the south. The other methods rely on this
// numbering.
Grid_cell Grid_cell::construct(double west, double south, double east, double north,
                               Projection_cache& cache)
{
  const Point_2D sw(west, south), nw(west, north), ne(east, north), se(east, south);

  const Point_2D psw = projected(west, south, cache);
  const Point_2D pwm = projected(west, (south + north) / 2, cache);
  const Point_2D pnw = projected(west, north, cache);
  const Point_2D psm = projected((west + east) / 2, south, cache);
  const Point_2D pse = projected(east, south, cache);
  const bool vertical = std::fabs(pwm.x - psw.x) <= epsilon && std::fabs(pnw.x - psw.x) <= epsilon;
  const bool horizontal =
      std::fabs(psm.y - psw.y) <= epsilon && std::fabs(pse.y - psw.y) <= epsilon;
  // Zero when the west side's two ends and its middle lie on one line. With ends (0, 0) and (0,
  // 10), a middle at (0.0005, 5) gives 0.005 and passes, while (1, 5) gives 10 and fails.
  const bool straight = std::fabs((psw.y - pnw.y) * (psw.x - pwm.x) -
                                  (psw.y - pwm.y) * (psw.x - pnw.x)) <= straightness_tolerance;

  std::vector<Point_2D> sides[4];
  const Point_2D ends[4][2] = {{sw, nw}, {nw, ne}, {ne, se}, {se, sw}};
  for (int i = 0; i < 4; ++i) {
    Grid_util::project_and_densify_line_from_wgs84(ends[i][0], ends[i][1], densify_tolerance, cache,
                                                   sides[i]);
    if (sides[i].empty())
      return empty_cell;
  }

  Grid_cell cell;
  // Neighbouring sides share a corner, so three duplicates drop out; the fourth stays and closes
  // the ring. Four sides of two points give 8 - 3 = 5: four corners and the first one again. No
  // side is empty here, so the unsigned sum cannot go below zero.
  const std::size_t total =
      sides[0].size() + sides[1].size() + sides[2].size() + sides[3].size() - 3;
  if (total <= 3)
    return cell;
  cell.points.reserve(total);
  for (int i = 0; i < 4; ++i) {
    cell.edge_start[std::size_t(i)] = std::int32_t(cell.points.size());
    // Sides 0 to 2 leave out their last point because the next side starts with it.
    const std::size_t n = i < 3 ? sides[i].size() - 1 : sides[i].size();
    cell.points.insert(cell.points.end(), sides[i].begin(), sides[i].begin() + std::ptrdiff_t(n));
  }
  for (const Point_2D& p : cell.points) {
    if (p.is_NAN())
      return empty_cell;
    cell.envelope.merge(p);
  }
  cell.is_rectangle = vertical && horizontal;
  cell.straight_edges = straight;
  return cell;
}

// Joins a column of cells into one ring; the cells must be given from south to north. The edges
// between neighbours are left out: only the west and east sides of each cell, the north side of
// the last and the south side of the first are used.
Grid_cell Grid_cell::construct_from_south_north_adjacent(const std::vector<Grid_cell>& cells)
{
  Grid_cell out;
  if (cells.empty())
    return out;
  const std::size_t k = cells.size();
  std::size_t count =
      std::size_t(cells.front().edge_size(3)) + std::size_t(cells.back().edge_size(1));
  for (const Grid_cell& c : cells)
    count += std::size_t(c.edge_size(0)) + std::size_t(c.edge_size(2));
  // The ring takes 2k + 2 edges and all but the last drop their end point. Two cells with
  // two-point edges give 12 - 5 = 7 points.
  count -= 2 * k + 1;
  out.points.reserve(count);

  // Appends edge e of c without its last point (or with it when `whole`).
  const auto append = [&out](const Grid_cell& c, int e, bool whole) {
    const auto first = c.points.begin() + c.edge_first(e);
    const auto last = c.points.begin() + c.edge_last(e) + (whole ? 1 : 0);
    out.points.insert(out.points.end(), first, last);
  };
  for (const Grid_cell& c : cells)
    append(c, 0, false);
  out.edge_start[1] = std::int32_t(out.points.size());
  append(cells.back(), 1, false);
  out.edge_start[2] = std::int32_t(out.points.size());
  // Each east edge runs from north to south, so the cells are taken from the last to the first to
  // keep the ring continuous.
  for (std::size_t i = k; i-- > 0;)
    append(cells[i], 2, false);
  out.edge_start[3] = std::int32_t(out.points.size());
  append(cells.front(), 3, true);

  out.envelope = cells.front().envelope;
  out.is_rectangle = true;
  out.straight_edges = true;
  for (const Grid_cell& c : cells) {
    out.envelope.merge(c.envelope);
    out.is_rectangle = out.is_rectangle && c.is_rectangle;
    out.straight_edges = out.straight_edges && c.straight_edges;
  }
  return out;
}

// Gives south-west, north-west, north-east, south-east. The cell must not be empty, since the
// points are indexed unchecked.
void Grid_cell::corners(Point_2D out[4]) const
{
  for (std::size_t i = 0; i < 4; ++i)
    out[i] = points[std::size_t(edge_start[i])];
}

bool Grid_cell::central_west_east_line(Point_2D& from, Point_2D& to) const
{
  if (empty())
    return false;
  Point_2D c[4];
  corners(c);
  // Corners 0 and 1 bound the west side, 2 and 3 the east. The line is straight between the two
  // midpoints even where the sides are curved.
  from = midpoint(c[0], c[1]);
  to = midpoint(c[2], c[3]);
  return true;
}

bool Grid_cell::central_south_north_line(Point_2D& from, Point_2D& to) const
{
  if (empty())
    return false;
  Point_2D c[4];
  corners(c);
  from = midpoint(c[0], c[3]);
  to = midpoint(c[2], c[1]);
  return true;
}

bool Grid_cell::centre_point(Point_2D& out) const
{
  if (empty())
    return false;
  if (is_rectangle) {
    out = Point_2D((envelope.xmin + envelope.xmax) / 2, (envelope.ymin + envelope.ymax) / 2);
    return true;
  }
  Point_2D we0, we1, sn0, sn1;
  central_west_east_line(we0, we1);
  central_south_north_line(sn0, sn1);
  double t = 0;
  // t is the position along the west-east line, so the point is taken from that line: t = 0.5
  // between (0, 0) and (10, 0) gives (5, 0).
  if (Geom_util::intersect(we0, we1, sn0, sn1, t))
    out = Point_2D(we0.x + t * (we1.x - we0.x), we0.y + t * (we1.y - we0.y));
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
