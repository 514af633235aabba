// The local difference operator and its cursor. Points and multipoints are
// answered by distance and point-in-polygon tests; other pairs go to the
// topology graph.
#pragma once

#include "geometry/operators/operator_difference.h"
#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Geometry {

class Envelope;
class Multi_point;
class Point;
class Polygon;
class Polyline;

class Operator_difference_local final : public Operator_difference {
public:
  explicit Operator_difference_local(Operator_factory* factory) : Operator_difference(factory) {}

  using Operator_difference::execute;
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& inputs,
                                           const std::shared_ptr<Geometry_cursor>& subtractor,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           Progress_tracker* tracker) const override;

  static std::shared_ptr<Geometry> difference(const std::shared_ptr<Geometry>& a,
                                              const std::shared_ptr<Geometry>& b,
                                              const std::shared_ptr<Spatial_reference>& sr,
                                              Progress_tracker* tracker);

  // Each returns the minuend itself when nothing is removed, else a new
  // (possibly empty) geometry of its class.
  static std::shared_ptr<Geometry>
  polyline_minus_area_(const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& area,
                       const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker);
  static std::shared_ptr<Point> point_minus_point_(const std::shared_ptr<Point>& a,
                                                   const std::shared_ptr<Point>& b,
                                                   double tolerance);
  static std::shared_ptr<Point> point_minus_multi_point_(const std::shared_ptr<Point>& a,
                                                         const std::shared_ptr<Multi_point>& b,
                                                         double tolerance);
  static std::shared_ptr<Point> point_minus_polyline_(const std::shared_ptr<Point>& a,
                                                      const std::shared_ptr<Polyline>& b,
                                                      double tolerance);
  static std::shared_ptr<Point> point_minus_polygon_(const std::shared_ptr<Point>& a,
                                                     const std::shared_ptr<Polygon>& b,
                                                     double tolerance);
  static std::shared_ptr<Point> point_minus_envelope_(const std::shared_ptr<Point>& a,
                                                      const std::shared_ptr<Envelope>& b,
                                                      double tolerance);
  static std::shared_ptr<Multi_point>
  multi_point_minus_point_(const std::shared_ptr<Multi_point>& a, const std::shared_ptr<Point>& b,
                           double tolerance);
  static std::shared_ptr<Multi_point>
  multi_point_minus_polygon_(const std::shared_ptr<Multi_point>& a,
                             const std::shared_ptr<Polygon>& b, double tolerance);
  static std::shared_ptr<Multi_point>
  multi_point_minus_envelope_(const std::shared_ptr<Multi_point>& a,
                              const std::shared_ptr<Envelope>& b, double tolerance);
};

// The cursor of the difference and of the symmetric difference: one result
// per input against one fixed second operand, with the input's ID.
class Operator_pairwise_cursor final : public Geometry_cursor {
public:
  using Operation = std::shared_ptr<Geometry> (*)(const std::shared_ptr<Geometry>&,
                                                  const std::shared_ptr<Geometry>&,
                                                  const std::shared_ptr<Spatial_reference>&,
                                                  Progress_tracker*);
  // A null second cursor makes a cursor that yields nothing.
  Operator_pairwise_cursor(const std::shared_ptr<Geometry_cursor>& inputs,
                           const std::shared_ptr<Geometry_cursor>& second,
                           const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker,
                           Operation operation);

  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return m_geometry_id; }

private:
  std::shared_ptr<Geometry_cursor> m_input;
  Progress_tracker* m_tracker;
  std::shared_ptr<Spatial_reference> m_sr;
  std::shared_ptr<Geometry> m_second;
  Operation m_operation;
  int m_geometry_id = -1;
  bool m_finished;
};

// The reach within which two points count as one: √2 tolerances, slightly
// widened, so that what clustering would merge is treated as the same point.
inline double point_reach(double tolerance)
{
  return tolerance * 1.4142135623730951 * 1.00001;
}

// Within r, boundary included.
inline bool within_reach(const Point_2D& p, const Point_2D& q, double r)
{
  const double dx = p.x - q.x, dy = p.y - q.y;
  return dx * dx + dy * dy <= r * r;
}

} // namespace Geometry
} // namespace Wexo_ostrel
