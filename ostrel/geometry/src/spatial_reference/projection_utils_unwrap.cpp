// Unwrapping of multipaths across the 180th meridian: every path is made
// continuous in x by whole turns, then moved so that it starts in the turn
// around a centre. Polygons then either get their holes put back inside
// their exterior rings, or are folded and rebuilt from the folded lines.
#include "spatial_reference/projection_utils.h"

#include "geometry/multi_path.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "model/multi_path_impl.h"
#include "overlay/polygon_from_polyline_helper.h"
#include "topology/polygon_utils.h"
#include "spatial_reference/spatial_reference_impl.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr int max_hole_moves = 20;

void move_path(Multi_path& mp, int path, double dx)
{
  const int end = mp.get_path_end(path);
  for (int v = mp.get_path_start(path); v < end; v++) {
    const Point_2D p = mp.get_xy(v);
    mp.set_xy(v, p.x + dx, p.y);
  }
}

void unwrap_path(Multi_path& mp, int path, double u, double box_xmin)
{
  const int s = mp.get_path_start(path);
  const int e = mp.get_path_end(path);
  if (e <= s)
    return;
  const bool closed = mp.is_closed_path(path);
  const double x0 = mp.get_xy(s).x;
  double offset = 0.0, prev = x0, min = x0;
  const double jump = 210.0 * u, turn = 360.0 * u;
  auto step = [&](int v, double x) {
    double t = x + offset;
    if (std::fabs(prev - t) > jump) {
      offset += prev - t < 0 ? -turn : turn;
      t = x + offset;
    }
    if (offset != 0.0 && v >= 0)
      mp.set_xy(v, t, mp.get_xy(v).y);
    min = std::min(min, t);
    prev = t;
  };
  for (int v = s + 1; v < e; v++)
    step(v, mp.get_xy(v).x);
  if (closed)
    step(-1, x0);
  const double shift = std::ceil((box_xmin - min) / turn) * turn;
  if (shift != 0.0 && std::isfinite(shift))
    move_path(mp, path, shift);
}

// One pass over the holes: each is moved east by whole turns, at most
// max_hole_moves times, until it lies in the last exterior ring before it.
// Returns the first hole that could not be placed, or -1.
int place_holes(Multi_path& mp, double turn)
{
  const auto& impl = *static_cast<const Multi_path_impl*>(mp.get_impl_());
  int exterior = 0;
  for (int i = 1; i < mp.get_path_count(); i++) {
    if (impl.calculate_ring_area_2D(i) > 0.0) {
      exterior = i;
      continue;
    }
    bool inside = false;
    for (int k = 0; k < max_hole_moves && !inside; k++) {
      inside = Polygon_utils::is_ring_in_ring_2D_(mp, i, exterior, 0.0);
      if (!inside)
        move_path(mp, i, turn);
    }
    if (!inside)
      return i;
  }
  return -1;
}

bool starts_or_ends_at(const Multi_path& mp, int skip, const Point_2D& p, bool at_start)
{
  for (int w = 0; w < mp.get_path_count(); w++) {
    if (w == skip || mp.get_path_size(w) == 0)
      continue;
    const int v = at_start ? mp.get_path_start(w) : mp.get_path_end(w) - 1;
    if (mp.get_xy(v) == p)
      return true;
  }
  return false;
}

// A ring round a pole that unwrapped to exactly one turn (the outline of a
// polar view clipped to a parallel) may start a rounding off the seam: the
// fold then cuts a sliver narrower than the tolerance off one end and drops
// it, leaving the other piece to end a rounding inside the box with nothing
// to continue it. Such an end is put on the seam it stands for; an end that
// another piece carries on from is left to that piece.
void snap_ends_to_seam(Multi_path& mp, const Envelope_2D& box, double tolerance)
{
  bool moved = false;
  for (int j = 0; j < mp.get_path_count(); j++) {
    if (mp.get_path_size(j) < 2)
      continue;
    for (const bool start : {true, false}) {
      const int v = start ? mp.get_path_start(j) : mp.get_path_end(j) - 1;
      const Point_2D p = mp.get_xy(v);
      const double to_west = p.x - box.xmin, to_east = box.xmax - p.x;
      const bool near_west = to_west > 0.0 && to_west <= tolerance;
      const bool near_east = to_east > 0.0 && to_east <= tolerance;
      if (!(near_west || near_east) || starts_or_ends_at(mp, j, p, !start))
        continue;
      mp.set_xy(v, near_west ? box.xmin : box.xmax, p.y);
      moved = true;
    }
  }
  if (moved)
    mp.notify_modified();
}

} // namespace

std::shared_ptr<Multi_path>
Projection_utils::geo_normalize(const std::shared_ptr<Multi_path>& geometry,
                                const std::shared_ptr<Spatial_reference_impl>& sr, double center,
                                double densify_distance, int mode)
{
  const bool polygon = geometry->get_geometry_type() == Geometry::enum_polygon;
  std::shared_ptr<Multi_path> g = geometry;
  if (polygon && mode != 0) {
    auto lines = std::make_shared<Polyline>(geometry->get_description());
    auto& impl = *static_cast<Multi_path_impl*>(lines->get_impl_());
    for (int i = 0; i < geometry->get_path_count(); i++) {
      lines->add_path(*geometry, i, true);
      impl.open_path_and_duplicate_start_vertex(i);
    }
    g = lines;
  }
  const double u = sr->get_value()->get_one_degree_GCS_unit();
  const double c = std::isnan(center) ? 0.0 : center;
  const double box_xmin = c - 180.0 * u;
  for (int i = 0; i < g->get_path_count(); i++)
    unwrap_path(*g, i, u, box_xmin);
  g->notify_modified();

  if (mode != 0) {
    auto folded =
        std::static_pointer_cast<Multi_path>(fold_into_360_degree_range(g, sr, c, true, 0.0));
    if (!polygon)
      return folded;
    // The folded open pieces close along the box, whose top and bottom are
    // the poles: a ring round a pole is bounded by that pole's edge.
    const Envelope_2D box(box_xmin, -90.0 * u, box_xmin + 360.0 * u, 90.0 * u);
    const double tolerance = sr->get_tolerance(Vertex_description::enum_xy);
    snap_ends_to_seam(*folded, box, tolerance);
    return Polygon_from_polyline_helper::create_polygon_from_polyline(
        folded, box, mode == 3, tolerance, densify_distance, -1);
  }
  if (!polygon || g->get_path_count() < 2)
    return g;
  const double turn = 360.0 * u;
  const int failed = place_holes(*g, turn);
  if (failed < 0)
    return g;
  move_path(*g, failed, -max_hole_moves * turn);
  // The first pass failed: the polygon is simplified and a second pass
  // tries again; a hole that still fits nowhere is then left where the
  // unwrapping put it, not one more turn away.
  auto simple = std::static_pointer_cast<Multi_path>(
      Operator_simplify::local()->execute(g, sr, false, nullptr));
  const int still_failed = place_holes(*simple, turn);
  if (still_failed >= 0)
    move_path(*simple, still_failed, -max_hole_moves * turn);
  return simple;
}

} // namespace Geometry
} // namespace Wexo_ostrel
