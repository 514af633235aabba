// Cuts lines and area outlines into dashes after a dash template; how the
// template meets the path's ends is chosen by the line-dash ending.
#pragma once

#include "cim_rasterizer/carto_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_dash final : public Geometric_effect_operator {
public:
  Carto_operator_type get_operator_type() const override { return dash; }
  std::shared_ptr<Geometry::Geometry_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
