// The extend operator (type 10007): the free ends of a polyline's paths
// lengthened along their end segments up to the nearest crossing with a
// second polyline, the extender.
#pragma once

#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Polyline;
class Progress_tracker;
class Spatial_reference;

class Operator_extend : public Operator_with_accessors<Operator_extend, Operator::Type_extend> {
public:
  // Option bits; they combine, except keep and no end attributes.
  enum Extend_options : int {
    // Move the end vertex to the crossing instead of adding a segment.
    relocate_ends = 1,
    // The new end vertex carries the attributes of the old end vertex.
    keep_end_attributes = 2,
    // The new end vertex carries default attributes, only x and y.
    no_end_attributes = 4,
    // Never extend the start of a path.
    no_extend_at_from = 8,
    // Never extend the end of a path.
    no_extend_at_to = 16
  };

  // A new polyline with every path of the input, some ends extended; null
  // when nothing was extended, either input is empty, or both
  // no_extend_at_from and no_extend_at_to are set. keep_end_attributes
  // with no_end_attributes raises Invalid_argument_exception (empty
  // message); a curve at a path end or in the extender raises
  // Not_implemented_exception. The tracker is not consulted.
  virtual std::shared_ptr<Polyline> execute(const Polyline& polyline, const Polyline& extender,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            int options, Progress_tracker* progress) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
