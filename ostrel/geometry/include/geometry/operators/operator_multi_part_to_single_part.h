// The multipart-to-single-part operator (type 10700): every input geometry
// comes out as its parts, one per next(), each with the input's identifier:
// the paths of a polyline, the polygons of a polygon (an exterior ring with
// its holes), the points of a multipoint; anything else as it is.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_multi_part_to_single_part
    : public Operator_with_accessors<Operator_multi_part_to_single_part,
                                     Operator::Type_multi_part_to_single_part> {
public:
  // Polygons are simplified in sr first, so that each exterior ring comes
  // before its holes. A geometry of one part comes back itself; an empty
  // geometry is one part; an empty multipoint gives one empty point. A
  // null cursor raises Invalid_argument_exception.
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geometries,
          const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* progress) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
