// The boundary operator (type 10109).
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operator.h"

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;

class Operator_boundary : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_boundary; }
  virtual std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geoms,
                                                   Progress_tracker* progress) const = 0;
  // The boundary; an empty Point with the input's description for point-like
  // input.
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geom,
                                            Progress_tracker* progress) const = 0;

  static std::shared_ptr<Operator_boundary> local();
  static std::shared_ptr<Operator_boundary> from_engine(Operator_factory& factory);

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
