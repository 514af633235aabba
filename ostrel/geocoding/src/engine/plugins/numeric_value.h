// Turns a value into a number the way the expression plugins count it:
// numbers stay, a text counts when the whole of it (blanks around it
// aside) is an integer or a decimal number, and anything else either fails
// (strict) or counts as 0.
#pragma once

#include "geocoding/variant.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace Geocoding {

// v becomes an integer or a double and true is returned, or, when strict
// and v holds no number, false with v unchanged. Integer texts beyond 32
// bits read as the nearest limit.
bool to_numeric(Variant& v, bool strict);

// The number to_numeric(v, false) leaves in v.
struct Numeric_value {
  bool integer = true;
  std::int32_t int_value = 0;
  double real_value = 0.0;
};

// As to_numeric(v, false), answering the number as well.
Numeric_value read_numeric(Variant& v);
// The number read_numeric answers for a value holding this text.
Numeric_value read_numeric(const std::wstring& text);

} // namespace Geocoding
} // namespace Wexo_ostrel
