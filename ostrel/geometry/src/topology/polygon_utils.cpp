// Point classification against areas and lines, over the point-in-polygon
// helper and the segments of the geometries.
#include "topology/polygon_utils.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_path.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"
#include "model/multi_path_impl.h"
#include "model/multi_path_segment_iterator_impl.h"
#include "topology/point_in_polygon_helper.h"

#include <algorithm>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// The helper answers 0, 1 or −1, while Pi_p_result has 2 for the boundary, so a plain cast would
// give −1, which is no enumerator. Everything other than 0 and 1 becomes pi_p_boundary.
Polygon_utils::Pi_p_result from_helper(int r)
{
  return r == 0 ? Polygon_utils::pi_p_outside
                : (r == 1 ? Polygon_utils::pi_p_inside : Polygon_utils::pi_p_boundary);
}

// Shared guard of the batch tests. A count of 0 passes even with null arrays, because the loops
// that follow then touch nothing.
void check_batch(const Point_2D* points, int count, const Polygon_utils::Pi_p_result* results)
{
  if (count < 0 || (count > 0 && (points == nullptr || results == nullptr)))
    throw_invalid_argument_exception("");
}

} // namespace

Polygon_utils::Pi_p_result
Polygon_utils::is_point_in_polygon_2D(const Polygon& polygon, const Point_2D& p, double tolerance)
{
  return from_helper(PointInPolygonHelper::IsPointInPolygon(polygon, p, tolerance));
}

Polygon_utils::Pi_p_result Polygon_utils::is_point_in_polygon_2D(const Polygon& polygon,
                                                                 const Point& p, double tolerance)
{
  return from_helper(PointInPolygonHelper::IsPointInPolygon(polygon, p, tolerance));
}

// Folds the three-way answer to a bool: 1 (inside) and −1 (on the ring within the tolerance) both
// count as in, and only 0 is false.
bool Polygon_utils::is_point_in_ring_2D(const Polygon& polygon, int ring, const Point_2D& p,
                                        double tolerance)
{
  const auto& storage = static_cast<const Multi_path_impl&>(*polygon.get_impl_());
  return PointInPolygonHelper::IsPointInRing(storage, ring, p, tolerance) != 0;
}

// As with the single ring, a point on the boundary (−1) counts as in.
bool Polygon_utils::is_point_in_any_outer_ring(const Polygon& polygon, const Point_2D& p,
                                               double tolerance)
{
  return PointInPolygonHelper::is_point_in_any_outer_ring(polygon, p, tolerance) != 0;
}

void Polygon_utils::test_points_in_polygon_2D(const Polygon& polygon, const Point_2D* points,
                                              int count, double tolerance, Pi_p_result* results)
{
  // Has to come before the vector is sized: a negative count cast to std::size_t would ask for an
  // enormous allocation instead of raising the argument error.
  check_batch(points, count, results);
  // Through the helper's batch test, which prepares the polygon once for
  // all points.
  std::vector<int> classes(static_cast<std::size_t>(count));
  // The helper writes plain ints with −1 for the boundary, so its answers go through a separate
  // buffer and are translated one by one rather than written straight into results.
  PointInPolygonHelper::test_points(polygon, points, count, tolerance, classes.data());
  for (int i = 0; i < count; ++i)
    results[i] = from_helper(classes[i]);
}

void Polygon_utils::test_points_in_envelope_2D_(const Envelope_2D& envelope, const Point_2D* points,
                                                int count, double tolerance, Pi_p_result* results)
{
  check_batch(points, count, results);
  // An empty envelope is settled here, so neither box below is made from one.
  if (envelope.is_empty()) {
    for (int i = 0; i < count; ++i)
      results[i] = pi_p_outside;
    return;
  }
  const double h = tolerance * 0.5;
  Envelope_2D inner = envelope, outer = envelope;
  inner.inflate(-h, -h); // empty when the band swallows the envelope
  outer.inflate(h, h);
  for (int i = 0; i < count; ++i) {
    // The order of the tests matters: the grown box also covers the shrunk one, so asking it first
    // would report interior points as boundary. With tolerance 0 the boxes coincide, and a point
    // on an edge then comes out as inside.
    if (inner.contains(points[i]))
      results[i] = pi_p_inside;
    else if (outer.contains(points[i]))
      results[i] = pi_p_boundary;
    else
      results[i] = pi_p_outside;
  }
}

void Polygon_utils::test_points_in_area_2D(const Geometry& area, const Point_2D* points, int count,
                                           double tolerance, Pi_p_result* results)
{
  // Only the type is looked at here; the chosen batch test checks the arrays itself. An
  // unsupported type therefore raises its exception even for a count of 0.
  switch (area.get_geometry_type()) {
  case Geometry::enum_polygon:
    test_points_in_polygon_2D(static_cast<const Polygon&>(area), points, count, tolerance, results);
    return;
  case Geometry::enum_envelope: {
    Envelope_2D e;
    area.query_envelope(e);
    test_points_in_envelope_2D_(e, points, count, tolerance, results);
    return;
  }
  default:
    throw_invalid_call_exception("");
  }
}

void Polygon_utils::test_points_on_segment_(const Segment& segment, const Point_2D* points,
                                            int count, double tolerance, Pi_p_result* results)
{
  check_batch(points, count, results);
  for (int i = 0; i < count; ++i)
    results[i] =
        segment.is_intersecting_point_(points[i], tolerance, false) ? pi_p_boundary : pi_p_outside;
}

// Walks the segments once in the outer loops and the points in the inner one, so the work grows
// with segments times points. n holds the number of points without an answer, and the walk ends as
// soon as it reaches 0.
void Polygon_utils::test_points_on_polyline_2D_(const Polyline& polyline, const Point_2D* points,
                                                int count, double tolerance, Pi_p_result* results)
{
  check_batch(points, count, results);
  // Undecided points carry a provisional mark. A raster image of the line
  // would discard far points here first; none is built yet. The raster must
  // then have been built with at least this tolerance, or it would discard
  // points within the tolerance.
  constexpr auto undecided = static_cast<Pi_p_result>(1);
  // The mark has the value of pi_p_inside, an answer a line cannot give, so it differs from both
  // final results. It must not reach the caller, which is why the last loop replaces whatever is
  // left of it.
  for (int i = 0; i < count; ++i)
    results[i] = undecided;
  int n = count;
  const auto& storage = static_cast<const Multi_path_impl&>(*polyline.get_impl_());
  // One pass over the segments for every point still undecided.
  Segment_iterator_impl it(&storage);
  while (n > 0 && it.next_path()) {
    while (n > 0 && it.has_next_segment()) {
      const Segment* seg = it.next_segment();
      for (int i = 0; i < count; ++i) {
        // Testing the mark first skips the distance test for settled points and lets each point
        // lower n at most once. Without it, a point at a joint of two segments would be counted
        // twice and the walk could stop too early.
        if (results[i] == undecided && seg->is_intersecting_point_(points[i], tolerance, false)) {
          results[i] = pi_p_boundary;
          --n;
        }
      }
    }
  }
  // Points that no segment claimed are off the line.
  for (int i = 0; i < count; ++i)
    if (results[i] == undecided)
      results[i] = pi_p_outside;
}

void Polygon_utils::test_points_on_line_2D(const Geometry& line, const Point_2D* points, int count,
                                           double tolerance, Pi_p_result* results)
{
  // The type is read before either downcast, since the static casts below check nothing
  // themselves.
  const int type = line.get_geometry_type();
  if (type == Geometry::enum_polyline)
    test_points_on_polyline_2D_(static_cast<const Polyline&>(line), points, count, tolerance,
                                results);
  else if (Geometry::is_segment(type))
    test_points_on_segment_(static_cast<const Segment&>(line), points, count, tolerance, results);
  else
    throw_invalid_call_exception("");
}

// One decisive midpoint speaks for the whole of ring_a, so the answer holds only for rings that do
// not cross each other.
bool Polygon_utils::is_ring_in_ring_2D_(const Multi_path& multi_path, int ring_a, int ring_b,
                                        double tolerance)
{
  const auto& storage = static_cast<const Multi_path_impl&>(*multi_path.get_impl_());
  const int c = storage.get_path_count();
  if (ring_a < 0 || ring_a >= c || ring_b < 0 || ring_b >= c)
    throw_Corrupted_geometry_exception("");
  Segment_iterator_impl it(&storage);
  // Positions the iterator so that next_path enters ring_a. A ring without segments is refused
  // here, before the loop, so that it is not mistaken for one whose midpoints all lie on ring_b.
  it.reset_to_path(ring_a);
  if (!it.next_path() || !it.has_next_segment())
    throw_Corrupted_geometry_exception("");
  while (it.has_next_segment()) {
    // Midpoints still decide where rings touch at vertices: if ring_a has its corners on ring_b's
    // edges, each corner would give −1, while the middle of a side is normally clear of the
    // boundary. A −1 moves on to the next segment.
    const Point_2D mid = it.next_segment()->get_coord_2D(0.5);
    const int r = PointInPolygonHelper::IsPointInRing(storage, ring_b, mid, tolerance);
    if (r == 1)
      return true;
    if (r == 0)
      return false;
  }
  // Reached when every midpoint of ring_a lies on ring_b within the tolerance, as happens when
  // both indexes name the same ring. Neither answer can then be given.
  throw_internal_error_exception("");
}

} // namespace Geometry
} // namespace Wexo_ostrel
