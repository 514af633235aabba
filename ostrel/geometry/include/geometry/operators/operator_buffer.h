// The buffer operator (type 10101): the planar buffer polygon of each
// geometry of a cursor, one distance per geometry, or their union.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operators/operator_accessors.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_buffer : public Operator_with_accessors<Operator_buffer, Operator::Type_buffer> {
public:
  // Geometry k of the cursor is buffered with distances[k], every geometry
  // past the last distance with the last one; distances are in the units of
  // the geometries. With union_result the cursor yields one geometry, the
  // union of all buffers. An empty distance list raises
  // Invalid_argument_exception (empty message); a NaN or infinite distance
  // raises it from next().
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geometries,
          const std::shared_ptr<Spatial_reference>& sr, const std::vector<double>& distances,
          bool union_result, Progress_tracker* progress) const = 0;
  // The buffer of one geometry (null for a null geometry).
  std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                    const std::shared_ptr<Spatial_reference>& sr, double distance,
                                    Progress_tracker* progress) const;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
