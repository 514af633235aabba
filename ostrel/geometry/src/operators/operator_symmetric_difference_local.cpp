// The symmetric difference operator. Points never reach the graph; the
// projection utilities call it for the rings of valid areas.
#include "operator_symmetric_difference_local.h"

#include "operator_difference_local.h"

#include "model/internal_utils.h"
#include "overlay/topological_operations.h"

#include "geometry/multi_point.h"
#include "geometry/point.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

// Computes what belongs to exactly one of two geometries, pair by pair through a pairwise cursor
// that is given the static function as its operation. That function settles empty operands first,
// then derives one tolerance from the joint extent for the cases involving a single point, and
// leaves operands of equal dimension to the topology code. Operands of different dimension yield
// the higher one unchanged.
std::shared_ptr<Geometry_cursor> Operator_symmetric_difference_local::execute(
    const std::shared_ptr<Geometry_cursor>& inputs, const std::shared_ptr<Geometry_cursor>& second,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker) const
{
  return std::make_shared<Operator_pairwise_cursor>(
      inputs, second, sr, tracker, &Operator_symmetric_difference_local::symmetric_difference);
}

std::shared_ptr<Geometry> Operator_symmetric_difference_local::symmetric_difference(
    const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& b,
    const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker)
{
  const int dim_a = a->get_dimension(), dim_b = b->get_dimension();
  // With both empty the higher dimension decides the result type, and b wins a tie. These early
  // returns hand back the operand itself, not a copy.
  if (a->is_empty() && b->is_empty())
    return dim_a > dim_b ? a : b;
  if (a->is_empty())
    return b;
  if (b->is_empty())
    return a;
  // Merging both extents makes the tolerance independent of operand order. Only the point helpers
  // use it; the topology calls receive the spatial reference instead.
  Envelope_2D env, other;
  a->query_envelope(env);
  b->query_envelope(other);
  env.merge(other);
  const double t = Internal_utils::calculate_tolerance_from_geometry(sr.get(), env, false);
  const int type_a = a->get_geometry_type(), type_b = b->get_geometry_type();
  if (type_a == Geometry::enum_point && type_b == Geometry::enum_point)
    return point_sym_diff_point_(std::static_pointer_cast<Point>(a),
                                 std::static_pointer_cast<Point>(b), t);
  // Two multipoints also take this path, since only pairs with a single point have their own
  // helpers.
  if (type_a == type_b)
    return Topological_operations::symmetric_difference(a, b, sr, tracker);
  if (dim_a == 0 && dim_b == 0) {
    if (type_a == Geometry::enum_multi_point)
      return multi_point_sym_diff_point_(std::static_pointer_cast<Multi_point>(a),
                                         std::static_pointer_cast<Point>(b), t);
    // The operation is symmetric, so the operands can be swapped to give the helper its multipoint
    // first.
    return multi_point_sym_diff_point_(std::static_pointer_cast<Multi_point>(b),
                                       std::static_pointer_cast<Point>(a), t);
  }
  // Reached by different types of equal dimension, such as a polygon and an envelope.
  if (dim_a == dim_b)
    return Topological_operations::symmetric_difference(a, b, sr, tracker);
  return dim_a > dim_b ? a : b;
}

std::shared_ptr<Multi_point> Operator_symmetric_difference_local::point_sym_diff_point_(
    const std::shared_ptr<Point>& a, const std::shared_ptr<Point>& b, double tolerance)
{
  auto out = std::make_shared<Multi_point>(a->get_description());
  // Points within reach cancel each other, leaving an empty multipoint and not null.
  if (!within_reach(a->get_xy(), b->get_xy(), point_reach(tolerance))) {
    out->add(*a);
    out->add(*b);
  }
  return out;
}

std::shared_ptr<Multi_point> Operator_symmetric_difference_local::multi_point_sym_diff_point_(
    const std::shared_ptr<Multi_point>& m, const std::shared_ptr<Point>& p, double tolerance)
{
  std::shared_ptr<Multi_point> out(static_cast<Multi_point*>(m->create_instance().release()));
  const double r = point_reach(tolerance);
  Envelope_2D env;
  m->query_envelope(env);
  // Growing the box by the reach keeps the quick test below from rejecting a point just outside
  // the extent that is still near a member.
  env.inflate(r, r);
  const Point_2D q = p->get_xy();
  const int n = m->get_point_count();
  std::vector<bool> hit(static_cast<std::size_t>(n), false);
  bool any = false;
  // The distance test stands left of the || so that it runs for every point. With the operands
  // swapped, the first hit would stop further marking and later duplicates would survive.
  if (env.contains(q))
    for (int i = 0; i < n; ++i)
      any = (hit[static_cast<std::size_t>(i)] = within_reach(m->get_xy(i), q, r)) || any;
  for (int i = 0; i < n; ++i)
    if (!hit[static_cast<std::size_t>(i)])
      out->add(*m, i, i + 1);
  // For members (0,0), (5,0), (5,0) and p at (5,0), both copies are dropped and p is not added,
  // leaving (0,0).
  if (!any)
    out->add(*p);
  return out;
}

} // namespace Geometry
} // namespace Wexo_ostrel
