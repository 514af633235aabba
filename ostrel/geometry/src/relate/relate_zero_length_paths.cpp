// The cells of a line with point paths come from those of its line and of
// its loose points: the interior row takes the larger of the two, the
// boundary row is the line's, and an exterior cell is the line's but for
// one case. Where the line's exterior meets a part of the other operand in
// single points only (the points of a point set, the end points of a line),
// the loose points may be exactly those, and the cell is then empty.
#include "relate/relate_zero_length_paths.h"

#include "relate/relational_operations.h"
#include "relate/relational_operations_matrix.h"

#include "geometry/multi_point.h"
#include "geometry/operators/boundary.h"
#include "geometry/point.h"
#include "geometry/polyline.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

void full_cells(const Geometry& a, const Geometry& b, double tolerance, Progress_tracker* progress,
                int cells[9])
{
  Relational_operations_matrix::compute_cells(a, b, tolerance, "222222222", progress, cells);
}

// The points of the part of g (0 interior, 1 boundary) when that part is a
// finite set of points; null otherwise.
std::unique_ptr<Multi_point> points_of_part(const Geometry& g, int part, Progress_tracker* progress)
{
  const int type = g.get_geometry_type();
  if (part == 0 && (type == Geometry::enum_point || type == Geometry::enum_multi_point)) {
    auto points = std::unique_ptr<Multi_point>(new Multi_point(g.get_description()));
    if (type == Geometry::enum_point) {
      points->add(static_cast<const Point&>(g));
    } else {
      const Multi_point& source = static_cast<const Multi_point&>(g);
      Point p;
      for (int i = 0, n = source.get_point_count(); i < n; ++i) {
        source.get_point_by_val(i, p);
        points->add(p);
      }
    }
    return points;
  }
  if (part == 1 && type == Geometry::enum_polyline) {
    auto boundary = Boundary::calculate(g, progress);
    if (boundary && boundary->get_geometry_type() == Geometry::enum_multi_point)
      return std::unique_ptr<Multi_point>(static_cast<Multi_point*>(boundary.release()));
    return std::unique_ptr<Multi_point>(new Multi_point(g.get_description()));
  }
  return nullptr;
}

// The paths of some length of source into line, and the points of its paths
// of zero length that the line does not cover into loose.
void split(const Polyline& source, double tolerance, Progress_tracker* progress, Polyline& line,
           Multi_point& loose)
{
  std::vector<int> point_paths;
  for (int path = 0, n = source.get_path_count(); path < n; ++path) {
    if (is_zero_length_path(source, path))
      point_paths.push_back(path);
    else
      line.add_path(source, path, true);
  }
  Point p;
  int c[9];
  for (const int path : point_paths) {
    source.get_point_by_val(source.get_path_start(path), p);
    full_cells(p, line, tolerance, progress, c);
    if (c[0] < 0 && c[1] < 0)
      loose.add(p);
  }
}

} // namespace

bool is_zero_length_path(const Polyline& line, int path)
{
  const Point_2D first = line.get_xy(line.get_path_start(path));
  for (int v = line.get_path_start(path) + 1, end = line.get_path_end(path); v < end; ++v)
    if (!(line.get_xy(v) == first))
      return false;
  return true;
}

bool mixes_zero_length_paths(const Geometry& g)
{
  if (g.get_geometry_type() != Geometry::enum_polyline || g.is_empty())
    return false;
  const Polyline& line = static_cast<const Polyline&>(g);
  if (line.has_non_linear_segments())
    return false;
  bool zero = false, some = false;
  for (int path = 0, n = line.get_path_count(); path < n && !(zero && some); ++path)
    (is_zero_length_path(line, path) ? zero : some) = true;
  return zero && some;
}

void mixed_line_cells(const Geometry& a, const Geometry& b, double tolerance,
                      Progress_tracker* progress, int cells[9])
{
  if (!mixes_zero_length_paths(a)) {
    int t[9];
    mixed_line_cells(b, a, tolerance, progress, t);
    for (int i = 0; i < 9; ++i)
      cells[i] = t[(i % 3) * 3 + i / 3];
    return;
  }
  Polyline line(a.get_description());
  Multi_point loose(a.get_description());
  split(static_cast<const Polyline&>(a), tolerance, progress, line, loose);
  Point p;
  int c[9];

  int with_line[9];
  full_cells(line, b, tolerance, progress, with_line);
  std::copy(with_line, with_line + 9, cells);
  if (loose.is_empty())
    return;
  int with_points[9];
  full_cells(loose, b, tolerance, progress, with_points);
  for (int x = 0; x < 3; ++x)
    cells[x] = std::max(with_line[x], with_points[x]);
  for (int x = 0; x < 2; ++x) {
    if (with_line[6 + x] != 0)
      continue;
    std::unique_ptr<Multi_point> points;
    if (x == 0 && mixes_zero_length_paths(b)) {
      // The interior of such a line meets the exterior in single points
      // only where its own line does not reach the exterior at all.
      Polyline line_b(b.get_description());
      points.reset(new Multi_point(b.get_description()));
      split(static_cast<const Polyline&>(b), tolerance, progress, line_b, *points);
      full_cells(line, line_b, tolerance, progress, c);
      if (c[2 * 3] >= 0)
        continue;
    } else {
      points = points_of_part(b, x, progress);
    }
    if (!points)
      continue;
    // Empty unless one of them lies off the line and off the loose points.
    bool left = false;
    for (int i = 0, n = points->get_point_count(); i < n && !left; ++i) {
      points->get_point_by_val(i, p);
      full_cells(p, line, tolerance, progress, c);
      if (c[2] < 0)
        continue;
      full_cells(p, loose, tolerance, progress, c);
      left = c[0] < 0;
    }
    cells[6 + x] = left ? 0 : -1;
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
