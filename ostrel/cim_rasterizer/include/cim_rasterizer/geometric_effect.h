// A geometric effect changes the geometry a symbol or one of its layers
// draws (dashes, offsets, arrows, waves...). It is a property set whose
// type names the kind of effect; the work is done by the carto operator
// registered for that kind, so an effect is plain data that any thread may
// run while nobody changes it.
#pragma once

#include "cim_rasterizer/property_set.h"
#include "geometry/geometry_cursor.h"

#include <memory>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

enum Geometric_effect_type : Property_set_type {
  effect_add_control_points = 10,
  effect_arrow = 11,
  effect_buffer = 12,
  effect_cut_curve = 13,
  effect_dashes = 14,
  effect_donut = 15,
  effect_enclosing_polygon = 16,
  effect_jog = 18,
  effect_move = 19,
  effect_offset = 20,
  effect_reverse = 24,
  effect_rotate = 25,
  effect_tapered_polygon = 30,
  effect_wave = 31
};

class Geometric_effect : public Property_set {
public:
  std::unique_ptr<Property_set> create_instance() const override;

  // The geometries after the effect, produced as the caller pulls them.
  // units_per_point turns the effect's distances (points) into geometry
  // units. Kinds without an operator hand back the input itself.
  std::shared_ptr<Geometry::Geometry_cursor>
  execute(const std::shared_ptr<Geometry::Geometry_cursor>& input, double units_per_point) const;
  std::shared_ptr<Geometry::Geometry_cursor>
  execute(const std::shared_ptr<Geometry::Geometry>& geometry, double units_per_point) const;

  // How far, in points, the effect can move geometry outward.
  double get_inflate_size() const;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
