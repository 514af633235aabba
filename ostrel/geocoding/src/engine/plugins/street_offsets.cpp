// Reading of the street offsets shared by the two street plugins.
#include "engine/plugins/street_offsets.h"

#include "geometry_helpers.h"
#include "geocoding/gc_stricmp.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geocoding {

// Reads the side values, offsets and units from the locator's properties and converts the offsets
// once, so that later calls use them as they are. The units have to be read before the conversions
// that depend on them.
void Street_offsets::read(const Property_set& properties,
                          const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  get_property<std::wstring>(properties, "Interpolate.SideValue.Left", L"L", side_left);
  get_property<std::wstring>(properties, "Interpolate.SideValue.Right", L"R", side_right);
  get_property<double>(properties, "SideOffset", 0.0, side_offset);
  get_property<double>(properties, "EndOffset", 0.0, end_offset);
  end_offset_units = read_unit_property(properties, "EndOffsetUnits", Unit_type::meters);
  side_offset_units = read_unit_property(properties, "SideOffsetUnits", Unit_type::meters);
  if (side_offset != 0.0)
    side_offset = get_distance_in_units(sr, side_offset_units, side_offset);
  // An end offset in reference data units is a percentage, capped at half the street: 10 gives
  // 0.1, while 80 gives 0.8 and is cut to 0.5.
  if (end_offset_is_fraction())
    end_offset = std::min(end_offset * 0.01, 0.5);
  else if (end_offset != 0.0)
    end_offset = get_distance_in_units(sr, end_offset_units, end_offset);
}

double Street_offsets::offset_for_side(const std::wstring& side, double offset) const
{
  // The right side is tested first, so if both side values are the same text the offset is
  // negated.
  if (gc_stricmp(side, side_right) == 0)
    return -offset;
  if (gc_stricmp(side, side_left) == 0)
    return offset;
  return 0.0;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
