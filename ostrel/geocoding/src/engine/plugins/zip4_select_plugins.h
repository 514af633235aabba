// Two small plugins: MatchZipPlus4ToRange scores a postal add-on code
// against a low-high range of codes and reports the code it matched as
// "ZIP4"; Select picks one of two values by a condition.
#pragma once

#include "engine/plugins/plugin_method.h"

namespace Wexo_ostrel {
namespace Geocoding {

class Plugin_match_ZIP4_to_range final : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // The code, the low end and the high end; result is a double.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;
};

class Plugin_select final : public Plugin_method {
public:
  // "IgnoreSpaces" (default true): a blank condition text is false.
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // The condition, the value when true, the value when false.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;

private:
  bool ignore_spaces_ = true;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
