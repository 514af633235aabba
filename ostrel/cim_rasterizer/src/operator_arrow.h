// Lines drawn as arrows: each path becomes the outline of a shaft along it
// with a head on its last vertex, open, closed at the tail, or with the
// head joined to the shaft by crossing lines.
#pragma once

#include "cim_rasterizer/carto_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_arrow final : public Geometric_effect_operator {
public:
  Carto_operator_type get_operator_type() const override { return arrow; }
  std::shared_ptr<Geometry::Geometry_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
