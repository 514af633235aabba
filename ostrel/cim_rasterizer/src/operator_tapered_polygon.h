// Turns every path of a line into a polygon ring that follows the line at
// a width.
#pragma once

#include "cim_rasterizer/carto_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_tapered_polygon final : public Geometric_effect_operator {
public:
  Carto_operator_type get_operator_type() const override { return tapered_polygon; }
  std::shared_ptr<Geometry::Geometry_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
