// LatLongPlugin: a coordinate pair typed in place of an address becomes a
// candidate at that position. Each coordinate is read as decimal degrees or
// as degrees, minutes and seconds, with or without the degree sign,
// apostrophe and double quote, and with a hemisphere letter anywhere after
// the number or in front of it (S and W make it negative).
// Nothing is kept between calls.
#pragma once

#include "engine/plugins/plugin_method.h"

#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

class Plugin_lat_long final : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // Longitude, separator (not read), latitude. result = a candidate at the
  // point with score 1 and the text "x y" (17 significant digits). An empty
  // coordinate text or one beyond 180 (longitude) or 90 (latitude) degrees
  // is an internal error.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;
};

// The signed degrees a coordinate text gives; no range check. A text
// starting with a hemisphere letter that has another one behind the number,
// or with a sign before the letter, is an internal error.
double read_degrees(const std::wstring& text);

} // namespace Geocoding
} // namespace Wexo_ostrel
