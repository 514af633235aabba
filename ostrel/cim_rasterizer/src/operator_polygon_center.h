// One marker per polygon: at its envelope's centre, or at a point inside
// it found by the geometry engine's label point operator.
#pragma once

#include "cim_rasterizer/carto_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_polygon_center final : public Marker_placement_operator {
public:
  Carto_operator_type get_operator_type() const override { return polygon_center; }
  std::shared_ptr<Transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
