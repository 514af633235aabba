// Labels of points: beside the symbol drawn on the point, in one of eight
// compass directions or centred on it; a multipoint gets one per point.
#pragma once

#include "cim_rasterizer/text_placement_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_text_on_point final : public Text_placement_operator {
public:
  Carto_operator_type get_operator_type() const override { return text_on_point; }
  std::shared_ptr<Text_transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry>& geometry, const Property_set* properties,
          double scale, const Geometry::Envelope_2D& symbol_extent) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
