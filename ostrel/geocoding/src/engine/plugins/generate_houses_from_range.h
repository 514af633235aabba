// GenerateHousesFromRange, for reverse geocoding: spreads the house numbers
// of a street candidate's range evenly along the street, offset to the
// candidate's side, and answers a candidate for the single house nearest
// the location when it lies within the search distance.
//
// calculate keeps its working data local and only reads the plugin's
// fields: concurrent calls on one initialised instance do not interfere.
#pragma once

#include "engine/plugins/house_number_range.h"
#include "engine/plugins/plugin_method.h"
#include "engine/plugins/street_offsets.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {
class Spatial_reference;
} // namespace Geometry

namespace Geocoding {

class Plugin_generate_houses_from_range final : public Plugin_method {
public:
  // "FromField", "ToField" and "SideField" are required and must name
  // fields of the field map.
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // The location (a point), the search distance and the street candidate.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;

  // The numbers that vary between the two ends and the groups around them
  // ('12A'-'20A': 12, 20, suffix 'A'). The buffers are parsed in place.
  static bool USPS_range_parse(wchar_t* from, wchar_t* to, int& from_value, int& to_value,
                               std::wstring& prefix, std::wstring& suffix, Range_type& type);

  static std::uint32_t get_field_index(const Property_set& properties,
                                       const Plugin_field_map& field_map, const std::string& name);

private:
  Street_offsets offsets_;
  bool geographic_ = true;
  std::uint32_t from_field_ = 0xFFFFFFFFu;
  std::uint32_t to_field_ = 0xFFFFFFFFu;
  std::uint32_t side_field_ = 0xFFFFFFFFu;
  std::shared_ptr<Geometry::Spatial_reference> spatial_reference_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
