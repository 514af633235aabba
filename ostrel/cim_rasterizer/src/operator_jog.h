// Redraws every path of a line as a straight line from its first to its
// last vertex with a short jog across it.
#pragma once

#include "cim_rasterizer/carto_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_jog final : public Geometric_effect_operator {
public:
  Carto_operator_type get_operator_type() const override { return jog; }
  std::shared_ptr<Geometry::Geometry_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
