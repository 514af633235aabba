// The clip operator (type 10004): geometries cut to an axis-aligned
// rectangle, without vertices added along the cut.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/geometry_cursor.h"
#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_clip : public Operator_with_accessors<Operator_clip, Operator::Type_clip> {
public:
  // One result per input, with its ID: the input itself when it is empty or
  // wholly inside, an empty geometry of its type for an empty extent. A null
  // input cursor: Invalid_argument_exception. The tracker is not used.
  virtual std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& inputs,
                                                   const Envelope_2D& extent,
                                                   const std::shared_ptr<Spatial_reference>& sr,
                                                   Progress_tracker* tracker) const = 0;
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                            const Envelope_2D& extent,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            Progress_tracker* tracker) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
