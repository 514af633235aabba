// Marks the sharp vertices of lines and outlines as control points, where
// later dash and marker patterns restart.
#pragma once

#include "cim_rasterizer/carto_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_add_ctrl_pts final : public Geometric_effect_operator {
public:
  Carto_operator_type get_operator_type() const override { return add_ctrl_pts; }
  std::shared_ptr<Geometry::Geometry_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
