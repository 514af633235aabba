// The local symmetric difference operator: point cases by distance tests,
// operands of different dimensions by the higher one, the rest on the
// topology graph.
#pragma once

#include "geometry/operators/operator_symmetric_difference.h"

namespace Wexo_ostrel {
namespace Geometry {

// Declares the symmetric difference operator, whose cursor-based execute applies one static
// function to pairs of inputs. That function chooses between two point helpers, the topology code
// and returning an operand as it stands.
class Multi_point;
class Point;

class Operator_symmetric_difference_local final : public Operator_symmetric_difference {
public:
  explicit Operator_symmetric_difference_local(Operator_factory* factory)
      : Operator_symmetric_difference(factory)
  {
  }

  using Operator_symmetric_difference::execute;
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& inputs,
                                           const std::shared_ptr<Geometry_cursor>& second,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           Progress_tracker* tracker) const override;

  // Both operands must be non-null, as they are dereferenced at once. The result may be one of the
  // operands itself, so changing it can change the input.
  static std::shared_ptr<Geometry>
  symmetric_difference(const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& b,
                       const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker);
  static std::shared_ptr<Multi_point> point_sym_diff_point_(const std::shared_ptr<Point>& a,
                                                            const std::shared_ptr<Point>& b,
                                                            double tolerance);
  // Builds a new multipoint and leaves m untouched. p is added only when no member lies within
  // reach of it.
  static std::shared_ptr<Multi_point>
  multi_point_sym_diff_point_(const std::shared_ptr<Multi_point>& m,
                              const std::shared_ptr<Point>& p, double tolerance);
};

} // namespace Geometry
} // namespace Wexo_ostrel
