// The placement kinds' own knowledge: how far each can move a marker off
// its geometry, which a symbol's envelope must allow for. Placing markers
// is the registered operator's work; kinds without one place nothing.
#include "cim_rasterizer/marker_placement.h"

#include "cim_rasterizer/carto_operator_factory.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

std::unique_ptr<Property_set> Marker_placement::create_instance() const
{
  return std::make_unique<Marker_placement>();
}

double Marker_placement::get_inflate_size() const
{
  switch (get_type()) {
  case marker_placement_along_line:
    return get_as_double(Along_line_key::offset);
  case marker_placement_decorations:
    return get_as_double(Decorations_key::offset);
  case marker_placement_on_point:
    return std::max(std::fabs(get_as_double(On_point_key::offset_x)),
                    std::fabs(get_as_double(On_point_key::offset_y)));
  case marker_placement_110:
    return get_as_double(Placement_110_key::inflate);
  default:
    return 0;
  }
}

std::shared_ptr<Transformation_cursor>
Marker_placement::execute(const std::shared_ptr<Geometry::Geometry>& geometry,
                          double units_per_point) const
{
  return execute(std::make_shared<Geometry::Simple_geometry_cursor>(geometry), units_per_point);
}

std::shared_ptr<Transformation_cursor>
Marker_placement::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                          double units_per_point) const
{
  const Property_set_type type = get_type();
  if (type < marker_placement_along_line || type > marker_placement_polygon_center)
    return std::make_shared<Empty_transfo_cursor>();
  const auto op = std::static_pointer_cast<Marker_placement_operator>(
      Carto_operator_factory::get_instance()->get_operator(
          static_cast<Carto_operator::Carto_operator_type>(type)));
  return op->execute(input, this, units_per_point);
}

std::shared_ptr<Marker_placement> copy_referenced(const Marker_placement& placement)
{
  std::unique_ptr<Property_set> copy = placement.clone();
  // clone keeps the dynamic class, so the copy is a marker placement.
  return std::shared_ptr<Marker_placement>(static_cast<Marker_placement*>(copy.release()));
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
