// The abstract JSON token stream that readers program against.
#pragma once

#include <cstdint>
#include <string>

namespace Wexo_ostrel {
namespace Common {

class JSON_iterator {
public:
  enum JSON_token {
    no_token = 0, // nothing read yet, or the document has ended
    start_object = 1,
    start_array = 2,
    end_object = 3,
    end_array = 4,
    field_name = 5,
    value_string = 6,
    value_double = 7, // fraction or exponent, integer beyond 64 bits, or NaN
    value_int32 = 8,
    value_int64 = 9,
    value_null = 10,
    value_true = 11,
    value_false = 12
  };

  virtual ~JSON_iterator() = default;

  // Advances to the next token and returns it.
  virtual JSON_token next_token() = 0;
  virtual JSON_token current_token() const = 0;
  // From a container start, advances to the matching container end.
  virtual void skip_children() = 0;
  virtual std::string current_string() const = 0;
  virtual double current_double_value() const = 0;
  virtual std::int32_t current_int32_value() const = 0;
  virtual std::int64_t current_int64_value() const = 0;
  virtual bool current_bool_value() const = 0;
};

} // namespace Common
} // namespace Wexo_ostrel
