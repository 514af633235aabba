// The difference operator (type 10002): what lies in the minuend but not
// in the subtrahend; the minuend itself where nothing is removed.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operator.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_difference : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_difference; }
  static std::shared_ptr<Operator_difference> local();
  static std::shared_ptr<Operator_difference> from_engine(Operator_factory& factory);

  // One result per input, with its ID; only the first geometry of subtractor
  // is used, and a null subtractor cursor makes a cursor that yields nothing.
  virtual std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& inputs,
                                                   const std::shared_ptr<Geometry_cursor>& subtractor,
                                                   const std::shared_ptr<Spatial_reference>& sr,
                                                   Progress_tracker* tracker) const = 0;
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& a, const std::shared_ptr<Geometry>& b,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            Progress_tracker* tracker) const;

protected:
  using Operator::Operator;
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
