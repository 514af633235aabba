// The generalize operator (type 10204): removes vertices of polylines and
// polygons while the result stays within a deviation of the input, by
// farthest-point splitting path by path. Curves are flattened first. The
// rings of a polygon keep, beyond that, the vertices without which they
// would cross or touch each other or themselves; a ring reduced to two
// vertices still collapses (written flat, or removed with the flag).
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operator.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;

class Operator_generalize : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_generalize; }
  static std::shared_ptr<Operator_generalize> local();
  static std::shared_ptr<Operator_generalize> from_engine(Operator_factory& factory);

  // remove_degenerate_parts drops rings reduced to two vertices and open
  // paths reduced to two vertices within the deviation of each other.
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geometries, double max_deviation,
          bool remove_degenerate_parts, Progress_tracker* progress) const = 0;
  // A null geometry raises "null param is not allowed."; points, multipoints
  // and empty geometries come back themselves.
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                            double max_deviation, bool remove_degenerate_parts,
                                            Progress_tracker* progress) const = 0;

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
