// Running an effect through the operator registry, and how far each kind
// of effect can push geometry outward for the symbol's envelope.
#include "cim_rasterizer/geometric_effect.h"

#include "cim_rasterizer/carto_operator_factory.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {

// Kinds that a carto operator executes; buffer, donut, enclosing polygon,
// move and the kinds without a JSON name draw their input unchanged.
bool has_operator(Property_set_type type)
{
  switch (type) {
  case effect_add_control_points:
  case effect_arrow:
  case effect_cut_curve:
  case effect_dashes:
  case effect_jog:
  case effect_offset:
  case effect_reverse:
  case effect_rotate:
  case effect_tapered_polygon:
  case effect_wave:
    return true;
  default:
    return false;
  }
}

} // namespace

std::unique_ptr<Property_set> Geometric_effect::create_instance() const
{
  return std::make_unique<Geometric_effect>();
}

std::shared_ptr<Geometry::Geometry_cursor>
Geometric_effect::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                          double units_per_point) const
{
  if (!has_operator(get_type()))
    return input;
  const auto op = Carto_operator_factory::get_instance()->get_operator(
      static_cast<Carto_operator::Carto_operator_type>(get_type() -
                                                       Carto_operator::effect_property_set_offset));
  const auto* effect_op = dynamic_cast<const Geometric_effect_operator*>(op.get());
  if (!effect_op)
    return input;
  return effect_op->execute(input, this, units_per_point);
}

std::shared_ptr<Geometry::Geometry_cursor>
Geometric_effect::execute(const std::shared_ptr<Geometry::Geometry>& geometry,
                          double units_per_point) const
{
  return execute(std::make_shared<Geometry::Simple_geometry_cursor>(geometry), units_per_point);
}

double Geometric_effect::get_inflate_size() const
{
  switch (get_type()) {
  case effect_arrow:
    return 0.75 * get_as_double(1);
  case effect_buffer:
    return get_as_double(0);
  case 17:
    return get_as_double(2);
  case effect_jog:
    return 0.5 * get_as_double(0);
  case effect_move:
    return std::max(std::fabs(get_as_double(0)), std::fabs(get_as_double(1)));
  case effect_offset:
    return get_as_double(0);
  case 21:
  case 22:
    return get_as_double(1);
  case 23:
    return get_as_double(0);
  case effect_tapered_polygon:
    return 0.5 * std::max(std::fabs(get_as_double(0)), std::fabs(get_as_double(1)));
  case effect_wave:
    return get_as_double(1);
  default:
    return 0.0;
  }
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
