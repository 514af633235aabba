// Parallel copies of every path of lines and areas at multiples of a
// distance, to the left of each path for a positive distance.
#pragma once

#include "cim_rasterizer/carto_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_offset_curve final : public Geometric_effect_operator {
public:
  Carto_operator_type get_operator_type() const override { return offset_curve; }
  std::shared_ptr<Geometry::Geometry_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
