// The locator index's field table (the ".FLD" item): the fields its items
// name by number, turned into positions in the locator configuration's
// field list (the field map every index object receives when it is
// loaded), and the value type of each configuration field the index knows.
#pragma once

#include "storage/stream_factory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

enum class Value_type : std::uint8_t {
  unknown = 0,
  string = 1,
  integer = 2,
  real = 3,
  date_time = 4,
  oid = 5,
  uuid = 6,
  geometry = 7,
};

// The value types the field table gives configuration fields.
class Field_types {
public:
  // unknown for a position the table did not name.
  Value_type get_field_type(std::uint32_t position) const;
  void set_field_type(std::uint32_t position, Value_type type) { types_[position] = type; }

private:
  std::unordered_map<std::uint32_t, Value_type> types_;
};

// The type a field table's type name stands for; names are compared with
// their letter case ("Int", not "int").
Value_type value_type_of(const std::string& name);

// Reads the first item of the listing whose extension is ".FLD" (in any
// letter case) into field_map (entry i: the configuration position of
// field number i) and field_types. Names are trimmed of white space and
// found among field_positions ignoring ASCII letter case. Without a field
// table nothing is read.
// Throws Invalid_locator_properties_exception for a name the configuration
// lacks, Unsupported_file_format_exception for counts the item cannot hold.
void load_fields_info(const std::shared_ptr<Stream_factory>& storage,
                      const std::unordered_map<std::string, std::uint32_t>& field_positions,
                      std::vector<std::uint32_t>& field_map, Field_types& field_types);

} // namespace Geocoding
} // namespace Wexo_ostrel
