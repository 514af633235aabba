// Redraws every path of lines and areas as a wave about it: sinus, square,
// triangle or random.
#pragma once

#include "cim_rasterizer/carto_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_wave final : public Geometric_effect_operator {
public:
  Carto_operator_type get_operator_type() const override { return wave; }
  std::shared_ptr<Geometry::Geometry_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
