// Markers on a regular grid over each polygon, the grid turned by an
// angle and its odd rows shifted half a step on request.
#pragma once

#include "cim_rasterizer/carto_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_inside_polygon final : public Marker_placement_operator {
public:
  Carto_operator_type get_operator_type() const override { return inside_polygon; }
  std::shared_ptr<Transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
