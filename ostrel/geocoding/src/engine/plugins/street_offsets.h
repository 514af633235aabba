// The side and end offsets that Interpolate and GenerateHousesFromRange
// read alike: the side values, the two offsets in the locator's units, and
// the end offset as a fraction of the street (at most one half) when its
// unit is the reference data's.
#pragma once

#include "geocoding/property_set.h"
#include "geocoding/variant.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {
class Spatial_reference;
} // namespace Geometry

namespace Geocoding {

struct Street_offsets {
  std::wstring side_left = L"L";
  std::wstring side_right = L"R";
  double side_offset = 0.0;
  double end_offset = 0.0;
  Unit_type side_offset_units = Unit_type::meters;
  Unit_type end_offset_units = Unit_type::meters;

  void read(const Property_set& properties, const std::shared_ptr<Geometry::Spatial_reference>& sr);
  // The offset on the side the value names: as it is on the left, negated
  // on the right, 0 on neither.
  double offset_for_side(const std::wstring& side, double offset) const;
  bool end_offset_is_fraction() const
  {
    return end_offset_units == Unit_type::reference_data_units;
  }
};

} // namespace Geocoding
} // namespace Wexo_ostrel
