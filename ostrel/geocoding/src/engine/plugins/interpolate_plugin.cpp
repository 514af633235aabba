// The percentage along a street turned into a point.
#include "engine/plugins/interpolate_plugin.h"

#include "engine/plugins/plugin_support.h"
#include "geometry_helpers.h"

#include "geometry/geometry.h"
#include "geometry/spatial_reference.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geocoding {

// Places a point on a street from a percentage, a side and offsets. initialize reads the locator's
// spatial reference and default offsets, which calculate uses wherever the optional fourth and
// fifth parameters are absent. calculate settles the percentage and both offsets and passes them
// to arc_calc_along, which yields the result.
void Plugin_interpolate::initialize(Property_set& properties,
                                    std::vector<Equivalency_table*>* /*tables*/,
                                    const Plugin_field_map& /*field_map*/)
{
  const std::shared_ptr<Geometry::Spatial_reference> sr =
      read_locator_spatial_reference(properties);
  Street_offsets offsets;
  offsets.read(properties, sr);
  // Assigned after the read, so a read that throws leaves the earlier offsets in place.
  offsets_ = offsets;
  // Without a spatial reference the street counts as not geographic, the opposite of
  // Plugin_generate_houses_from_range.
  geographic_ = sr && sr->get_coordinate_system_type() == Geometry::Spatial_reference::geographic;
}

void Plugin_interpolate::calculate(Value_buffer* values, Property_set* /*properties*/,
                                   Variant& result)
{
  result = Variant();
  if (!values || values->size() < 3 || values->size() > 5)
    throw_invalid_locator_properties();
  Variant street;
  values->get_value(0, street);
  if (street.type() != Variant_type::geometry)
    throw_plugin_internal_error();
  Variant percentage_value;
  values->get_value(1, percentage_value);
  // No percentage means the middle of the street; others are clamped, so 120 becomes 100.
  double percentage = percentage_value.is_empty() ? 50.0 : static_cast<double>(percentage_value);
  percentage = std::min(std::max(percentage, 0.0), 100.0);
  Variant side_value;
  values->get_value(2, side_value);
  const std::wstring side = static_cast<std::wstring>(side_value);
  double offset = offsets_.side_offset;
  if (values->size() > 3) {
    Variant v;
    values->get_value(3, v);
    offset = static_cast<double>(v);
  }
  // Applied after the override, so a passed side offset follows the side value like the default
  // one.
  offset = offsets_.offset_for_side(side, offset);
  double end_offset = offsets_.end_offset;
  if (values->size() == 5) {
    Variant v;
    values->get_value(4, v);
    end_offset = static_cast<double>(v);
  }
  // 25 percent is passed as 0.25. A passed end offset is still read as a fraction or a length
  // according to the locator's setting.
  result = Variant(arc_calc_along(street.get_geometry(), offset, offsets_.end_offset_is_fraction(),
                                  end_offset, percentage / 100.0, geographic_));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
