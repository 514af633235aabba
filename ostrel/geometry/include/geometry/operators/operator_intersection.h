// The intersection operator (type 10000): each input geometry intersected
// with one intersector, either as one natural result per input or, under a
// dimension mask, as one result per requested dimension.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_intersection
    : public Operator_with_accessors<Operator_intersection, Operator::Type_intersection> {
public:
  // Only the first geometry of the intersector cursor is used. mask -1: one
  // result per input; 1 to 7 (bit 0 points, bit 1 lines, bit 2 areas): one
  // result per set bit, in ascending dimension, each with the input's ID.
  // Any other mask: Invalid_argument_exception "bad dimension mask".
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& inputs,
          const std::shared_ptr<Geometry_cursor>& intersector,
          const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker,
          int mask) const = 0;
  // The input itself where nothing is cut away.
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                            const std::shared_ptr<Geometry>& intersector,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            Progress_tracker* tracker) const;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
