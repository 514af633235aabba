// A marker on every point of point and multipoint geometries, moved by a
// fixed offset; the drawing code may take the point and the offset apart.
#pragma once

#include "cim_rasterizer/carto_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_on_point final : public Marker_placement_operator {
public:
  Carto_operator_type get_operator_type() const override { return on_point; }
  std::shared_ptr<Transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
