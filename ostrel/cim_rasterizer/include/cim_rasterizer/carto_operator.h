// The operators that a layered symbol applies to what it draws: geometric
// effects (a stream of geometries in, another out), marker placements (a
// stream of geometries in, one transformation per marker out) and text
// placements. Operators hold no state, so the registry keeps one instance
// of each and every thread shares it; the work happens in the cursors that
// execute returns, as the caller pulls them.
#pragma once

#include "geometry/geometry_cursor.h"

#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Property_set;
class Transformation_cursor;

class Carto_operator {
public:
  enum Carto_operator_type : std::int32_t {
    add_ctrl_pts = 1,
    arrow = 2,
    cut_curve = 4,
    dash = 5,
    jog = 9,
    offset_curve = 11,
    reverse = 15,
    rotate = 16,
    tapered_polygon = 21,
    wave = 22,
    along_line = 100,
    at_extremities = 101,
    decorations = 102,
    inside_polygon = 103,
    on_line = 104,
    on_point = 105,
    on_vertices = 106,
    polygon_center = 107,
    text_on_point = 200,
    text_on_line = 201,
    text_on_area = 202
  };

  // A geometric effect's property set carries its operator type plus this.
  static constexpr std::int32_t effect_property_set_offset = 9;

  virtual ~Carto_operator();
  virtual Carto_operator_type get_operator_type() const = 0;
};

class Geometric_effect_operator : public Carto_operator {
public:
  ~Geometric_effect_operator() override;
  // Lengths in the properties are in points; scale is geometry units per
  // point. Nothing is computed before the result's first next().
  virtual std::shared_ptr<Geometry::Geometry_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const = 0;
};

class Marker_placement_operator : public Carto_operator {
public:
  ~Marker_placement_operator() override;
  virtual std::shared_ptr<Transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, const Property_set* properties,
          double scale) const = 0;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
