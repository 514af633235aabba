// Markers on the vertices of each path: its end points, its control points
// and its other vertices, as chosen.
#pragma once

#include "cim_rasterizer/carto_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Operator_on_vertices final : public Marker_placement_operator {
public:
  Carto_operator_type get_operator_type() const override { return on_vertices; }
  std::shared_ptr<Transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const override;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
