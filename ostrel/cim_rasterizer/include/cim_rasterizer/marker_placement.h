// Where a marker layer puts its markers: along a line, at its ends, as
// decorations, on a point, on vertices, inside or at the centre of a
// polygon. A placement is a property set whose type says which of these it
// is; the placement operators read its members by the keys below and hand
// out one transformation per marker.
#pragma once

#include "cim_rasterizer/property_set.h"
#include "cim_rasterizer/transformation_cursor.h"
#include "geometry/geometry_cursor.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

enum Marker_placement_type : Property_set_type {
  marker_placement_along_line = 100,
  marker_placement_at_extremities = 101,
  marker_placement_decorations = 102,
  marker_placement_inside_polygon = 103,
  marker_placement_on_line = 104,
  marker_placement_on_point = 105,
  marker_placement_on_vertices = 106,
  marker_placement_polygon_center = 107,
  // Kinds without a JSON form; 109 places like a polygon placement.
  marker_placement_108 = 108,
  marker_placement_109 = 109,
  marker_placement_110 = 110
};

// Keys of the members the drawing code reads, per placement type.
namespace Along_line_key {
enum : int {
  placement_template = 0, // double array
  endings = 1,
  angle_to_line = 3, // bool
  offset_along_line = 4,
  custom_ending_offset = 5,
  offset = 6
};
}
namespace Decorations_key {
enum : int { offset = 6 };
}
namespace Inside_polygon_key {
enum : int {
  step_x = 0,
  step_y = 1,
  grid_angle = 2,
  shift_odd_rows = 3,
  offset_x = 4,
  offset_y = 5
};
}
namespace On_point_key {
enum : int { offset_x = 0, offset_y = 1 };
}
namespace Placement_110_key {
enum : int { inflate = 7 };
}

class Marker_placement : public Property_set {
public:
  std::unique_ptr<Property_set> create_instance() const override;

  // How far, in points, the placement can move a marker off the geometry:
  // what a symbol's envelope must grow by to hold every marker.
  double get_inflate_size() const;

  // One transformation per marker, from the operator registered for this
  // placement's type (100 to 107); other types place nothing. Lengths are
  // turned into geometry units with units_per_point.
  std::shared_ptr<Transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry>& geometry, double units_per_point) const;
  std::shared_ptr<Transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, double units_per_point) const;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
