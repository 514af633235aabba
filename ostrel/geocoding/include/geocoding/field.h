// One input or output field of a locator: the address fields a caller
// fills in, the single-line field and the fields each candidate carries.
#pragma once

#include <cstdint>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

enum class Field_type : std::uint8_t {
  unknown = 0,
  string = 1,
  integer = 2,
  number = 3,
  date = 4,
  object_id = 5,
  global_id = 6,
  geometry = 7,
};

struct Field {
  bool required = false; // an address field that must have a value
  std::string name;      // UTF-8; the key its value is passed or returned under
  std::string alias;     // UTF-8 display name
  Field_type type = Field_type::unknown;
  std::int32_t length = 0; // declared length of the values; 0 when not given
};

} // namespace Geocoding
} // namespace Wexo_ostrel
