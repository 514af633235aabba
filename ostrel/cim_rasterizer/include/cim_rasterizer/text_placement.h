// Where a text or group layer puts its content: on a point, along a line
// or inside an area. The members are read by the text placement operators
// through the keys of the definition tables.
#pragma once

#include "cim_rasterizer/property_set.h"
#include "cim_rasterizer/transformation_cursor.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

enum Text_placement_type : Property_set_type {
  text_placement_point = 200,
  text_placement_line = 201,
  text_placement_area = 202
};

class Text_placement : public Property_set {
public:
  std::unique_ptr<Property_set> create_instance() const override;

  // The label placements of the geometry from the operator registered for
  // this placement's type (200 to 202); other types place nothing. The
  // symbol extent is the box around the anchor that the symbol draws in.
  std::shared_ptr<Text_transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry>& geometry,
          const Geometry::Envelope_2D& symbol_extent, double units_per_point) const;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
