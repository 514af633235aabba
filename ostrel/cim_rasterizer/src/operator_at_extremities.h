// Markers at the beginning, the end or both ends of each path of a line,
// facing outward.
#pragma once

#include "cim_rasterizer/carto_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_at_extremities final : public Marker_placement_operator {
public:
  Carto_operator_type get_operator_type() const override { return at_extremities; }
  std::shared_ptr<Transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
