// Interpolate: the point of an address on its street at a percentage of
// the street's length (typically MatchHouseToRange's "Pct_along"), kept
// away from the ends by the end offset and moved to the street's left or
// right by the side offset.
//
// calculate only reads the plugin's fields: concurrent calls on one
// initialised instance do not interfere.
#pragma once

#include "engine/plugins/plugin_method.h"
#include "engine/plugins/street_offsets.h"

namespace Wexo_ostrel {
namespace Geocoding {

class Plugin_interpolate final : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // The street, the percentage, the side value, and optionally a side and
  // an end offset already in the locator's units.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;

private:
  Street_offsets offsets_;
  bool geographic_ = false;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
