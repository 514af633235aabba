// The offset operator (type 10108): moves the boundary of a linear or
// areal geometry sideways by a distance, positive to the right of the
// direction of travel, joining corners round, bevelled, mitred or square.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operator.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_offset : public Operator {
public:
  enum Join_type { Round = 0, Bevel = 1, Miter = 2, Square = 3 };

  Operator_type get_operator_type() const override { return Type_offset; }
  static std::shared_ptr<Operator_offset> local();
  static std::shared_ptr<Operator_offset> from_engine(Operator_factory& factory);

  // bevel_ratio cuts miters reaching farther than |distance * ratio|; a
  // flatten error of 0 or less is the spatial reference's tolerance.
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geometries,
          const std::shared_ptr<Spatial_reference>& sr, double distance, Join_type join,
          double bevel_ratio, double flatten_error, Progress_tracker* progress) const = 0;
  // Distance 0 and empty geometries come back themselves; points raise
  // Invalid_argument_exception. An envelope grows for a positive distance.
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            double distance, Join_type join, double bevel_ratio,
                                            double flatten_error,
                                            Progress_tracker* progress) const = 0;

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
