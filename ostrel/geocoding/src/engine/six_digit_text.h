// A real as the engine's values write it: six significant digits, the
// shorter of fixed and scientific, trailing zeros dropped (printf's "%g").
// Made with one scaling by an exact power of ten where that decides the
// rounding, which costs a fraction of rounding the exact binary value.
#pragma once

#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

std::string six_digit_text(double value);

} // namespace Geocoding
} // namespace Wexo_ostrel
