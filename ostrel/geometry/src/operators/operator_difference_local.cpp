// The difference operator: the cheap cases (empty, lower-dimensional or
// distant subtrahends, point minuends) are answered here; the rest is a
// topological overlay.
#include "operator_difference_local.h"

#include "overlay/clipper.h"
#include "model/internal_utils.h"
#include "topology/polygon_utils.h"
#include "overlay/topological_operations.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Computes a minus b as a ladder of exits, from emptiness, dimension and envelope checks through
// point tests to the overlay. The cursor fetches the subtrahend once, when constructed, then runs
// the operation through a function pointer on each input it pulls. One tolerance, taken from the
// joint extent of both operands, drives the envelope and point tests, while the overlay calls
// receive the spatial reference instead. Exits that remove nothing return the input pointer
// itself, so a result may share its object with the input.
std::shared_ptr<Point> empty_like(const Point& p)
{
  return std::make_shared<Point>(p.get_description());
}

// The points of a not marked, as a new multipoint; a itself when none is.
std::shared_ptr<Multi_point> without_marked(const std::shared_ptr<Multi_point>& a,
                                            const std::vector<bool>& marked)
{
  const int n = a->get_point_count();
  int first = 0;
  // Looking for the first marked point before allocating lets an untouched multipoint go back
  // without a copy.
  while (first < n && !marked[static_cast<std::size_t>(first)])
    ++first;
  if (first == n)
    return a;
  // release hands the new instance straight to the shared_ptr, which then owns it. The downcast
  // holds because create_instance is called on a Multi_point.
  std::shared_ptr<Multi_point> out(static_cast<Multi_point*>(a->create_instance().release()));
  // Unmarked points are copied in whole runs. With five points of which 1 and 4 are marked, the
  // runs added are [0, 1) and [2, 4). If all are marked, nothing is added and out stays empty.
  for (int i = 0; i < n;) {
    if (marked[static_cast<std::size_t>(i)]) {
      ++i;
      continue;
    }
    int end = i;
    while (end < n && !marked[static_cast<std::size_t>(end)])
      ++end;
    out->add(*a, i, end);
    i = end;
  }
  return out;
}

// Decides on each point by its coordinates alone, in index order, and finishes marking before
// anything is copied, so a is never modified.
template <class Remove>
std::shared_ptr<Multi_point> filter(const std::shared_ptr<Multi_point>& a, Remove&& remove)
{
  const int n = a->get_point_count();
  std::vector<bool> marked(static_cast<std::size_t>(n), false);
  for (int i = 0; i < n; ++i)
    marked[static_cast<std::size_t>(i)] = remove(a->get_xy(i));
  return without_marked(a, marked);
}

} // namespace

std::shared_ptr<Geometry_cursor>
Operator_difference_local::execute(const std::shared_ptr<Geometry_cursor>& inputs,
                                   const std::shared_ptr<Geometry_cursor>& subtractor,
                                   const std::shared_ptr<Spatial_reference>& sr,
                                   Progress_tracker* tracker) const
{
  // No difference is computed here, only on next(). The tracker is passed as a raw pointer, so it
  // must outlive the cursor.
  return std::make_shared<Operator_pairwise_cursor>(inputs, subtractor, sr, tracker,
                                                    &Operator_difference_local::difference);
}

Operator_pairwise_cursor::Operator_pairwise_cursor(const std::shared_ptr<Geometry_cursor>& inputs,
                                                   const std::shared_ptr<Geometry_cursor>& second,
                                                   const std::shared_ptr<Spatial_reference>& sr,
                                                   Progress_tracker* tracker, Operation operation)
    : m_input(inputs), m_tracker(tracker), m_sr(sr), m_operation(operation), m_finished(!second)
{
  // Only the first geometry of the second cursor is read; any that follow are ignored.
  if (second)
    m_second = second->next();
  // Without a second operand there is nothing defined to compute.
  m_finished = m_finished || !m_second || !m_input;
}

std::shared_ptr<Geometry> Operator_pairwise_cursor::next()
{
  if (m_finished)
    return nullptr;
  std::shared_ptr<Geometry> g = m_input->next();
  if (!g)
    return nullptr;
  // The ID has to be read after m_input->next(), so that it belongs to the geometry just fetched.
  m_geometry_id = m_input->get_geometry_ID();
  return m_operation(g, m_second, m_sr, m_tracker);
}

std::shared_ptr<Geometry> Operator_difference_local::difference(
    const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& b,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker)
{
  // Handled before any envelope is queried, so the tolerance and distance steps below only see
  // operands with an extent.
  if (a->is_empty() || b->is_empty())
    return a;
  const int dim_a = a->get_dimension(), dim_b = b->get_dimension();
  // Taking a line from a polygon, or a point from a line, leaves the minuend whole. Past this exit
  // dim_b is at least dim_a.
  if (dim_b < dim_a)
    return a;
  Envelope_2D env_a, env_b;
  a->query_envelope(env_a);
  b->query_envelope(env_b);
  Envelope_2D both = env_a;
  both.merge(env_b);
  // Both envelopes go into the tolerance, so the two operands are judged on the same scale.
  const double t = Internal_utils::calculate_tolerance_from_geometry(sr.get(), both, true);
  // The factor is 2√2, about twice what point_reach uses, so this rejection cannot drop a pair the
  // point tests would match. For t = 0.001 the margin is about 0.00283 against a reach of about
  // 0.00141.
  const double grow = t * 2.8284271247461903;
  if (!env_a.get_inflated(grow, grow).is_intersecting(env_b))
    return a;
  // A minuend that lies wholly inside or outside an area, with no boundary
  // near it, needs no graph: nothing of it is left, or all of it.
  if (dim_b == 2 && dim_a > 0 && b->get_geometry_type() == Geometry::enum_polygon &&
      Geometry::is_multi_path(a->get_geometry_type())) {
    // The test uses the minuend's envelope, not its vertices. 0 means outside and 1 inside; any
    // other answer falls through to the overlay.
    const int side =
        Topological_operations::envelope_side_of_area_(static_cast<const Polygon&>(*b), env_a, t);
    if (side == 0)
      return a;
    if (side == 1)
      return std::shared_ptr<Geometry>(a->create_instance());
  }
  // Only the part of the subtrahend near the minuend can take anything away:
  // the rest is cut off before the overlay cracks it. The cut runs well
  // outside the minuend, so the new edges along it meet nothing.
  std::shared_ptr<Geometry> near_b = b;
  // With t = 0.001, a minuend spanning 0 to 10 gives a clip box from -0.1 to 10.1. A polygon
  // already within the minuend's envelope is not clipped, and neither is an envelope subtrahend.
  if (dim_b == 2 && b->get_geometry_type() == Geometry::enum_polygon && !env_a.contains(env_b))
    near_b = Clipper::clip(b, env_a.get_inflated(100 * t, 100 * t), 0.0, 0.0);
  if (dim_b == 2 && dim_a == 1)
    return polyline_minus_area_(a, near_b, sr, tracker);

  const int type_a = a->get_geometry_type();
  if (type_a == Geometry::enum_point) {
    const auto p = std::static_pointer_cast<Point>(a);
    std::shared_ptr<Geometry> sub = b;
    // A lone segment is wrapped in a polyline so that one helper serves both kinds of line.
    if (Geometry::is_segment(sub->get_geometry_type())) {
      auto line = std::make_shared<Polyline>(sub->get_description());
      line->add_segment(static_cast<const Segment&>(*sub), true);
      sub = line;
    }
    // The case label is what makes each static cast below valid, so label and cast must change
    // together.
    switch (sub->get_geometry_type()) {
    case Geometry::enum_multi_point:
      return point_minus_multi_point_(p, std::static_pointer_cast<Multi_point>(sub), t);
    case Geometry::enum_polyline:
      return point_minus_polyline_(p, std::static_pointer_cast<Polyline>(sub), t);
    case Geometry::enum_polygon:
      return point_minus_polygon_(p, std::static_pointer_cast<Polygon>(sub), t);
    case Geometry::enum_point:
      return point_minus_point_(p, std::static_pointer_cast<Point>(sub), t);
    case Geometry::enum_envelope:
      return point_minus_envelope_(p, std::static_pointer_cast<Envelope>(sub), t);
    default:
      throw_invalid_argument_exception("invalid shape type");
    }
  }
  // Multipoint and polyline subtrahends have no shortcut here and break out to the overlay.
  if (type_a == Geometry::enum_multi_point) {
    const auto m = std::static_pointer_cast<Multi_point>(a);
    switch (b->get_geometry_type()) {
    case Geometry::enum_envelope:
      return multi_point_minus_envelope_(m, std::static_pointer_cast<Envelope>(b), t);
    case Geometry::enum_polygon:
      return multi_point_minus_polygon_(m, std::static_pointer_cast<Polygon>(b), t);
    case Geometry::enum_point:
      return multi_point_minus_point_(m, std::static_pointer_cast<Point>(b), t);
    default:
      break;
    }
  }
  return Topological_operations::difference(a, near_b, sr, tracker);
}

// Cutting the area out of a frame and intersecting would keep the stretches
// of the polyline that run along the area's boundary, which belong to the
// area; the overlay's difference drops them.
std::shared_ptr<Geometry> Operator_difference_local::polyline_minus_area_(
    const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& area,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker)
{
  // The type is compared before the lengths and point counts. The exact comparison is deliberately
  // strict: a result that only gained a vertex has a different count and is returned as a new
  // geometry.
  std::shared_ptr<Geometry> result = Topological_operations::difference(a, area, sr, tracker);
  // Nothing removed: the minuend itself.
  if (result->get_geometry_type() == a->get_geometry_type() &&
      result->calculate_length_2D() == a->calculate_length_2D() &&
      static_cast<const Multi_vertex_geometry&>(*result).get_point_count() ==
          static_cast<const Multi_vertex_geometry&>(*a).get_point_count())
    return a;
  return result;
}

std::shared_ptr<Point>
Operator_difference_local::point_minus_point_(const std::shared_ptr<Point>& a,
                                              const std::shared_ptr<Point>& b, double tolerance)
{
  // The distance is Euclidean: at a tolerance of 0.001, points up to about 0.001414 apart count as
  // equal.
  return within_reach(a->get_xy(), b->get_xy(), point_reach(tolerance)) ? empty_like(*a) : a;
}

std::shared_ptr<Point> Operator_difference_local::point_minus_multi_point_(
    const std::shared_ptr<Point>& a, const std::shared_ptr<Multi_point>& b, double tolerance)
{
  const double r = point_reach(tolerance);
  const Point_2D p = a->get_xy();
  // One match settles the answer, so the scan stops at the first point within reach.
  for (int i = 0; i < b->get_point_count(); ++i)
    if (within_reach(p, b->get_xy(i), r))
      return empty_like(*a);
  return a;
}

std::shared_ptr<Point> Operator_difference_local::point_minus_envelope_(
    const std::shared_ptr<Point>& a, const std::shared_ptr<Envelope>& b, double tolerance)
{
  Envelope_2D env;
  b->query_envelope(env);
  // The local box grows by the plain tolerance, not by point_reach. For a box ending at x = 10 and
  // a tolerance of 0.001, x = 10.0005 is removed and x = 10.002 is kept.
  env.inflate(tolerance, tolerance);
  return env.contains(a->get_xy()) ? empty_like(*a) : a;
}

std::shared_ptr<Point>
Operator_difference_local::point_minus_polygon_(const std::shared_ptr<Point>& a,
                                                const std::shared_ptr<Polygon>& b, double tolerance)
{
  // Every answer other than outside removes the point, so a point reported on the boundary goes
  // too.
  return Polygon_utils::is_point_in_polygon_2D(*b, a->get_xy(), tolerance) !=
                 Polygon_utils::pi_p_outside
             ? empty_like(*a)
             : a;
}

std::shared_ptr<Point> Operator_difference_local::point_minus_polyline_(
    const std::shared_ptr<Point>& a, const std::shared_ptr<Polyline>& b, double tolerance)
{
  const double r = point_reach(tolerance);
  const Point_2D p = a->get_xy();
  Multi_path::Segment_iterator it = b->query_segment_iterator();
  while (it.next_path()) {
    while (it.has_next_segment()) {
      const Segment* s = it.next_segment();
      Envelope_2D env;
      s->query_envelope(env);
      // The box is grown by r, the widest reach tested below; growing it by the tolerance alone
      // could skip a segment whose end lies within r.
      if (!env.get_inflated(r, r).contains(p))
        continue;
      // The ends get the wider reach r, while the segment test uses the plain tolerance. At 0.001,
      // a point 0.0012 beyond an end is still removed.
      if (s->is_intersecting_point_(p, tolerance, false) || within_reach(p, s->get_start_xy(), r) ||
          within_reach(p, s->get_end_xy(), r))
        return empty_like(*a);
    }
  }
  return a;
}

std::shared_ptr<Multi_point> Operator_difference_local::multi_point_minus_point_(
    const std::shared_ptr<Multi_point>& a, const std::shared_ptr<Point>& b, double tolerance)
{
  const double r = point_reach(tolerance);
  const Point_2D q = b->get_xy();
  // Capturing by reference is sound because filter calls the lambda only before it returns.
  return filter(a, [&](const Point_2D& p) { return within_reach(p, q, r); });
}

std::shared_ptr<Multi_point> Operator_difference_local::multi_point_minus_envelope_(
    const std::shared_ptr<Multi_point>& a, const std::shared_ptr<Envelope>& b, double tolerance)
{
  Envelope_2D env;
  b->query_envelope(env);
  env.inflate(tolerance, tolerance);
  // Uses the same grown box as point_minus_envelope_, so a point gets the same answer alone or in
  // a multipoint, given equal tolerances.
  return filter(a, [&](const Point_2D& p) { return env.contains(p); });
}

std::shared_ptr<Multi_point> Operator_difference_local::multi_point_minus_polygon_(
    const std::shared_ptr<Multi_point>& a, const std::shared_ptr<Polygon>& b, double tolerance)
{
  Envelope_2D env;
  b->query_envelope(env);
  env.inflate(tolerance, tolerance);
  // The box check runs first and spares far points the costlier polygon test. The box must include
  // the tolerance, or points just outside the polygon's extent would be kept without being tested.
  return filter(a, [&](const Point_2D& p) {
    return env.contains(p) &&
           Polygon_utils::is_point_in_polygon_2D(*b, p, tolerance) != Polygon_utils::pi_p_outside;
  });
}

} // namespace Geometry
} // namespace Wexo_ostrel
