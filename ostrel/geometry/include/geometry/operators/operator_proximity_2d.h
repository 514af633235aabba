// The planar proximity operator (type 10500): the nearest coordinate, the
// nearest vertex and the vertices within a radius of a query point.
#pragma once

#include "geometry/operator.h"
#include "geometry/point_2d.h"
#include "geometry/proximity_2d_result.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Operator_proximity_2D : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_proximity_2D; }
  static std::shared_ptr<Operator_proximity_2D> local();
  static std::shared_ptr<Operator_proximity_2D> from_engine(Operator_factory& factory);

  // A NaN query raises "NAN xy coordinates are not allowed"; an empty
  // geometry gives an empty result, envelopes and lone segments
  // Not_implemented_exception. test_interior makes a polygon's inside
  // distance 0; compute_side sets the right-side flag.
  virtual Proximity_2D_result get_nearest_coordinate(const Geometry& geometry,
                                                     const Point_2D& point, bool test_interior,
                                                     bool compute_side) const = 0;
  virtual Proximity_2D_result get_nearest_vertex(const Geometry& geometry,
                                                 const Point_2D& point) const = 0;
  // At most max_vertex_count vertices within search_radius (inclusive),
  // closest first; a count of 0 raises Invalid_argument_exception.
  virtual std::vector<Proximity_2D_result>
  get_nearest_vertices(const Geometry& geometry, const Point_2D& point, double search_radius,
                       unsigned max_vertex_count) const = 0;

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
