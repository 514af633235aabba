// The union operator (type 10001): all geometries of a cursor merged into
// one. Only the highest dimension among them counts; lower ones are
// absorbed.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_union : public Operator_with_accessors<Operator_union, Operator::Type_union> {
public:
  // The cursor yields the merged geometry once (null for no input); tock
  // takes one input geometry per call and is true once all are merged.
  virtual std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& inputs,
                                                   const std::shared_ptr<Spatial_reference>& sr,
                                                   Progress_tracker* tracker) const = 0;
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& a,
                                            const std::shared_ptr<Geometry>& b,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            Progress_tracker* tracker) const;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
