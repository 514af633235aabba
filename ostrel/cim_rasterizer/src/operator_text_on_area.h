// Labels of areas: at the centre of the envelope, or, for the "around"
// methods, outside it at the edge or corner of the preferred zone.
#pragma once

#include "cim_rasterizer/text_placement_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_text_on_area final : public Text_placement_operator {
public:
  Carto_operator_type get_operator_type() const override { return text_on_area; }
  std::shared_ptr<Text_transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry>& geometry, const Property_set* properties,
          double scale, const Geometry::Envelope_2D& symbol_extent) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
