// Labels of lines: at a distance along the first path, turned with the
// line or across it, on the line or beside it.
#pragma once

#include "cim_rasterizer/text_placement_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_text_on_line final : public Text_placement_operator {
public:
  Carto_operator_type get_operator_type() const override { return text_on_line; }
  // The offset along the line is in the unit it names ("%" of the first
  // path's length; millimetres, inches and points are turned into
  // geometry units with the scale, geometry units per point).
  std::shared_ptr<Text_transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry>& geometry, const Property_set* properties,
          double scale, const Geometry::Envelope_2D& symbol_extent) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
