// A fixed list of markers between a begin and an end position of each
// path, with the first marker or all of them turned round on request.
#pragma once

#include "cim_rasterizer/carto_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_decorations final : public Marker_placement_operator {
public:
  Carto_operator_type get_operator_type() const override { return decorations; }
  std::shared_ptr<Transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
